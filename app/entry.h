#pragma once
// The demo's entry: the engine's entry routine (system/entry_routine.h) on
// the demo's System, under the window name "Roroz".

#include "system/entry_routine.h"

// The demo's cleanup routine, run by the render thread after the main routine.
void DemoCleanup();

// Runs the demo's System with the given main routine and cleanup. Returns
// the process exit code: 0, or 1 when the System could not start or no
// full-screen window could be had.
int EntryRoutine(MainRoutine mainRoutine, CleanupRoutine cleanupRoutine = DemoCleanup);
// The same with settings of the caller's choice instead of the defaults.
int EntryRoutine(Settings& settings, MainRoutine mainRoutine, CleanupRoutine cleanupRoutine = DemoCleanup);
