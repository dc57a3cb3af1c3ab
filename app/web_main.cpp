// The demo in a web page (scripts/web.sh): the page puts the data file it
// fetched at A.DAT and starts the program, in real time or, with
// --fps N --stop K[,K...], on a fixed frame time up to the last frame K,
// waiting for the page at the others.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/demo_files.h"
#include "app/demo_main.h"
#include "app/entry.h"
#include "app/globals.h"
#include "app/sync_demo_run.h"
#include "system/platform/web_page.h"
#include "system/web/web_run.h"

namespace {

// A whole number from 0 to 1000000, as the page's address may carry any text.
bool ParseCount(const char* text, uint32_t* value) {
    if (!text || !*text || std::strlen(text) > 7) return false;
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(text, &end, 10);
    if (*end != '\0' || text[0] == '-' || text[0] == '+' || parsed > 1000000ul) return false;
    *value = static_cast<uint32_t>(parsed);
    return true;
}

// "K,K,...": frame numbers as ParseCount takes them, sorted, without repeats.
bool ParseFrames(const char* text, std::vector<uint32_t>* frames) {
    if (!text) return false;
    frames->clear();
    std::string rest = text;
    for (;;) {
        const size_t comma = rest.find(',');
        uint32_t frame = 0;
        if (!ParseCount(rest.substr(0, comma).c_str(), &frame)) return false;
        frames->push_back(frame);
        if (comma == std::string::npos) break;
        rest.erase(0, comma + 1);
    }
    std::sort(frames->begin(), frames->end());
    frames->erase(std::unique(frames->begin(), frames->end()), frames->end());
    return true;
}

int Run(int argc, char** argv) {
    FixedTimeOptions fixedTime;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--fps") == 0 && hasValue && ParseCount(argv[i + 1], &fixedTime.fps) &&
            fixedTime.fps > 0) {
            ++i;
        } else if (std::strcmp(argv[i], "--stop") == 0 && hasValue && ParseFrames(argv[i + 1], &fixedTime.stopFrames)) {
            ++i;
        } else {
            std::fprintf(stderr, "roroz: unknown argument %s (the page passes --fps N and --stop K,K...)\n", argv[i]);
            return 2;
        }
    }
    Settings settings;
    System::SetDefaults(settings);
    settings.fullscreen = 0;  // the page scales the canvas and offers full screen itself
    const bool sync = DataFileHoldsSyncDemo(demo::kDataFile);
    const MainRoutine main = sync ? SyncDemoMain : DemoMain;
    const CleanupRoutine cleanup = sync ? SyncDemoCleanup : DemoCleanup;
    int code = fixedTime.fps > 0 ? FixedTimeRun(engineSystem, settings, "Roroz", fixedTime, main, cleanup)
                                 : EntryRoutine(settings, main, cleanup);
    if (code == 0 && sync) code = SyncDemoResult();
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    const int code = Run(argc, argv);
    platform::TellPageEnded(code);
    return code;
}
