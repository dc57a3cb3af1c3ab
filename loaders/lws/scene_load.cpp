// Filling a scene from its scene file.

#include "loaders/lws/lws_loader.h"
#include "scene/scene.h"

bool Scene::Load(FileSystem* fileSystem, const char* sceneFileName) {
    // A reader of its own for this call: sub-scenes loaded by action items
    // while this one is read get theirs.
    LwsLoader loader;
    return loader.Load(fileSystem, sceneFileName, this);
}
