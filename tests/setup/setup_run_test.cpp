// roroz-setup under an X server, driven from the keyboard as a person would:
// the dialog, its accelerators, and the demo it starts (or does not start).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/demo_files.h"
#include "demo_process.h"
#include "tests/support/temp_dir.h"
#include "x11_session.h"

// After GoogleTest, whose names Xlib's macros would hit.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace {

using Environment = std::vector<std::pair<std::string, std::string>>;
using Clock = std::chrono::steady_clock;

const char* const DialogTitle = "ROZOV V3 Engine [Dialog to be fixed]";
const char* const DemoTitle = "Roroz";

// A data file with a valid header and no entries: the mount succeeds quietly.
const std::vector<uint8_t> EmptyDataFile = {'T', 'P', 'F', 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};

const Environment DummySound = {{"SDL_AUDIODRIVER", "dummy"}};

// Where a window is on the screen.
void PositionOf(unsigned long window, int* x, int* y) {
    *x = *y = -1;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    ::Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, x, y, &child);
    XCloseDisplay(display);
}

// Moves the pointer to x, y and tells whether the cursor shown there has
// any visible pixel (a hidden cursor is a blank one).
bool CursorVisibleAt(int x, int y) {
    const std::string move = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " >/dev/null 2>&1";
    if (std::system(move.c_str()) != 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the window applies it on the motion
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    bool visible = false;
    if (XFixesCursorImage* image = XFixesGetCursorImage(display)) {
        for (int i = 0; i < image->width * image->height; ++i)
            if ((image->pixels[i] >> 24) != 0) visible = true;
        XFree(image);
    }
    XCloseDisplay(display);
    return visible;
}

class SetupRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x11.ok()) << "these tests need an X server (run under xvfb-run)";
        dir.Write(demo::kDataFile, EmptyDataFile);
    }

    // The dialog, once it is up and waiting for the user.
    unsigned long WaitForDialog(DemoProcess& program) {
        unsigned long dialog = x11.WaitForWindow(DialogTitle, 10000);
        EXPECT_NE(dialog, 0u) << program.Output();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return dialog;
    }

    bool WaitUntilGone(const std::string& title, int timeoutMs) {
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!x11.FindWindows(title).empty()) {
            if (Clock::now() >= end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    // Presses keys on the dialog, then Return; the demo's window once it is up.
    unsigned long StartDemoWith(DemoProcess& program, const std::vector<std::string>& keys) {
        unsigned long dialog = WaitForDialog(program);
        if (!dialog) return 0;
        for (const std::string& key : keys) x11.PressKey(dialog, key);
        x11.PressKey(dialog, "Return");
        EXPECT_TRUE(WaitUntilGone(DialogTitle, 5000)) << "Return must close the dialog";
        unsigned long window = x11.WaitForWindow(DemoTitle, 10000);
        EXPECT_NE(window, 0u) << program.Output();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return window;
    }

    void EndWithEscape(DemoProcess& program, unsigned long window) {
        x11.PressKey(window, "Escape");
        int exitCode = -1;
        ASSERT_TRUE(program.WaitForExit(5000, &exitCode)) << "the demo did not end after Escape\n" << program.Output();
        EXPECT_EQ(exitCode, 0) << program.Output();
    }

    X11Session x11;
    TempDir dir;
};

TEST_F(SetupRun, DialogComesFirstCentredAndReturnStartsTheDemo) {
    DemoProcess program(SETUP_EXE, dir.path(), DummySound);
    unsigned long dialog = WaitForDialog(program);
    ASSERT_NE(dialog, 0u);
    EXPECT_TRUE(x11.FindWindows(DemoTitle).empty()) << "the demo waits for the dialog";

    int width = 0, height = 0, x = 0, y = 0;
    x11.Size(dialog, &width, &height);
    PositionOf(dialog, &x, &y);
    EXPECT_GT(width, 200);
    EXPECT_GT(height, 60);
    EXPECT_NEAR(x, 320 - width / 2, 1) << "centred across the 640-pixel screen";
    EXPECT_NEAR(y, 240 - height / 2, 1) << "centred down the 480-pixel screen";

    // Untouched: the defaults, full screen at 640 x 480 on this 640 x 480
    // screen, without a cursor.
    unsigned long window = StartDemoWith(program, {});
    ASSERT_NE(window, 0u);
    x11.Size(window, &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_FALSE(CursorVisibleAt(100, 100));
    EndWithEscape(program, window);
}

TEST_F(SetupRun, FullscreenAcceleratorGivesAWindowOfTheChosenSize) {
    DemoProcess program(SETUP_EXE, dir.path(), DummySound);
    // "&Resolution" takes the focus to its list, Down picks "800 x 600",
    // "&Fullscreen" unchecks full screen.
    unsigned long window = StartDemoWith(program, {"alt+r", "Down", "alt+f"});
    ASSERT_NE(window, 0u);
    int width = 0, height = 0;
    x11.Size(window, &width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_TRUE(CursorVisibleAt(100, 100)) << "a window keeps the cursor";
    EndWithEscape(program, window);
}

TEST_F(SetupRun, NoSoundStartsWithoutASoundDevice) {
    // No sound output can be opened here: only "&No Sound" lets the demo run.
    DemoProcess program(SETUP_EXE, dir.path(), {{"SDL_AUDIODRIVER", "no-such-driver"}});
    unsigned long window = StartDemoWith(program, {"alt+n"});
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(x11.FindWindows("Error").empty()) << program.Output();
    EndWithEscape(program, window);
    EXPECT_EQ(program.Output().find("Trouble with Sound"), std::string::npos) << program.Output();
}

TEST_F(SetupRun, ExitAndCloseEndWithZeroAndNoDemo) {
    const std::pair<const char*, bool> endings[] = {{"alt+x", false}, {"x", false}, {"Escape", false}, {"", true}};
    for (const auto& [key, closeBox] : endings) {
        SCOPED_TRACE(closeBox ? "close box" : key);
        DemoProcess program(SETUP_EXE, dir.path(), DummySound);
        unsigned long dialog = WaitForDialog(program);
        ASSERT_NE(dialog, 0u);
        if (closeBox)
            x11.RequestClose(dialog);
        else
            x11.PressKey(dialog, key);
        int exitCode = -1;
        ASSERT_TRUE(program.WaitForExit(5000, &exitCode)) << program.Output();
        EXPECT_EQ(exitCode, 0) << program.Output();
        EXPECT_TRUE(x11.FindWindows(DemoTitle).empty());
        EXPECT_TRUE(x11.FindWindows(DialogTitle).empty());
    }
}

// Run only on a 16-bit screen (see CMakeLists.txt): its one display mode is
// 640 x 480 at 16 bits. "&16 BPP" takes that mode; "&32 BPP" finds no such
// mode and plays borderless at the desktop's size instead, and says so.
TEST_F(SetupRun, SixteenBitScreenPlaysEitherChoiceAndSaysWhichMode) {
    const std::pair<const char*, const char*> choices[] = {
        {"alt+1", "roroz: full screen in the display's 640x480 16-bit mode\n"},
        {"alt+3", "roroz: the display offers no 640x480 32-bit mode: full screen at the desktop's 640x480"},
    };
    for (const auto& [key, said] : choices) {
        SCOPED_TRACE(key);
        DemoProcess program(SETUP_EXE, dir.path(), DummySound);
        unsigned long dialog = WaitForDialog(program);
        ASSERT_NE(dialog, 0u);
        x11.PressKey(dialog, key);
        x11.PressKey(dialog, "Return");
        unsigned long window = x11.WaitForWindow(DemoTitle, 10000);
        ASSERT_NE(window, 0u) << program.Output();
        int width = 0, height = 0;
        x11.Size(window, &width, &height);
        EXPECT_EQ(width, 640);
        EXPECT_EQ(height, 480);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EndWithEscape(program, window);
        EXPECT_NE(program.Output().find(said), std::string::npos) << program.Output();
    }
}

}  // namespace
