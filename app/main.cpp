/*
 * Chooses between the sync editor, a sync demo found in the data file and the built-in demo; bad
 * arguments exit with 2.
 */
#include <cstdio>
#include <string>

#include "app/demo_files.h"
#include "app/demo_main.h"
#include "app/entry.h"
#include "app/roroz_options.h"
#include "app/sync_demo_run.h"

int main(int argc, char** argv) {
    RorozOptions options;
    std::string error;
    if (!ParseRorozArguments(argc, argv, &options, &error)) {
        std::fprintf(stderr, "roroz: %s\n%s", error.c_str(), kRorozUsage);
        return 2;
    }
    if (options.help) {
        std::printf("%s", kRorozUsage);
        return 0;
    }
    if (options.edit) return EditSyncDemo(options);
    if (DataFileHoldsSyncDemo(demo::kDataFile)) {
        const int code = EntryRoutine(SyncDemoMain, SyncDemoCleanup);
        // A failed start keeps its own code; the sync demo's result counts only after a clean run.
        return code != 0 ? code : SyncDemoResult();
    }
    return EntryRoutine(DemoMain);
}
