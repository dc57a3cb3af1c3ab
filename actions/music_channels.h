#pragma once
// The music channels a music-volume item can reach, by number:
//   0      the demo's main music (registered by the demo when it loads it);
//   1, 2.. the module-switch items' modules, in the order the items are
//          parsed in the run (a sub-scene's items in the middle of their
//          parent scene's).
// Entries point at the handle's home (a SoundSystem's `music`), so a module
// loaded later into the same SoundSystem is reached as well. An item that
// goes away takes its entry with it; its number is not reused.

#include <cstdint>

namespace music_channels {

constexpr int32_t kMainMusic = 0;
constexpr int32_t kSlots = 64;  // numbers at or beyond this reach nothing

void SetMain(uint32_t* handle);
// The next free number (from 1) for a module, or -1 when they are used up.
int32_t Register(uint32_t* handle);
void Unregister(int32_t index);
// The handle's home for a number, or nullptr when the number is outside
// the table or its entry is empty.
uint32_t* Find(int32_t index);
// Back to the start of a run: every entry empty, numbering from 1 again.
void Reset();

}  // namespace music_channels
