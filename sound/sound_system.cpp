/*
 * Holds at most one library handle in `music` and passes it on unchecked: a 0 is left to the
 * library, which ignores handles it doesn't know.
 */
#include "sound/sound_system.h"

#include "sound/sound_library.h"
#include "vfs/memory_file.h"

bool SoundSystem::Load(MemoryFile* file) {
    if (music != 0) {
        snd::MusicFree(music);
        music = 0;
    }
    if (file == nullptr || !file->present || file->bytes.data() == nullptr) return true;
    // Never read past the block, whatever the size field says.
    const uint32_t size = file->bytes.size() < file->size ? static_cast<uint32_t>(file->bytes.size()) : file->size;
    music = snd::MusicLoad(file->bytes.data(), size, snd::kMusicLoadFlags);
    return true;
}

bool SoundSystem::Play(uint32_t order, uint32_t row, bool addFlag4) {
    snd::Start();
    // The masks keep an oversized order out of the row's half: order 11, row 2 gives 11 | 2 << 16
    // = 131083.
    const uint32_t position = (order & 0xFFFFu) | (row & 0xFFFFu) << 16;
    const uint32_t flags = addFlag4 ? snd::kMusicPlayFlags + snd::kMusicLoop : snd::kMusicPlayFlags;
    snd::MusicPlayEx(music, position, flags, false);
    return true;
}

void SoundSystem::Stop() { snd::Stop(); }

void SoundSystem::Free() {
    Stop();
    snd::MusicFree(music);
    music = 0;
}
