/*
 * Gathers image names and clients first, then turns them into GL textures in one Load. Load makes
 * a Texture per distinct name, lets clients look theirs up, assigns GL names, reads the pictures,
 * and lets clients combine colour and alpha before the bitmaps are dropped. The order matters:
 * lookup needs the Texture objects, uploading needs their GL names, and combining needs the
 * bitmaps. The cache owns name copies, textures and GL names until Release.
 */
#include "resources/texture_cache.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "resources/texture.h"
#include "system/log/debug_system.h"
#include "vfs/file_system.h"

namespace {

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Whole names, letter case ignored.
bool SameName(const char* a, const char* b) {
    for (;; ++a, ++b) {
        if (Fold(*a) != Fold(*b)) return false;
        // Both characters are equal here, so one terminator means both names ended; a shorter name
        // has already failed above.
        if (*a == '\0') return true;
    }
}

// True when `name` begins with `prefix`, letter case ignored.
bool BeginsWith(const std::string& name, const std::string& prefix) {
    if (name.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Fold(name[i]) != Fold(prefix[i])) return false;
    return true;
}

void Log(const char* format, const char* text) {
    char line[512];
    std::snprintf(line, sizeof line, format, text);
    debugSystem.Write(2, line);
}

}  // namespace

void TextureCache::AddName(const char* imageName) {
    const size_t length = std::strlen(imageName);
    // malloc here pairs with the std::free in Release.
    char* copy = static_cast<char*>(std::malloc(length + 1));
    std::memcpy(copy, imageName, length + 1);
    references.Append(copy);
}

void TextureCache::AddClient(const TextureClient& client) { clients.push_back(client); }

void TextureCache::RemoveClient(const void* owner) {
    std::erase_if(clients, [owner](const TextureClient& client) { return client.owner == owner; });
}

bool TextureCache::Load(FileSystem* fileSystem) {
    if (references.count() == 0) return true;
    debugSystem.Write(2, "TEXCACHE(Load) - Creating texture pool, sorting and loading textures...");
    RemoveDuplicates();
    char line[160];
    std::snprintf(line, sizeof line,
                  "TEXCACHE(Load) - Optimized %i texture references down to %i texture load operations...",
                  static_cast<int>(references.count()), static_cast<int>(textures.count()));
    debugSystem.Write(2, line);
    // Clients can keep Texture pointers from this point, but GL names and pictures come only
    // afterwards.
    for (const TextureClient& client : clients)
        if (client.bindLayers) client.bindLayers(client.owner, *this);
    GenerateNames();
    LoadPictures(fileSystem);
    for (const TextureClient& client : clients)
        if (client.combineAlpha) client.combineAlpha(client.owner);
    for (Texture* texture : textures) texture->FreeBitmap();
    return true;
}

void TextureCache::RemoveDuplicates() {
    for (const char* reference : references) {
        bool known = false;
        // Compares with the textures made so far, so the first spelling wins: A.bmp, a.BMP, b.bmp
        // leave A.bmp and b.bmp.
        for (Texture* texture : textures)
            if (texture->fileName && SameName(texture->fileName->c_str(), reference)) known = true;
        if (known) continue;
        auto* texture = new Texture();
        texture->combined = false;
        texture->fileName = reference;
        textures.Append(texture);
    }
}

Texture* TextureCache::Find(const std::string& imageName) const {
    // The extension can be left out: wall finds Wall.jpg. Among several matches the earliest
    // referenced wins, and an empty name matches the first texture.
    for (Texture* texture : textures)
        if (BeginsWith(*texture->fileName, imageName)) return texture;
    return nullptr;
}

void TextureCache::GenerateNames() {
    glNames.clear();
    glNames.reserve(textures.count());
    // Draws one name at a time until enough lie outside the reserved range: for three textures,
    // with GL giving 119 to 127 in turn, 119, 126 and 127 are kept.
    while (glNames.size() < textures.count()) {
        GLuint name = 0;
        glGenTextures(1, &name);
        // The demo's pictures live under the reserved names; a reserved name
        // that comes out here stays generated and unused, so it never comes again.
        if (name >= FirstReservedName && name <= LastReservedName) continue;
        glNames.push_back(name);
    }
    for (uint32_t i = 0; i < textures.count(); ++i) textures[i]->glName = glNames[i];
}

void TextureCache::LoadPictures(FileSystem* fileSystem) {
    for (Texture* texture : textures) {
        Log("TEXCACHE(Load) - Loading texture \"%s\"...", texture->fileName->c_str());
        MemoryFile* file = fileSystem ? fileSystem->Open(texture->fileName->c_str()) : nullptr;
        if (!file) {
            Log("TEXCACHE(Load) - Texture \"%s\" not found in current path/datafile, trying to continue...",
                texture->fileName->c_str());
            // The texture stays in the list without a bitmap, so pointers to it remain valid and
            // CombineAlpha skips it.
            continue;
        }
        texture->Load(file);
    }
}

void TextureCache::CombineAlpha(Texture* color, Texture* alpha) {
    if (!color || !alpha || !color->bitmap || !alpha->bitmap) return;
    if (!alpha->combined) alpha->CombineAlpha(color);
}

void TextureCache::Release() {
    for (char* name : references) std::free(name);
    references.Clear();
    clients.clear();
    // Without generated names no GL call is made, so a cache that never loaded can be destroyed
    // without a context.
    if (!glNames.empty()) {
        glDeleteTextures(static_cast<GLsizei>(glNames.size()), glNames.data());
        glNames.clear();
    }
    for (Texture* texture : textures) {
        texture->FreeFileName();
        delete texture;
    }
    textures.Clear();
}
