#pragma once
// Collects every image name the scenes use while they load, then loads each
// distinct picture once and points every texture layer at it.

#include <cstdint>
#include <vector>

#include "resources/grow_array.h"

struct Scene;
class Texture;
class FileSystem;

class TextureCache {
public:
    // GL texture names the demo's own pictures are bound under; the cache
    // never hands them to scene textures.
    static constexpr uint32_t FirstReservedName = 120;
    static constexpr uint32_t LastReservedName = 125;

    TextureCache() = default;
    ~TextureCache() { Release(); }
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Registers one image name (a copy is kept); duplicates are kept too.
    void AddName(const char* imageName);
    // Registers a scene whose texture layers the load resolves.
    void AddScene(Scene* scene);
    // Takes a scene off the list (a scene that goes away before the cache
    // loads, such as a particle scene that failed).
    void RemoveScene(Scene* scene);
    // One texture per distinct name (letter case ignored), layers resolved
    // by name prefix, pictures loaded and uploaded, two-layer surfaces given
    // their alpha, decoded pictures freed. Render thread. Always true.
    bool Load(FileSystem* fileSystem);
    // Frees everything; the cache is empty again.
    void Release();

    uint32_t referenceCount() const { return references.count(); }
    uint32_t sceneCount() const { return scenes.count(); }
    uint32_t textureCount() const { return textures.count(); }

    GrowArray<char> references;  // owned copies, registration order
    GrowArray<Scene> scenes;     // not owned
    GrowArray<Texture> textures; // owned, in order of first reference
    std::vector<uint32_t> glNames;

private:
    void RemoveDuplicates();
    void ResolveLayers();
    void GenerateNames();
    void LoadPictures(FileSystem* fileSystem);
    void BuildAlphaTextures();
};
