// Frames per second of a demo played natively in real time in a window at
// its own size (640x480), for comparing with the web build in a browser
// (bench/web_bench.sh runs both). Run under xvfb-run or on a display:
//
//   demo_fps_bench DATA_FILE
//
// Prints the frames presented, the seconds from the first to the last and
// their rate.

#include <cstdio>

#include "app/demo_load.h"
#include "app/demo_main.h"
#include "app/entry.h"
#include "app/globals.h"
#include "app/sync_demo_run.h"
#include "system/platform/platform.h"

namespace {

// Presents each frame as the window would, and counts it.
class CountingSink final : public FrameSink {
public:
    void FramePresented(System& system) override {
        platform::SwapBuffers(system.window);
        const uint32_t now = platform::Milliseconds();
        if (frames == 0) first = now;
        last = now;
        ++frames;
    }
    uint64_t frames = 0;
    uint32_t first = 0;
    uint32_t last = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo_fps_bench DATA_FILE\n");
        return 2;
    }
    SetDemoDataFile(argv[1]);
    Settings settings;
    System::SetDefaults(settings);
    settings.fullscreen = 0;
    CountingSink sink;
    engineSystem.frameSink = &sink;
    const bool sync = DataFileHoldsSyncDemo(argv[1]);
    const int code = EntryRoutine(settings, sync ? SyncDemoMain : DemoMain, sync ? SyncDemoCleanup : DemoCleanup);
    engineSystem.frameSink = nullptr;
    const double seconds = (sink.last - sink.first) / 1000.0;
    std::printf("native: %llu frames in %.1f s: %.1f frames per second\n",
                static_cast<unsigned long long>(sink.frames), seconds,
                seconds > 0.0 ? static_cast<double>(sink.frames - 1) / seconds : 0.0);
    return code;
}
