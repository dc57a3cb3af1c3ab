#pragma once
// The debug log: a file channel and a console channel (standard error).
// Built in only with ROROZ_DEBUG_LOG; otherwise opening it does nothing and
// reports success, and nothing is ever written.

#include <cstdint>
#include <cstdio>

#include "system/platform/platform.h"

class DebugSystem {
public:
    enum Channel : uint32_t { FileChannel = 1, ConsoleChannel = 2 };

    bool Open(int mode, const char* path, platform::Window* parent);
    // One line "[ %.2i ] - %s" to every open channel; cut at 4095 characters.
    void Write(int level, const char* text);
    void Close();

    uint32_t channels = 0;
    std::FILE* file = nullptr;
};

// Where the log file goes when the log is built in.
extern const char* const DebugLogPath;

// The debug log of the process (one of the engine's global objects).
extern DebugSystem debugSystem;
