#pragma once
// The orrery scene's own module: a slow, bright loop of pad chords, a
// plucked arpeggio and a soft pulse that the scene plays over the muted
// main music.

#include <cstdint>
#include <vector>

namespace music {

// Bytes of a complete Impulse Tracker file; one 64-row pattern that loops.
std::vector<uint8_t> ComposeOrreryModule();

}  // namespace music
