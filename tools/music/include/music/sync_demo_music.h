#pragma once
// The sync demo's module, composed in code: "taktwerk", 46 seconds in D
// minor at 125 BPM (speed 6, four rows a beat, sixteen a bar), six patterns
// of 64 rows played once: intro, groove, groove with the hook, breakdown
// with a snare roll, drop, outro, on the demo's kit (music/demo_kit.h).
// The sync demo's keys are taken from where its drums hit.

#include <cstdint>
#include <vector>

#include "music/it_writer.h"

namespace music {

ItSong ComposeSyncDemoSong();
// WriteIt(ComposeSyncDemoSong()).
std::vector<uint8_t> ComposeSyncDemoModule();

}  // namespace music
