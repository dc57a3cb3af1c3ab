// An object file: the LWO2 reader on the bytes, then the precalculation of
// the whole scene it filled (surfaces prepared, every object's normals,
// surface groups and texture coordinates). No GL context is current: the
// precalculation must not need one.

#include "fuzz_support.h"
#include "fuzz_targets.h"
#include "loaders/lwo/lwo_loader.h"
#include "scene/scene.h"

int FuzzLwo(const uint8_t* data, size_t size) {
    if (size > UINT32_MAX) return 0;
    System& system = fuzz::TheSystem();
    MemoryFile file;
    fuzz::Fill(&file, "fuzz.lwo", data, size);
    // A file system with nothing in it: objects of an object file carry no
    // point cache, so the precalculation opens nothing.
    FileSystem fileSystem(&system);
    {
        Scene scene;
        scene.Attach(&system);
        LwoLoader loader;
        loader.Load(&file, &scene);
        scene.Precalc(&fileSystem);
        // Deformation runs for the objects the precalculation marked.
        for (SceneObject* object : scene.objects) {
            if (object->flags & Animated) object->Deform(0.0f);
        }
        scene.Destroy();
    }
    fuzz::ResetTextureCache();
    return 0;
}
