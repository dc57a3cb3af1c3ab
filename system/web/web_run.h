#pragma once
// A program on the engine in a web page on a fixed frame time, as a
// recording runs it: every frame lasts exactly 1/fps s of engine time, the
// sound is mixed offline frame by frame (nothing is played), and the run
// stops at each of the frames asked for (numbered from 0), keeping it on the
// canvas for the page to read: after the last it ends, at the others it
// waits for the page to let it go on.

#include <cstdint>
#include <vector>

#include "system/run_flags.h"
#include "system/settings.h"

class System;

struct FixedTimeOptions {
    uint32_t fps = 0;
    std::vector<uint32_t> stopFrames;  // ascending, no repeats; empty: frame 0
    // The first seconds of the mix handed to the page (Module.rorozMix,
    // interleaved stereo floats), for comparing with another build's mix.
    uint32_t mixSeconds = 10;
};

// Runs `mainRoutine` and then `cleanupRoutine` so. At each stop the page's
// title reads "roroz: frame K" and the mix so far is published; at a stop
// before the last the run waits for Module.rorozContinue() (web_page.h).
// When it ends the title names the last frame presented. Returns 0, or 1
// when the System could not start or no WebGL context could be had.
int FixedTimeRun(System& system, Settings& settings, const char* name, const FixedTimeOptions& options,
                 MainRoutine mainRoutine, CleanupRoutine cleanupRoutine);
