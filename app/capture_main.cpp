// roroz-capture: the demo recorded into a video file (system/capture/).

#include <cstdio>
#include <string>

#include "app/demo_files.h"
#include "app/demo_load.h"
#include "app/demo_main.h"
#include "app/entry.h"
#include "app/globals.h"
#include "app/sync_demo_run.h"
#include "system/capture/capture_run.h"

int main(int argc, char** argv) {
    CaptureOptions options;
    std::string error;
    if (!ParseCaptureArguments(argc, argv, demo::kDataFile, &options, &error)) {
        std::fprintf(stderr, "%s: %s\n%s\n", options.program.c_str(), error.c_str(), CaptureUsage());
        return CaptureBadArguments;
    }
    if (options.help) {
        std::printf("%s\n", CaptureUsage());
        return CaptureDone;
    }
    SetDemoDataFile(options.dataFile.c_str());
    Settings settings;
    System::SetDefaults(settings);
    // A data file with a manifest is a sync demo, recorded the same way.
    if (DataFileHoldsSyncDemo(options.dataFile.c_str())) {
        const int code = CaptureRoutine(engineSystem, settings, "Roroz", options, SyncDemoMain, SyncDemoCleanup);
        return code != CaptureDone ? code : SyncDemoResult();
    }
    return CaptureRoutine(engineSystem, settings, "Roroz", options, DemoMain, DemoCleanup);
}
