#pragma once
// roroz's sync demos: a data file holding a manifest plays as one (full
// screen, or into a video), and a folder is edited live in a window.

#include <string>

#include "app/roroz_options.h"
#include "system/run_flags.h"

// True when the data file holds a sync demo's manifest.
bool DataFileHoldsSyncDemo(const char* dataFile);

// The main routine that plays the sync demo of the data file DemoLoad would
// mount (demo_load.h), and its cleanup. Render thread.
int SyncDemoMain(RunFlagsWord* flags);
void SyncDemoCleanup();

// roroz --edit: the folder's demo in a window until Escape. Returns the
// process exit code (1 when the folder or its demo cannot be read).
int EditSyncDemo(const RorozOptions& options);

// 1 after a run whose demo could not be read, else 0.
int SyncDemoResult();
