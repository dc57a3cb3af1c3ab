#include "system/log/debug_system.h"

#ifdef ROROZ_DEBUG_LOG
const char* const DebugLogPath = ROROZ_LOG_PATH;
#else
const char* const DebugLogPath = "VEVE3.LOG";
#endif

// Constant-initialised with no channel open, and nothing to do at exit: it
// is usable from the first constructor of any program to the last destructor.
DebugSystem debugSystem;

bool DebugSystem::Open(int mode, const char* path, platform::Window* parent) {
    (void)parent;  // the console channel is standard error, it needs no window
#ifdef ROROZ_DEBUG_LOG
    (void)mode;
    if (path && (file = std::fopen(path, "w")) != nullptr) channels |= FileChannel;
    channels |= ConsoleChannel;
    return true;
#else
    (void)mode;
    (void)path;
    return true;
#endif
}

void DebugSystem::Write(int level, const char* text) {
    if (channels == 0) return;
    char line[4096];
    std::snprintf(line, sizeof line, "[ %.2i ] - %s", level, text ? text : "");
    if (channels & ConsoleChannel) std::fprintf(stderr, "%s\n", line);
    if ((channels & FileChannel) && file) {
        std::fprintf(file, "%s\n", line);
        std::fflush(file);
    }
}

void DebugSystem::Close() {
    if (file) std::fclose(file);
    file = nullptr;
    channels = 0;
}
