#pragma once
// A program on the engine in a web page on a fixed frame time, as a
// recording runs it: every frame lasts exactly 1/fps s of engine time, the
// sound is mixed offline frame by frame (nothing is played), and the run
// stops after presenting frame `stopFrame` (numbered from 0), keeping it on
// the canvas for the page to read.

#include <cstdint>

#include "system/run_flags.h"
#include "system/settings.h"

class System;

struct FixedTimeOptions {
    uint32_t fps = 0;
    uint32_t stopFrame = 0;
    // The first seconds of the mix handed to the page (Module.rorozMix,
    // interleaved stereo floats), for comparing with another build's mix.
    uint32_t mixSeconds = 10;
};

// Runs `mainRoutine` and then `cleanupRoutine` so. When it ends the page's
// title reads "roroz: frame K" (K the last frame presented) and the mix is
// published. Returns 0, or 1 when the System could not start or no WebGL
// context could be had.
int FixedTimeRun(System& system, Settings& settings, const char* name, const FixedTimeOptions& options,
                 MainRoutine mainRoutine, CleanupRoutine cleanupRoutine);
