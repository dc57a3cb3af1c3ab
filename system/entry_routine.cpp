#include "system/entry_routine.h"

#include "system/system.h"

int EntryRoutine(System& system, const char* name, MainRoutine mainRoutine, CleanupRoutine cleanupRoutine) {
    Settings settings;
    System::SetDefaults(settings);
    return EntryRoutine(system, settings, name, mainRoutine, cleanupRoutine);
}

int EntryRoutine(System& system, Settings& settings, const char* name, MainRoutine mainRoutine,
                 CleanupRoutine cleanupRoutine) {
    if (system.Init(name, &settings) != 0) return 1;
    system.SetFrameRate(30);
    system.Run(mainRoutine, cleanupRoutine);
    system.Done();
    return system.startFailed ? 1 : 0;
}
