/*
 * Loads a sample from the file system and uses the owner's Y scale as a trigger. The playing flag
 * turns that level into an edge: one start per drop to -1, one stop per rise above it.
 */
#include "actions/act_sfx.h"

#include <cmath>
#include <cstdio>

#include "actions/truncate.h"
#include "scene/scene_object.h"
#include "sound/sound_library.h"
#include "vfs/file_system.h"

bool ActSfx::Parse(const char* arguments, FileSystem* fileSystem, Scene*) {
    char fileName[256] = {};
    // The width 255 leaves room for the terminator.
    if (std::sscanf(arguments, "%255s", fileName) != 1) return false;
    MemoryFile* file = fileSystem ? fileSystem->Open(fileName) : nullptr;
    if (!file || file->bytes.data() == nullptr) return false;
    // Never read past the block, whatever the size field says.
    const uint32_t size = file->bytes.size() < file->size ? static_cast<uint32_t>(file->bytes.size()) : file->size;
    sample = snd::SampleLoad(file->bytes.data(), size, 16, 0);
    return sample != 0;
}

void ActSfx::Render(SceneObject* owner, float) {
    if (!owner) return;
    if (owner->scale.y > -1.0f) {
        if (playing) {
            snd::ChannelStop(sample);
            playing = 0;
        }
    } else if (!playing) {
        // An X scale of -1.5 plays at volume 75.
        snd::SamplePlayEx(sample, 0, -1, TruncateToInt(std::fabs(owner->scale.x) * 50.0f), snd::kPanUnchanged, false);
        playing = 1;
    }
}

void ActSfx::Delete() {
    if (sample != 0) snd::SampleFree(sample);
    // Zeroing the handle keeps a second Delete from freeing the sample twice.
    sample = 0;
}
