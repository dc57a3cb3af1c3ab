/*
 * Builds one System on first use and hands the same object to every later caller, so what loaders
 * leave in it lasts from input to input until ResetTextureCache releases the texture cache.
 */
#include "fuzz_support.h"

#include <cstring>
#include <memory>

#include "actions/action_kinds.h"
#include "system/platform/platform.h"

namespace fuzz {

namespace {
void NoBox(platform::Window*, const char*, const char*, platform::BoxIcon) {}
}  // namespace

System& TheSystem() {
    static System* system = [] {
        platform::SetMessageBoxHook(NoBox);
        RegisterActionItems();  // scenes read as the demo reads them
        auto* made = new System();  // lives until exit, like the engine's own
        made->SetFrameRate(30);
        made->settings.width = 640;
        made->settings.height = 480;
        return made;
    }();
    return *system;
}

void Fill(MemoryFile* file, const char* name, const uint8_t* data, size_t size) {
    file->name = name;
    file->bytes.Allocate(size);
    // An empty input may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (size > 0) std::memcpy(file->bytes.data(), data, size);
    file->size = static_cast<uint32_t>(size);
    file->present = true;
}

MemoryFile* AddFile(FileSystem* fileSystem, const std::string& name, const std::vector<uint8_t>& bytes) {
    auto file = std::make_unique<MemoryFile>();
    Fill(file.get(), name.c_str(), bytes.data(), bytes.size());
    fileSystem->files.push_back(std::move(file));
    // fileCount is kept apart from the vector, so it has to be refreshed after each append.
    fileSystem->fileCount = static_cast<uint32_t>(fileSystem->files.size());
    return fileSystem->files.back().get();
}

void ResetTextureCache() { TheSystem().textureCache.Release(); }

}  // namespace fuzz
