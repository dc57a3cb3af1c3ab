// lwview playing a scene in a window, under a virtual X server: it opens its
// window, keeps drawing past the scene's last frame, and ends when the user
// presses Escape or closes the window.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "temp_dir.h"
#include "tool_process.h"
#include "viewer_scene.h"
#include "x11_session.h"

namespace {

enum class Ending { Escape, Close };

void PrintTo(Ending ending, std::ostream* out) { *out << (ending == Ending::Escape ? "Escape" : "CloseButton"); }

class LwviewWindow : public ::testing::TestWithParam<Ending> {
protected:
    void SetUp() override {
        std::filesystem::create_directories(temp.path() / "source");
        temp.Write("source/cube.lwo", RedCube());
        // Ten frames: the window runs through the scene's end several times.
        temp.Write("source/cube.lws", CubeScene(10));
    }
    TempDir temp;
};

TEST_P(LwviewWindow, PlaysUntilTheUserEndsIt) {
    X11Session x11;
    ASSERT_TRUE(x11.ok()) << "no X display";
    ToolProcess viewer(LWVIEW_EXE, {"cube.lws", "--dir", (temp.path() / "source").string(), "--size", "320x240"},
                       temp.path());
    const unsigned long window = x11.WaitForWindow("lwview", 30000);
    int exitCode = -1;
    ASSERT_NE(window, 0u) << "no window; ended: " << viewer.WaitForExit(0, &exitCode) << "\n" << viewer.Output();
    int width = 0, height = 0;
    x11.Size(window, &width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);

    // Still running well after the scene's ten frames (a third of a second).
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_FALSE(viewer.WaitForExit(0, &exitCode)) << viewer.Output();

    if (GetParam() == Ending::Escape)
        x11.PressKey(window, "Escape");
    else
        x11.RequestClose(window);
    ASSERT_TRUE(viewer.WaitForExit(30000, &exitCode)) << "still running after the user ended it";
    EXPECT_EQ(exitCode, 0) << viewer.Output();
    EXPECT_NE(viewer.Output().find("cube.lws: reader result true"), std::string::npos) << viewer.Output();
}

INSTANTIATE_TEST_SUITE_P(Endings, LwviewWindow, ::testing::Values(Ending::Escape, Ending::Close),
                         [](const ::testing::TestParamInfo<Ending>& info) {
                             return std::string(info.param == Ending::Escape ? "Escape" : "CloseButton");
                         });

TEST(LwviewWindowRefusal, AMissingSceneEndsTheRunBeforeAnyWindow) {
    TempDir temp;
    X11Session x11;
    ASSERT_TRUE(x11.ok());
    const ToolResult run = RunTool(LWVIEW_EXE, {"gone.lws", "--dir", temp.path().string()}, temp.path(), 30000);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("gone.lws: no such file"), std::string::npos) << run.output;
    EXPECT_TRUE(x11.FindWindows("lwview").empty());
}

}  // namespace
