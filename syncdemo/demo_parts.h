#pragma once
// A sync demo's parts as loaded: a scene or a picture for each entry of the
// manifest, read from the mounted files of the demo.

#include <memory>
#include <string>
#include <vector>

#include "resources/texture.h"
#include "scene/scene.h"
#include "syncdemo/manifest.h"

class FileSystem;
class System;

namespace syncdemo {

struct LoadedPart {
    PartEntry entry;
    std::unique_ptr<Scene> scene;      // a scene part
    std::unique_ptr<Texture> picture;  // a picture part, under a GL name of its own
};

// The file of that name in the mounted files, the whole name matched (letter
// case ignored); null when there is none.
MemoryFile* OpenWholeName(FileSystem& files, const std::string& name);

class DemoParts {
public:
    DemoParts() = default;
    ~DemoParts() { Destroy(); }
    DemoParts(const DemoParts&) = delete;
    DemoParts& operator=(const DemoParts&) = delete;

    // Reads every part: scenes loaded and precalculated, pictures decoded
    // and uploaded, then the texture cache loaded. Render thread, GL
    // current. False with one line in *error naming the manifest's line
    // and what is wrong; the parts read until then stay (Destroy frees them).
    bool Load(const Manifest& manifest, FileSystem& files, System& system, std::string* error);
    // The same reading without keeping anything or touching GL: whether
    // Load would take these files.
    static bool Check(const Manifest& manifest, FileSystem& files, System& system, std::string* error);
    // Frees every part, its textures and the texture cache's (GL current).
    void Destroy();

    size_t Count() const { return parts_.size(); }
    LoadedPart& operator[](size_t index) { return parts_[index]; }
    // The index of the part of that name, or -1.
    int Find(const std::string& name) const;

private:
    std::vector<LoadedPart> parts_;
    System* system_ = nullptr;
};

}  // namespace syncdemo
