#pragma once
// The render thread: GL context, optional full screen, the fixed GL state,
// then the demo's main routine under the crash guard, then teardown.

#include "system/run_flags.h"

class System;

// What System::Run starts the thread with: the System it plays on and the
// run flags it reports through. Must outlive the thread.
struct RenderThreadStart {
    System* system;
    RunFlagsWord* flags;
};

// Thread procedure; `start` is a RenderThreadStart. 0, or 1 when no GL
// context could be made.
int RenderThread(void* start);
