// A capture that does not end well leaves no unfinished output: a crash in
// the program, a kill, and a second Ctrl-C during the output's final flush
// each remove it before the process ends, and say so in one line
// (capture_ending_main.cpp is the program).

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "child_process.h"
#include "sanitizer.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kNoDisplay = {"DISPLAY", "WAYLAND_DISPLAY"};

// Until `path` exists or the child has ended (at most a minute).
bool WaitForFile(ChildProcess& child, const fs::path& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(path)) {
        if (!child.Running() || std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}


// How a process ends by `signal` after our handler: by the signal itself, or
// through AddressSanitizer's report where it handles the signal (exit code 1).
bool EndedBy(int exitCode, int signal) {
    const bool reportedBySanitizer = kAddressSanitizer && (signal == SIGSEGV || signal == SIGFPE);
    return exitCode == (reportedBySanitizer ? 1 : 128 + signal);
}

TEST(CaptureEnding, CrashesAndKillsRemoveTheUnfinishedOutput) {
    const struct {
        const char* ending;   // CAPTURE_ENDING
        int sent;             // a signal the test sends once frames are drawn
        const char* output;   // the capture's OUT
        const char* present;  // on disk before the end
        const char* gone;     // not on disk after it
        int signal;           // the process ends by
        const char* says;
    } cases[] = {
        {"segv", 0, "crash.mp4", "crash.mp4.part", "crash.mp4", SIGSEGV, "crashed with SIGSEGV"},
        {"abort", 0, "frames/", "frames/frame_000002.png", "frames", SIGABRT, "crashed with SIGABRT"},
        {"fpe", 0, "crash.mkv", "crash.mkv.part", "crash.mkv", SIGFPE, "crashed with SIGFPE"},
        {"", SIGTERM, "killed.mp4", "killed.mp4.part", "killed.mp4", SIGTERM, "ended by SIGTERM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        TempDir dir;
        ChildProcess child(CAPTURE_ENDING_EXE, {c.output, "--size", "160x120", "--quiet"}, dir.path(),
                           {{"CAPTURE_ENDING", c.ending}, {"CAPTURE_PRESENT", c.present}}, kNoDisplay);
        if (c.sent != 0) {
            ASSERT_TRUE(WaitForFile(child, dir.path() / "drawing")) << child.Output();
            ASSERT_TRUE(child.Send(c.sent));
        }
        int exitCode = -1;
        ASSERT_TRUE(child.WaitForExit(60000, &exitCode)) << child.Output();
        const std::string output = child.Output();
        EXPECT_NE(output.find("present before the end: yes"), std::string::npos) << output;
        EXPECT_TRUE(EndedBy(exitCode, c.signal)) << "exit code " << exitCode << "\n" << output;
        EXPECT_NE(output.find(std::string("capture_ending: ") + c.says + "; the unfinished output was removed\n"),
                  std::string::npos)
            << output;
        EXPECT_FALSE(fs::exists(dir.path() / c.gone));
        EXPECT_FALSE(fs::exists(dir.path() / (std::string(c.gone) + ".part")));
        EXPECT_FALSE(fs::exists(dir.path() / c.present));
    }
}

TEST(CaptureEnding, AProgramEndingBeforeTheLastStillAskedForIsAFailureAndLeavesNothing) {
    TempDir dir;
    ChildProcess child(CAPTURE_ENDING_EXE, {"stills/", "--size", "160x120", "--frames", "1,10", "--quiet"},
                       dir.path(), {{"CAPTURE_ENDING", "end"}}, kNoDisplay);
    int exitCode = -1;
    ASSERT_TRUE(child.WaitForExit(60000, &exitCode)) << child.Output();
    EXPECT_EQ(exitCode, 1) << child.Output();
    EXPECT_NE(child.Output().find("capture_ending: the program ended after frame 2, before frame 10\n"),
              std::string::npos)
        << child.Output();
    EXPECT_FALSE(fs::exists(dir.path() / "stills"));
}

TEST(CaptureEnding, ASecondCtrlCDuringTheFinalFlushRemovesTheOutputAndEndsAtOnce) {
    TempDir dir;
    ChildProcess child(CAPTURE_ENDING_EXE, {"cut.mp4", "--size", "160x120", "--quiet"}, dir.path(), {}, kNoDisplay);
    ASSERT_TRUE(WaitForFile(child, dir.path() / "drawing")) << child.Output();
    ASSERT_TRUE(child.Interrupt());
    // The program's flush waits in the muxer's trailer for a minute.
    ASSERT_TRUE(WaitForFile(child, dir.path() / "flushing")) << child.Output();
    EXPECT_TRUE(fs::exists(dir.path() / "cut.mp4.part"));
    ASSERT_TRUE(child.Interrupt());
    int exitCode = -1;
    ASSERT_TRUE(child.WaitForExit(30000, &exitCode)) << "the second Ctrl-C did not end it\n" << child.Output();
    EXPECT_EQ(exitCode, 130) << child.Output();
    EXPECT_NE(child.Output().find("capture_ending: interrupted again, stopped at once; the unfinished output was "
                                  "removed\n"),
              std::string::npos)
        << child.Output();
    EXPECT_FALSE(fs::exists(dir.path() / "cut.mp4.part"));
    EXPECT_FALSE(fs::exists(dir.path() / "cut.mp4"));
}

}  // namespace
