#pragma once
// Collects every image name the scenes use while they load, so that each
// picture is loaded once for all of them.

#include <cstdint>

#include "resources/grow_array.h"

struct Scene;
class Texture;

class TextureCache {
public:
    TextureCache() = default;
    ~TextureCache() { Release(); }
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Registers one image name (a copy is kept); duplicates are kept too.
    void AddName(const char* imageName);
    // Registers a scene whose texture layers the load resolves.
    void AddScene(Scene* scene);
    // Frees everything; the cache is empty again.
    void Release();

    uint32_t referenceCount() const { return references.count(); }
    uint32_t sceneCount() const { return scenes.count(); }

    GrowArray<char> references;  // owned copies, registration order
    GrowArray<Scene> scenes;     // not owned
};
