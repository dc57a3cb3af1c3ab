#pragma once
// The program's entry routine: settings, System start-up, the run, shutdown.

#include "system/run_flags.h"
#include "system/settings.h"

// The demo's cleanup routine, run by the render thread after the main routine.
void DemoCleanup();

// Runs the engine with the given main routine and cleanup. Returns the
// process exit code: 0, or 1 when the System could not start or no
// full-screen window could be had.
int EntryRoutine(MainRoutine mainRoutine, CleanupRoutine cleanupRoutine = DemoCleanup);
// The same with settings of the caller's choice instead of the defaults.
int EntryRoutine(Settings& settings, MainRoutine mainRoutine, CleanupRoutine cleanupRoutine = DemoCleanup);
