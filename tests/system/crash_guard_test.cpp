#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "system/crash_guard.h"
#include "system/crash_watchdog.h"
#include "tests/support/message_box_recorder.h"

namespace {

// Volatile so the compiler cannot prove the access bad and drop it.
int* volatile badPointer = reinterpret_cast<int*>(16);

TEST(CrashGuard, AccessViolationLandsWithRegisters) {
    static CrashLanding landing;
    static volatile int landings;
    landings = 0;
    ArmCrashGuard(&landing);
    if (sigsetjmp(landing.jump, 1) != 0) {
        landings = landings + 1;
    } else {
        *badPointer = 1;
    }
    DisarmCrashGuard();
    EXPECT_EQ(landings, 1);
#if defined(__x86_64__)
    EXPECT_NE(landing.registers.faultAddress, 0u) << "the faulting instruction's address";
#endif
}

TEST(CrashGuard, GuardIsPerThreadAndReusable) {
    // A thread that arms, crashes, lands; then does it again.
    int landed = 0;
    std::thread worker([&] {
        for (int round = 0; round < 2; ++round) {
            static thread_local CrashLanding landing;
            ArmCrashGuard(&landing);
            if (sigsetjmp(landing.jump, 1) != 0) {
                ++landed;
            } else {
                *badPointer = round;
            }
            DisarmCrashGuard();
        }
    });
    worker.join();
    EXPECT_EQ(landed, 2);
}

using CrashGuardDeathTest = ::testing::Test;

TEST_F(CrashGuardDeathTest, UnguardedThreadStillDies) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            static CrashLanding landing;
            ArmCrashGuard(&landing);
            DisarmCrashGuard();
            *badPointer = 2;
        },
        "");
}

TEST_F(CrashGuardDeathTest, OtherSignalsAreNotCaught) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static CrashLanding landing;
            ArmCrashGuard(&landing);
            if (sigsetjmp(landing.jump, 1) != 0) std::_Exit(0);  // caught: wrong
            raise(SIGABRT);
        },
        ::testing::KilledBySignal(SIGABRT), "");
}

// After an answered crash box, a process whose every other thread is stuck on
// a lock still ends, with exit code 0 and a line saying why.
TEST_F(CrashGuardDeathTest, WatchdogEndsARunStuckAfterTheCrashBox) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ASSERT_TRUE(StartCrashWatchdog());
            MessageBoxRecorder boxes;
            ReportCrash(CrashRegisters{});
            // Stuck, as on the lock the crash left held; a run the watchdog
            // misses ends after 10 s with code 3.
            static std::timed_mutex held;
            held.lock();
            (void)held.try_lock_for(std::chrono::seconds(10));
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), "the run did not end after the crash");
}

// A second crash's box may wait longer than the watchdog's patience: the time
// counts from its answer, not from the first box's.
TEST_F(CrashGuardDeathTest, WatchdogWaitsWhileASecondBoxIsUp) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ASSERT_TRUE(StartCrashWatchdog());
            platform::SetMessageBoxHook([](platform::Window*, const char*, const char*, platform::BoxIcon) {});
            ReportCrash(CrashRegisters{});
            platform::SetMessageBoxHook([](platform::Window*, const char*, const char*, platform::BoxIcon) {
                std::this_thread::sleep_for(std::chrono::milliseconds(kCrashWatchdogPatienceMs + 1000));
            });
            ReportCrash(CrashRegisters{});
            std::_Exit(7);  // the second box was answered before the watchdog fired
        },
        ::testing::ExitedWithCode(7), "");
}

TEST(CrashReport, FormatHoldsAddressAndSixRegisters) {
    CrashRegisters r{0x401a2bULL, 1, 0x22, 0x333, 0xdeadbeefULL, 0x7ffd00001234ULL, 0};
    char text[4096];
    FormatCrashReport(r, text, sizeof text);
    const std::string report = text;
    EXPECT_EQ(report.rfind("[ Quorvel violated your windows ]\n\n"
                           "Exception Handler returned Access Violation at 0x00401a2b\n\n"
                           "EAX: 0x00000001\nEBX: 0x00000022\nECX: 0x00000333\nEDX: 0xdeadbeef\n"
                           "ESI: 0x7ffd00001234\nEDI: 0x00000000\n\n",
                           0),
              0u)
        << report;
    EXPECT_NE(report.find("write to us at"), std::string::npos);
}

TEST(CrashReport, ShownOnceAsInformationWithoutOwner) {
    MessageBoxRecorder boxes;
    ReportCrash(CrashRegisters{});
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, "VEVE3 Engine");
    EXPECT_EQ(boxes.boxes()[0].icon, platform::BoxIcon::Information);
    EXPECT_FALSE(boxes.boxes()[0].owned);
    EXPECT_EQ(boxes.boxes()[0].text.rfind("[ Quorvel violated your windows ]", 0), 0u);
}

}  // namespace
