#include "app/entry.h"

#include "app/globals.h"

int EntryRoutine(MainRoutine mainRoutine, CleanupRoutine cleanupRoutine) {
    Settings settings;
    System::SetDefaults(settings);
    return EntryRoutine(settings, mainRoutine, cleanupRoutine);
}

int EntryRoutine(Settings& settings, MainRoutine mainRoutine, CleanupRoutine cleanupRoutine) {
    if (engineSystem.Init("Roroz", &settings) != 0) return 1;
    engineSystem.SetFrameRate(30);
    engineSystem.Run(mainRoutine, cleanupRoutine);
    engineSystem.Done();
    return engineSystem.startFailed ? 1 : 0;
}
