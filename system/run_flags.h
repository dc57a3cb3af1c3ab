#pragma once
// The one word shared by the main thread and the render thread.

#include <atomic>
#include <cstdint>

enum RunFlagBits : uint32_t {
    EscapePressed = 1,   // the user asked to quit
    RenderDone = 2,      // the render thread has finished and released everything
    CloseRequested = 4,  // the window is being closed
};

using RunFlagsWord = std::atomic<uint32_t>;

extern RunFlagsWord RunFlags;

// The demo's main routine and its cleanup, handed to System::Run.
using MainRoutine = int (*)(RunFlagsWord* flags);
using CleanupRoutine = void (*)();
