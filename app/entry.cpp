/*
 * Both overloads forward to the engine's entry routine, adding the demo's global System and window
 * name, and pass its exit code back.
 */
#include "app/entry.h"

#include "app/globals.h"

namespace {
constexpr const char* kWindowName = "Roroz";
}

int EntryRoutine(MainRoutine mainRoutine, CleanupRoutine cleanupRoutine) {
    return EntryRoutine(engineSystem, kWindowName, mainRoutine, cleanupRoutine);
}

int EntryRoutine(Settings& settings, MainRoutine mainRoutine, CleanupRoutine cleanupRoutine) {
    return EntryRoutine(engineSystem, settings, kWindowName, mainRoutine, cleanupRoutine);
}
