// A point cache file on an object of eight vertices: the precalculation
// loads it (SceneObject::LoadMDD) and the deformation plays it at times
// around the cache's range: before it, at its first and last frame, in
// between, and past its end.

#include <cmath>
#include <cstdlib>

#include "fixture_files.h"
#include "fuzz_support.h"
#include "fuzz_targets.h"
#include "loaders/lwo/lwo_loader.h"
#include "scene/scene.h"

namespace {

const MemoryFile& CubeFile() {
    static MemoryFile* file = [] {
        auto* made = new MemoryFile();  // lives until exit
        const std::vector<uint8_t> bytes = fuzz::CubeObject(1.0f);
        fuzz::Fill(made, fuzz::kCubeObject, bytes.data(), bytes.size());
        return made;
    }();
    return *file;
}

}  // namespace

int FuzzMdd(const uint8_t* data, size_t size) {
    if (size > UINT32_MAX) return 0;
    System& system = fuzz::TheSystem();
    FileSystem fileSystem(&system);
    fuzz::AddFile(&fileSystem, "fuzz.mdd", std::vector<uint8_t>(data, data + size));
    // The start frame comes from the input's size, so it varies with the
    // input without taking bytes from the cache.
    const int32_t startFrame = static_cast<int32_t>(size % 7) - 2;
    {
        Scene scene;
        scene.Attach(&system);
        LwoLoader loader;
        if (!loader.Load(const_cast<MemoryFile*>(&CubeFile()), &scene) || scene.objectCount() != 1) std::abort();
        SceneObject* object = scene.objects[0];
        object->mdd = std::make_unique<MddCache>();
        object->mdd->enabled = 1;
        object->mdd->startFrame = startFrame;
        std::snprintf(object->mdd->fileName, sizeof object->mdd->fileName, "%s", "FUZZ.MDD");
        scene.Precalc(&fileSystem);
        if (object->mdd) {
            if (!(object->flags & Animated)) std::abort();
            const float start = static_cast<float>(startFrame);
            const float length = static_cast<float>(object->mdd->lengthFrames);
            for (float time : {start - 1.0f, start, start + 0.5f, start + length * 0.5f + 0.25f, start + length - 0.5f,
                               start + length, start + length + 1.0f}) {
                object->Deform(time);
            }
        }
        scene.Destroy();
    }
    fuzz::ResetTextureCache();
    return 0;
}
