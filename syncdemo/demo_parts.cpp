/*
 * Turns the entries of a manifest into scenes and uploaded pictures, and frees them again. Load
 * keeps what it reads in parts_, even a part that failed halfway, so that Destroy can undo it;
 * Check goes through the same scene reading with temporaries and only decodes pictures. Both stop
 * at the first bad entry and describe it through LineError.
 */
#include "syncdemo/demo_parts.h"

#include <strings.h>

#include "actions/action_kinds.h"
#include "render/picture_screen.h"
#include "system/system.h"
#include "vfs/file_system.h"

namespace syncdemo {

MemoryFile* OpenWholeName(FileSystem& files, const std::string& name) {
    for (const auto& file : files.files)
        if (file && file->present && strcasecmp(file->name.c_str(), name.c_str()) == 0) return file.get();
    return nullptr;
}

namespace {

constexpr const char* kNotAPicture = "not a picture this engine reads (BMP, JPEG, PCX, PNG)";

std::string LineError(const PartEntry& part, const std::string& what) {
    return std::string(kManifestName) + ":" + std::to_string(part.line) + ": " + part.file + ": " + what;
}

// A scene read into `scene` (attached to `system`); false with the reason.
bool ReadScene(const PartEntry& part, FileSystem& files, System& system, Scene& scene, std::string* error) {
    // Looked up first so that a missing file gets its own message rather than the general refusal
    // below.
    if (OpenWholeName(files, part.file) == nullptr) {
        *error = LineError(part, "no such file in the demo");
        return false;
    }
    scene.Attach(&system);
    RegisterActionItems();  // the scenes' ACT nulls carry their items
    if (!scene.Load(&files, part.file.c_str())) {
        *error = LineError(part, "the scene reader refused it (or an object it loads)");
        return false;
    }
    return true;
}

bool DecodePicture(const PartEntry& part, FileSystem& files, Texture& picture, std::string* error) {
    const MemoryFile* file = OpenWholeName(files, part.file);
    if (file == nullptr) {
        *error = LineError(part, "no such file in the demo");
        return false;
    }
    if (!picture.Decode(file)) {
        *error = LineError(part, kNotAPicture);
        return false;
    }
    return true;
}

}  // namespace

bool DemoParts::Load(const Manifest& manifest, FileSystem& files, System& system, std::string* error) {
    // Comes before system_ changes, so the old parts leave the texture cache of the system they
    // were loaded with. It also makes a second Load replace the parts instead of adding to them.
    Destroy();
    system_ = &system;
    for (const PartEntry& entry : manifest.parts) {
        LoadedPart part;
        part.entry = entry;
        if (entry.kind == PartKind::Scene) {
            part.scene = std::make_unique<Scene>();
            const bool read = ReadScene(entry, files, system, *part.scene, error);
            // Stored before the result is tested, so Destroy also cleans up a refused scene. The
            // move leaves the Scene at its address, but `part` no longer owns it, hence
            // parts_.back() below.
            parts_.push_back(std::move(part));
            if (!read) return false;
            parts_.back().scene->Precalc(&files);
        } else {
            const MemoryFile* file = OpenWholeName(files, entry.file);
            if (file == nullptr) {
                *error = LineError(entry, "no such file in the demo");
                return false;
            }
            part.picture = std::make_unique<Texture>();
            part.picture->glName = NewPictureName();
            const bool loaded = part.picture->Load(file);
            // The decoded bitmap is dropped whether or not the load worked; the part is then
            // stored so that Destroy deletes its GL name in either case.
            part.picture->FreeBitmap();
            parts_.push_back(std::move(part));
            if (!loaded) {
                *error = LineError(entry, kNotAPicture);
                return false;
            }
        }
    }
    // Reached only when every part was read; an earlier failure returns without loading the cache.
    system.textureCache.Load(&files);
    return true;
}

bool DemoParts::Check(const Manifest& manifest, FileSystem& files, System& system, std::string* error) {
    for (const PartEntry& entry : manifest.parts) {
        if (entry.kind == PartKind::Scene) {
            Scene scene;
            const bool read = ReadScene(entry, files, system, scene, error);
            scene.Destroy();
            // The scene is a local, so the cache has to forget its address before it goes out of
            // scope, refused or not.
            system.textureCache.RemoveClient(&scene);
            if (!read) return false;
        } else {
            Texture picture;
            if (!DecodePicture(entry, files, picture, error)) return false;
        }
    }
    return true;
}

void DemoParts::Destroy() {
    for (LoadedPart& part : parts_) {
        if (part.scene) {
            part.scene->Destroy();
            // Done while the scene still exists, as parts_.clear() frees it. system_ stays set
            // afterwards and the destructor comes through here again, so the System must outlive
            // this object.
            if (system_) system_->textureCache.RemoveClient(part.scene.get());
        }
        if (part.picture) DeletePictureName(part.picture->glName);
    }
    parts_.clear();
    if (system_) system_->textureCache.Release();
}

int DemoParts::Find(const std::string& name) const {
    for (size_t i = 0; i < parts_.size(); ++i)
        if (parts_[i].entry.name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace syncdemo
