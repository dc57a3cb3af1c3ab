#include "system/crash_guard.h"

#include <signal.h>
#include <ucontext.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "system/crash_watchdog.h"
#include "system/log/debug_system.h"
#include "system/platform/platform.h"

namespace {

thread_local CrashLanding* armedLanding = nullptr;
struct sigaction previousSegv;
struct sigaction previousBus;
bool installed = false;

// Big enough for the handler and a jump out of a blown stack.
constexpr size_t AltStackSize = 64 * 1024;
thread_local void* altStack = nullptr;

void ReadRegisters(void* context, CrashRegisters* out) {
    std::memset(out, 0, sizeof *out);
#if defined(__x86_64__)
    const auto* uc = static_cast<const ucontext_t*>(context);
    const greg_t* g = uc->uc_mcontext.gregs;
    out->faultAddress = static_cast<uint64_t>(g[REG_RIP]);
    out->ax = static_cast<uint64_t>(g[REG_RAX]);
    out->bx = static_cast<uint64_t>(g[REG_RBX]);
    out->cx = static_cast<uint64_t>(g[REG_RCX]);
    out->dx = static_cast<uint64_t>(g[REG_RDX]);
    out->si = static_cast<uint64_t>(g[REG_RSI]);
    out->di = static_cast<uint64_t>(g[REG_RDI]);
#else
    (void)context;
#endif
}

void Chain(const struct sigaction& previous, int signal, siginfo_t* info, void* context) {
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction) {
            previous.sa_sigaction(signal, info, context);
            return;
        }
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
        return;
    }
    // Default action: returning re-runs the faulting instruction, which then
    // ends the process as if we had never been here.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
}

void OnFault(int signal, siginfo_t* info, void* context) {
    CrashLanding* landing = armedLanding;
    if (!landing) {
        Chain(signal == SIGSEGV ? previousSegv : previousBus, signal, info, context);
        return;
    }
    ReadRegisters(context, &landing->registers);
    siglongjmp(landing->jump, 1);
}

void Install() {
    if (installed) return;
    struct sigaction action = {};
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, &previousSegv);
    sigaction(SIGBUS, &action, &previousBus);
    installed = true;
}

}  // namespace

void ArmCrashGuard(CrashLanding* landing) {
    Install();
    if (!altStack) {
        altStack = std::malloc(AltStackSize);
        if (altStack) {
            stack_t stack = {};
            stack.ss_sp = altStack;
            stack.ss_size = AltStackSize;
            sigaltstack(&stack, nullptr);
        }
    }
    armedLanding = landing;
}

void DisarmCrashGuard() {
    armedLanding = nullptr;
    if (altStack) {
        stack_t off = {};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        std::free(altStack);
        altStack = nullptr;
    }
}

void FormatCrashReport(const CrashRegisters& r, char* out, unsigned size) {
    // The E-labels name the low halves of the 64-bit registers; the values
    // are shown whole.
    std::snprintf(out, size,
                  "[ Quorvel violated your windows ]\n\n"
                  "Exception Handler returned Access Violation at 0x%.8llx\n\n"
                  "EAX: 0x%.8llx\nEBX: 0x%.8llx\nECX: 0x%.8llx\nEDX: 0x%.8llx\nESI: 0x%.8llx\nEDI: 0x%.8llx\n\n"
                  "If you are stuck with this problem, please write to us at veve3-crash@rozov-demo.org",
                  static_cast<unsigned long long>(r.faultAddress), static_cast<unsigned long long>(r.ax),
                  static_cast<unsigned long long>(r.bx), static_cast<unsigned long long>(r.cx),
                  static_cast<unsigned long long>(r.dx), static_cast<unsigned long long>(r.si),
                  static_cast<unsigned long long>(r.di));
}

namespace {
// Reserved before any crash: the report is written here, never on the heap.
char reportText[4096];
char logLine[4096 + 64];

}  // namespace

void ReportCrash(const CrashRegisters& registers) {
    // The crash may have come inside the allocator or with a lock held that
    // the caller would need: nothing from here to the box request allocates
    // or locks (no stdio on the log file, whose lock the crash may hold).
    NoteCrashBoxUp();
    FormatCrashReport(registers, reportText, sizeof reportText);
    if ((debugSystem.channels & DebugSystem::FileChannel) && debugSystem.file) {
        const int length = std::snprintf(logLine, sizeof logLine, "[ %.2i ] - Houston, we have a problem\n\n%s\n", 5,
                                         reportText);
        if (length > 0)
            platform::WriteFully(fileno_unlocked(debugSystem.file), logLine,
                                 std::min(static_cast<size_t>(length), sizeof logLine - 1));
    }
    platform::MessageBoxFromCrash("VEVE3 Engine", reportText, platform::BoxIcon::Information);
    NoteCrashAnswered();
}

bool CrashTeardownOverdue() {
    return CrashAnsweredLongerAgoThan(kCrashTeardownPatienceMs);
}
