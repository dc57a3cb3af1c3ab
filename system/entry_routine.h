#pragma once
// The entry routine of a program on the engine: System start-up, the run of
// the program's main routine on the render thread, shutdown.

#include "system/run_flags.h"
#include "system/settings.h"

class System;

// Starts `system` with the window class and title `name` and the given
// settings, sets the engine clock to 30 frames a second, runs `mainRoutine`
// and then `cleanupRoutine` on the render thread until it is done, and shuts
// the System down. Returns the process exit code: 0, or 1 when the System
// could not start or no full-screen window could be had.
int EntryRoutine(System& system, Settings& settings, const char* name, MainRoutine mainRoutine,
                 CleanupRoutine cleanupRoutine);
// The same with the engine's default settings (System::SetDefaults).
int EntryRoutine(System& system, const char* name, MainRoutine mainRoutine, CleanupRoutine cleanupRoutine);
