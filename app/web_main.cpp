// The demo in a web page (scripts/web.sh): the page puts the data file it
// fetched at A.DAT and starts the program, in real time or, with
// --fps N --stop K[,K...], on a fixed frame time up to the last frame K,
// waiting for the page at the others.

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/demo_files.h"
#include "app/demo_main.h"
#include "app/entry.h"
#include "app/globals.h"
#include "app/sync_demo_run.h"
#include "system/number_arguments.h"
#include "system/platform/web_page.h"
#include "system/web/web_run.h"

namespace {

// The page's address may carry any text.
constexpr int kMaxPageNumber = 1000000;

int Run(int argc, char** argv) {
    FixedTimeOptions fixedTime;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        int fps = 0;
        std::vector<int> stops;
        if (std::strcmp(argv[i], "--fps") == 0 && hasValue && ParseWholeNumber(argv[i + 1], 1, kMaxPageNumber, &fps)) {
            fixedTime.fps = static_cast<uint32_t>(fps);
            ++i;
        } else if (std::strcmp(argv[i], "--stop") == 0 && hasValue &&
                   ParseNumberList(argv[i + 1], 0, kMaxPageNumber, &stops)) {
            fixedTime.stopFrames.assign(stops.begin(), stops.end());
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
