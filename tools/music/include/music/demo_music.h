#pragma once
// The demo's module, composed in code: every sample is synthesised here and
// the song is written as an Impulse Tracker file.

#include <cstdint>
#include <vector>

namespace music {

// The demo's main module (demo::kMusicFile, app/demo_files.h): bytes of a
// complete Impulse Tracker file.
// fast = the test variant: the same song structure with very short orders at a
// high tempo, so the whole demo plays in about a minute.
std::vector<uint8_t> ComposeDemoModule(bool fast);

}  // namespace music
