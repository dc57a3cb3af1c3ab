// roroz-setup: the demo, started with the choices of the setup dialog.

#include "app/demo_files.h"
#include "app/demo_main.h"
#include "app/entry.h"
#include "app/globals.h"
#include "app/sync_demo_run.h"

int main() {
    Settings settings;
    System::SetDefaults(settings);
    switch (engineSystem.ShowSetupDialog(&settings)) {
    case 1:
        if (DataFileHoldsSyncDemo(demo::kDataFile)) {
            const int code = EntryRoutine(settings, SyncDemoMain, SyncDemoCleanup);
            return code != 0 ? code : SyncDemoResult();
        }
        return EntryRoutine(settings, DemoMain);
    case 0:
        return 0;  // "E&xit" or the close box: the demo does not start
    default:
        return 1;  // no display for the dialog, so none for the demo either
    }
}
