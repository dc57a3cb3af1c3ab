// A scene file over the fixed file system: objects, a point cache and the
// files the action items name are there, so fuzzed lines reach every
// handler (object layers, clones, nulls and ACT items, lights, cameras,
// motions, point caches). Then the precalculation and a few frames of the
// work that needs no GL: channels, parent chains and deformation.

#include "fixture_files.h"
#include "fuzz_support.h"
#include "fuzz_targets.h"
#include "scene/scene.h"

namespace {

void Animate(Scene* scene, float time) {
    for (SceneObject* object : scene->objects) object->Animate(time);
    for (SceneObject* object : scene->objects) object->ApplyParentChain();
    for (SceneObject* object : scene->objects) {
        if (object->flags & Animated) object->Deform(time);
    }
}

}  // namespace

int FuzzLws(const uint8_t* data, size_t size) {
    if (size > UINT32_MAX) return 0;
    System& system = fuzz::TheSystem();
    FileSystem& fileSystem = fuzz::FixtureFileSystem();
    MemoryFile* slot = fileSystem.files.back().get();
    fuzz::Fill(slot, fuzz::kFuzzedScene, data, size);
    {
        Scene scene;
        scene.Attach(&system);
        scene.Load(&fileSystem, fuzz::kFuzzedScene);
        scene.Precalc(&fileSystem);
        for (float time : {0.0f, 7.5f, 45.0f}) Animate(&scene, time);
        scene.Destroy();
    }
    fuzz::ResetTextureCache();
    slot->bytes.Reset();
    slot->size = 0;
    return 0;
}
