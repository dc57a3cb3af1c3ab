#pragma once
// Turns an access violation (SIGSEGV, SIGBUS) on the guarded thread into a
// crash report instead of the end of the process. Other signals are left alone.

#include <csetjmp>
#include <cstdint>

struct CrashRegisters {
    uint64_t faultAddress;  // the faulting instruction
    uint64_t ax, bx, cx, dx, si, di;
};

// Where a caught crash lands: the guarded thread's sigsetjmp buffer.
struct CrashLanding {
    sigjmp_buf jump;
    CrashRegisters registers;
};

// Arms the guard for the calling thread: a crash then jumps to
// `landing->jump` with value 1 after storing the registers. The landing must
// outlive the armed period.
void ArmCrashGuard(CrashLanding* landing);
void DisarmCrashGuard();

// The report text for the crash box.
void FormatCrashReport(const CrashRegisters& registers, char* out, unsigned size);
// The crash filter's work after the jump: log to the debug log's file
// channel when open, then show the report box and wait for the user. Neither
// allocates nor locks until the box is requested (see MessageBoxFromCrash).
void ReportCrash(const CrashRegisters& registers);

// After a crash the teardown runs on a thread that may hold the allocator's
// or the sound library's lock for ever. True once a crash box was answered
// longer ago than this: the main thread then gives up waiting for the
// teardown and ends the process itself.
constexpr uint32_t kCrashTeardownPatienceMs = 2000;
bool CrashTeardownOverdue();
