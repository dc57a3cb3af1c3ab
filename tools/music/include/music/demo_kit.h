#pragma once
// The demo's drums and instruments, shared by its main module and the sync
// demo's: every sound synthesised, at the levels the mix was made for.

#include <cstdint>
#include <vector>

#include "music/it_writer.h"

namespace music {

// Sample numbers of DemoKitSamples(), as the pattern cells name them.
enum KitSample : uint8_t { sKick = 1, sSnare, sClap, sClosedHat, sOpenHat, sCrash, sRiser, sBass, sPad, sLead, sPluck };

// The samples, in KitSample order, named "kick", "snare", "clap",
// "closed hat", "open hat", "crash", "riser", "bass", "pad", "lead", "pluck".
std::vector<ItSample> DemoKitSamples();

}  // namespace music
