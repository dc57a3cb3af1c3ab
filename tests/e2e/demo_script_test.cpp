// The whole demo with the fast content (short orders at a high tempo),
// observed through the traced build, which writes one line per step.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/demo_files.h"
#include "demo_process.h"
#include "demo_steps.h"
#include "tests/support/temp_dir.h"
#include "x11_session.h"

namespace {

using Clock = std::chrono::steady_clock;
const std::vector<std::pair<std::string, std::string>> DummySound = {{"SDL_AUDIODRIVER", "dummy"}};

bool WaitForTrace(DemoProcess& demo, const std::string& step, int timeoutMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end) {
        for (const std::string& line : TraceLines(demo.Output()))
            if (line == step) return true;
        if (!demo.Running()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

class DemoScript : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x11.ok()) << "these tests need an X server (run under xvfb-run)";
        ASSERT_TRUE(std::filesystem::exists(FAST_DATA)) << FAST_DATA;
        std::filesystem::copy_file(FAST_DATA, dir.path() / demo::kDataFile);
    }
    X11Session x11;
    TempDir dir;
};

TEST_F(DemoScript, PlaysEveryPhaseInOrderAndEndsByItself) {
    DemoProcess demo(TRACED_EXE, dir.path(), DummySound);
    int exitCode = -1;
    ASSERT_TRUE(demo.WaitForExit(240000, &exitCode)) << "the demo did not end by itself\n" << demo.Output();
    EXPECT_EQ(exitCode, 0) << demo.Output();
    EXPECT_EQ(TraceLines(demo.Output()), DemoSteps()) << demo.Output();
}

TEST_F(DemoScript, EscapeInTheCubeSceneSkipsTheRestButNotTheMusicSteps) {
    DemoProcess demo(TRACED_EXE, dir.path(), DummySound);
    ASSERT_TRUE(WaitForTrace(demo, "cube scene until order 6", 120000)) << demo.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const unsigned long window = x11.WaitForWindow("Roroz", 2000);
    ASSERT_NE(window, 0u);
    x11.PressKey(window, "Escape");
    const auto pressed = Clock::now();
    int exitCode = -1;
    ASSERT_TRUE(demo.WaitForExit(5000, &exitCode)) << demo.Output();
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - pressed).count(), 2000);
    EXPECT_EQ(exitCode, 0);
    const std::vector<std::string> lines = TraceLines(demo.Output());
    int restarts = 0;
    for (const std::string& line : lines) restarts += line == "music restarted at order 11";
    EXPECT_EQ(restarts, 3) << "the music steps between the loops still run";
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "end");
}

TEST_F(DemoScript, WithoutMusicTheTitleStaysUntilQuit) {
    // The same data without the module: the order never moves from 0.
    std::filesystem::remove(dir.path() / demo::kDataFile);
    const std::string tpf = TPF_TOOL;
    const auto unpacked = dir.path() / "unpacked";
    std::filesystem::create_directory(unpacked);
    ASSERT_EQ(std::system((tpf + " extract " + FAST_DATA + " " + unpacked.string() + " >/dev/null").c_str()), 0);
    std::filesystem::remove(unpacked / demo::kMusicFile);
    std::string pack = tpf + " pack " + (dir.path() / demo::kDataFile).string();
    for (const auto& entry : std::filesystem::directory_iterator(unpacked)) pack += " " + entry.path().string();
    ASSERT_EQ(std::system((pack + " >/dev/null").c_str()), 0);

    DemoProcess demo(TRACED_EXE, dir.path(), DummySound);
    ASSERT_TRUE(WaitForTrace(demo, "title", 60000)) << demo.Output();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_TRUE(demo.Running());
    EXPECT_EQ(TraceLines(demo.Output()).back(), "title");
    const unsigned long window = x11.WaitForWindow("Roroz", 2000);
    x11.PressKey(window, "Escape");
    int exitCode = -1;
    ASSERT_TRUE(demo.WaitForExit(5000, &exitCode));
    EXPECT_EQ(exitCode, 0);
}

}  // namespace
