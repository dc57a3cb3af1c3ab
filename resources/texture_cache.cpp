#include "resources/texture_cache.h"

#include <cstdlib>
#include <cstring>

void TextureCache::AddName(const char* imageName) {
    const size_t length = std::strlen(imageName);
    char* copy = static_cast<char*>(std::malloc(length + 1));
    std::memcpy(copy, imageName, length + 1);
    references.Append(copy);
}

void TextureCache::AddScene(Scene* scene) { scenes.Append(scene); }

void TextureCache::Release() {
    for (char* name : references) std::free(name);
    references.Clear();
    scenes.Clear();
}
