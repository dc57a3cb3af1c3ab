#include "system/crash_watchdog.h"

#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "system/platform/platform.h"

namespace {

pthread_t watchdog;
bool running = false;
std::atomic<bool> stopRequested{false};
std::atomic<bool> crashed{false};  // a crash box was shown in this run
// Real time in ms of the last answered crash box; 0 while none was or while
// another one is up.
std::atomic<uint64_t> answeredAtMs{0};

// Real time, whatever clock the engine runs on: a test's frozen clock must not
// keep a stuck process alive. Never 0, which stands for no answer yet.
uint64_t NowMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u + 1;
}

void* Watch(void*) {
    const timespec step{0, 50 * 1000 * 1000};
    while (!stopRequested.load()) {
        nanosleep(&step, nullptr);
        if (CrashAnsweredLongerAgoThan(kCrashWatchdogPatienceMs)) {
            // Nothing here may allocate or lock: no stdio, no SDL.
            static const char kSaid[] = "roroz: the run did not end after the crash; ending it\n";
            platform::WriteFully(STDERR_FILENO, kSaid, sizeof kSaid - 1);
            std::_Exit(0);
        }
    }
    return nullptr;
}

}  // namespace

bool StartCrashWatchdog() {
    if (running) return true;
    stopRequested.store(false);
    crashed.store(false);
    answeredAtMs.store(0);
    running = pthread_create(&watchdog, nullptr, Watch, nullptr) == 0;
    return running;
}

void StopCrashWatchdog() {
    if (!running) return;
    // After a crash the rest of the way out (sound and texture shutdown) can
    // meet the same held locks: keep watching until the process ends.
    if (crashed.load()) return;
    stopRequested.store(true);
    pthread_join(watchdog, nullptr);
    running = false;
}

void NoteCrashBoxUp() {
    crashed.store(true);
    answeredAtMs.store(0);
}

void NoteCrashAnswered() { answeredAtMs.store(NowMs()); }

bool CrashAnsweredLongerAgoThan(uint32_t ms) {
    const uint64_t answered = answeredAtMs.load();
    return answered != 0 && NowMs() - answered > ms;
}
