#pragma once
// A synthesised sound as a module's sample: PCM at the sound's design pitch,
// its loop kept.

#include <cstdint>

#include "music/it_writer.h"
#include "music/synth.h"

namespace music {

// 16-bit PCM unless `eightBit` (long, quiet sounds where the size matters).
ItSample SampleFromSound(const char* name, const synth::Sound& sound, uint8_t globalVolume = 64,
                         bool eightBit = false);

}  // namespace music
