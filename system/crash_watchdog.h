#pragma once
// The last resort after a crash whose teardown is stuck: the main thread,
// which normally gives up on it (see CrashTeardownOverdue), can be stuck
// too, waiting on the same lock (the X connection's lock, held by a render
// thread that waits in turn for the allocator's lock the crash left held).
// A thread of its own, started before any crash and never allocating or
// locking, ends the process with exit code 0 once a crash box was answered
// this long ago and the process still runs.

#include <cstdint>

#include "system/crash_guard.h"

constexpr uint32_t kCrashWatchdogPatienceMs = kCrashTeardownPatienceMs + 1000;

// Start before the guarded thread, stop after it has ended. Starting twice
// keeps the one watchdog. After a crash, stopping leaves it watching until
// the process ends.
bool StartCrashWatchdog();
void StopCrashWatchdog();

// Around each crash box (async-signal-safe): the time counts from the last
// answer, in real time, never while a box waits for the user.
void NoteCrashBoxUp();
void NoteCrashAnswered();
// True once the last crash box was answered more than `ms` ago.
bool CrashAnsweredLongerAgoThan(uint32_t ms);
