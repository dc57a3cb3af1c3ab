// The demo with a main routine that dereferences a bad pointer after a few
// frames, to see the crash report and the clean end that follows it.

#include <cstdlib>

#include "app/entry.h"
#include "app/globals.h"

namespace {

int* volatile badPointer = reinterpret_cast<int*>(0x10);

int CrashingMain(RunFlagsWord* flags) {
    for (int frame = 0; frame < 5 && flags->load() == 0; ++frame) {
        engineSystem.Clear();
        engineSystem.Swap();
    }
    *badPointer = 42;
    return 0;
}

// Crashes again inside the cleanup; the cleanup must not be run twice.
int cleanups = 0;
void CrashingCleanup() {
    ++cleanups;
    if (cleanups > 1) _Exit(3);  // a second run would show here
    DemoCleanup();
    *badPointer = 43;
}

}  // namespace

int main() {
    if (std::getenv("CRASH_IN_CLEANUP")) return EntryRoutine(CrashingMain, CrashingCleanup);
    return EntryRoutine(CrashingMain);
}
