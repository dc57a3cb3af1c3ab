// lwview playing a scene in a window, under a virtual X server: it opens its
// window, keeps drawing past the scene's last frame, and ends when the user
// presses Escape or closes the window.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "sound_fixtures.h"
#include "temp_dir.h"
#include "test_editor.h"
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
    // Titled "lwview: cube.lws frame N" once it plays.
    const unsigned long window = x11.WaitForWindowStartingWith("lwview", 30000);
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
    EXPECT_EQ(x11.WaitForWindowStartingWith("lwview", 0), 0u);
}

// --watch and the keys: the author pauses, seeks, edits the scene file, and
// the viewer shows the new scene at the same frame within a second; a file
// the reader refuses leaves the last good scene on screen.
TEST(LwviewWatch, SeeksByKeysAndReloadsChangedFiles) {
    TempDir temp;
    const auto source = temp.path() / "source";
    std::filesystem::create_directories(source);
    temp.Write("source/cube.lwo", RedCube());
    temp.Write("source/cube.lws", CubeScene(600));  // 20 seconds
    X11Session x11;
    ASSERT_TRUE(x11.ok());
    ToolProcess viewer(LWVIEW_EXE, {"cube.lws", "--dir", source.string(), "--size", "320x240", "--watch"},
                       temp.path());
    const unsigned long window = x11.WaitForWindowStartingWith("lwview: cube.lws frame ", 30000);
    int exitCode = -1;
    ASSERT_NE(window, 0u) << "no window; ended: " << viewer.WaitForExit(0, &exitCode) << "\n" << viewer.Output();

    // Playing: the title counts frames. Space pauses it, the seek keys move
    // by 30 frames (a second) and 300, Home goes to the first frame.
    // Space, then the title once it says paused (the last one seen after 5 s).
    const auto pause = [&] {
        x11.PressKey(window, "space");
        std::string seen;
        for (int i = 0; i < 250 && seen.find("(paused)") == std::string::npos; ++i) {
            seen = x11.Title(window);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return seen;
    };
    std::string title = pause();
    ASSERT_NE(title.find("(paused)"), std::string::npos) << title;
    // Seeks in quick succession, each retitling: the title ends on the last.
    for (const char* key : {"Home", "Right", "Right", "Right"}) x11.PressKey(window, key);
    EXPECT_EQ(x11.WaitForTitle(window, "lwview: cube.lws frame 90 (paused)", 5000),
              "lwview: cube.lws frame 90 (paused)");
    const struct {
        const char* key;
        const char* title;
    } steps[] = {
        {"Home", "lwview: cube.lws frame 0 (paused)"},
        {"Right", "lwview: cube.lws frame 30 (paused)"},
        {"Next", "lwview: cube.lws frame 330 (paused)"},
        {"Left", "lwview: cube.lws frame 300 (paused)"},
        {"Prior", "lwview: cube.lws frame 0 (paused)"},
        {"Next", "lwview: cube.lws frame 300 (paused)"},
        {"Next", "lwview: cube.lws frame 600 (paused)"},  // no further than the last frame
        {"Left", "lwview: cube.lws frame 570 (paused)"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key);
        x11.PressKey(window, step.key);
        EXPECT_EQ(x11.WaitForTitle(window, step.title, 5000), step.title);
    }
    // Space again plays on from there.
    x11.PressKey(window, "space");
    title = x11.WaitForTitle(window, "lwview: cube.lws frame 580", 5000);
    EXPECT_EQ(title.find("(paused)"), std::string::npos) << title;
    pause();
    x11.PressKey(window, "Left");
    const std::string pausedTitle = x11.WaitForTitle(window, "", 300);
    ASSERT_NE(pausedTitle.find("(paused)"), std::string::npos) << pausedTitle;

    // A second object in the scene file: the viewer reads it within a
    // second, at the same frame.
    const std::string changed = [] {
        std::string text = CubeScene(600);
        const std::string load = "LoadObjectLayer 1 cube.lwo";
        const size_t at = text.find(load);
        return at == std::string::npos ? text : text.substr(0, at) + load + "\r\n" + text.substr(at);
    }();
    ASSERT_NE(changed, CubeScene(600));
    const size_t before = viewer.Output().size();
    temp.Write("source/cube.lws", changed);
    const auto written = std::chrono::steady_clock::now();
    bool reloaded = false;
    while (!reloaded && std::chrono::steady_clock::now() - written < std::chrono::milliseconds(1000)) {
        reloaded = viewer.Output().find("cube.lws: reader result true; 2 objects", before) != std::string::npos;
        if (!reloaded) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(reloaded) << "not read again within a second:\n" << viewer.Output();
    EXPECT_EQ(x11.WaitForTitle(window, pausedTitle, 1000), pausedTitle);

    // A file the reader refuses: its message, and the scene stays.
    const size_t beforeBroken = viewer.Output().size();
    temp.Write("source/cube.lws", std::string("not a scene\r\n"));
    bool refused = false;
    for (int i = 0; i < 100 && !refused; ++i) {
        refused = viewer.Output().find("the last good scene stays on screen", beforeBroken) != std::string::npos;
        if (!refused) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(refused) << viewer.Output();
    EXPECT_NE(viewer.Output().find("cube.lws: reader result false", beforeBroken), std::string::npos) << viewer.Output();
    EXPECT_FALSE(viewer.WaitForExit(300, &exitCode)) << viewer.Output();
    EXPECT_EQ(x11.Title(window), pausedTitle);

    x11.PressKey(window, "Escape");
    ASSERT_TRUE(viewer.WaitForExit(30000, &exitCode));
    EXPECT_EQ(exitCode, 0) << viewer.Output();
}

// With its music and a Rocket editor: the editor's cursor seeks music and
// scene together, Space in it pauses both, and a "time" track keyed in it
// gives the frame shown.
TEST(LwviewSync, TheEditorSeeksPausesAndKeysTheScenesFrame) {
    TempDir temp;
    const auto source = temp.path() / "source";
    std::filesystem::create_directories(source);
    temp.Write("source/cube.lwo", RedCube());
    temp.Write("source/cube.lws", CubeScene(600));
    // 120 ms rows (speed 6, tempo 125), 16 orders of 64 rows.
    temp.Write("source/song.mod", soundtest::WriteTestModule(soundtest::TestModule{}));
    testeditor::TestEditor editor;
    X11Session x11;
    ASSERT_TRUE(x11.ok());
    ToolProcess viewer(LWVIEW_EXE,
                       {"cube.lws", "--dir", source.string(), "--size", "320x240", "--music", "song.mod", "--sync",
                        "127.0.0.1:" + std::to_string(editor.Port())},
                       temp.path());
    const unsigned long window = x11.WaitForWindowStartingWith("lwview: cube.lws frame ", 30000);
    int exitCode = -1;
    ASSERT_NE(window, 0u) << "no window; ended: " << viewer.WaitForExit(0, &exitCode) << "\n" << viewer.Output();
    ASSERT_TRUE(editor.WaitConnected()) << viewer.Output();
    ASSERT_TRUE(editor.WaitTracks(1));
    EXPECT_EQ(editor.TracksAsked(), (std::vector<std::string>{"time"}));

    editor.SendPause(true);
    editor.SendSetRow(100);
    // Row 100 starts 12 s into the song: engine frame 363 (33 ms frames).
    const std::string seeked = "lwview: cube.lws frame 363 row 100 (paused) [editor]";
    EXPECT_EQ(x11.WaitForTitle(window, seeked, 10000), seeked) << viewer.Output();
    editor.SendSetKey(0, 0, 42.0f);
    const std::string keyed = "lwview: cube.lws frame 42 row 100 (paused) [editor]";
    EXPECT_EQ(x11.WaitForTitle(window, keyed, 10000), keyed);
    // Playing again: the rows go on, and the program tells them. Rows it
    // told while playing before the pause are read first: the editor reads
    // only when asked.
    editor.Pump();
    const size_t told = editor.RowsReceived().size();
    editor.SendPause(false);
    ASSERT_TRUE(editor.WaitRows(told + 1)) << viewer.Output();
    EXPECT_GE(editor.RowsReceived().back(), 100u);
    // The editor closed: the program plays on with the keys it has.
    editor.DropClient();
    std::string title;
    for (int i = 0; i < 250 && (title.empty() || title.find("[editor]") != std::string::npos); ++i) {
        title = x11.Title(window);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(title.rfind("lwview: cube.lws frame 42 row ", 0), 0u) << title;
    EXPECT_EQ(title.find("[editor]"), std::string::npos) << title;

    x11.PressKey(window, "Escape");
    ASSERT_TRUE(viewer.WaitForExit(30000, &exitCode));
    EXPECT_EQ(exitCode, 0) << viewer.Output();
}

}  // namespace
