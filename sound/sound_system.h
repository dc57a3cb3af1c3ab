#pragma once
// One music module over the sound library: the demo's main music, and the
// module of every module-switch item.

#include <cstdint>

struct MemoryFile;

class SoundSystem {
public:
    // Loads the module from the file's bytes; the library keeps its own copy,
    // so the file may be released afterwards. Always true: a missing file
    // (null or not present) or bytes that are not a module leave `music` at
    // 0, and every later call on it does nothing. A module loaded before is
    // freed first.
    bool Load(MemoryFile* file);
    // Starts the whole output (a Stop of any instance may have stopped it),
    // then plays the module from order/row (16 bits each) with
    // snd::kMusicPlayFlags, plus snd::kMusicLoop (looping at the end) when
    // addFlag4 is set. Always true.
    bool Play(uint32_t order, uint32_t row, bool addFlag4);
    // Stops the whole output: every module and sample, not only this one.
    void Stop();
    // Stop, then frees the module; music = 0.
    void Free();

    uint32_t music = 0;  // the library's handle; 0 when none
};
