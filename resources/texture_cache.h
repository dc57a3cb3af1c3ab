#pragma once
// Collects every image name the scenes use while they load, then loads each
// distinct picture once and has every registered client (a scene) point its
// texture layers at them.

#include <cstdint>
#include <string>
#include <vector>

#include "resources/grow_array.h"

class Texture;
class FileSystem;
class TextureCache;

// A user of the cache's textures, registered before the load (a scene
// registers itself when it is attached). At the load the cache calls every
// client back in registration order: first to bind its layers by name
// (TextureCache::Find), then, with the pictures decoded, to give its
// two-layer surfaces their alpha (TextureCache::CombineAlpha).
struct TextureClient {
    void* owner = nullptr;
    void (*bindLayers)(void* owner, const TextureCache& cache) = nullptr;
    void (*combineAlpha)(void* owner) = nullptr;
};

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
    // Registers a client whose layers the load binds.
    void AddClient(const TextureClient& client);
    // Takes every registration of `owner` off the list (a scene that goes
    // away before the cache loads, such as a particle scene that failed).
    void RemoveClient(const void* owner);
    // One texture per distinct name (letter case ignored), the clients'
    // layers bound, pictures loaded and uploaded, the clients' two-layer
    // surfaces given their alpha, decoded pictures freed. Render thread.
    // Always true.
    bool Load(FileSystem* fileSystem);

    // For the clients during the load: the first texture whose file name
    // begins with `imageName` (letter case ignored), or none.
    Texture* Find(const std::string& imageName) const;
    // Makes the colour picture's brightness the alpha of `alpha`'s picture,
    // once per alpha texture; nothing when either is missing or not decoded.
    static void CombineAlpha(Texture* color, Texture* alpha);
    // Frees everything; the cache is empty again.
    void Release();

    uint32_t referenceCount() const { return references.count(); }
    uint32_t clientCount() const { return static_cast<uint32_t>(clients.size()); }
    uint32_t textureCount() const { return textures.count(); }

    GrowArray<char> references;  // owned copies, registration order
    std::vector<TextureClient> clients;  // registration order
    GrowArray<Texture> textures; // owned, in order of first reference
    std::vector<uint32_t> glNames;

private:
    void RemoveDuplicates();
    void GenerateNames();
    void LoadPictures(FileSystem* fileSystem);
};
