// A System plays on the render thread as the System it is: the thread gets
// the System from System::Run, whatever other Systems the program holds or
// makes meanwhile. Each test starts the engine once, so ctest runs each in
// its own process, under xvfb-run.

#include <gtest/gtest.h>

#include <cstring>

#include "system/entry_routine.h"
#include "system/platform/platform.h"
#include "system/system.h"

namespace {

// Static storage, as in every program on the engine: the window is not
// destroyed on the normal path and goes with the process. `played` is the
// one each test runs; the other is made first, as a program's other
// objects may be.
System madeBefore;
System played;

// What the routines saw, on the render thread.
struct Seen {
    RunFlagsWord* flags = nullptr;
    bool contextCurrent = false;
    bool systemHasContext = false;
    int frames = 0;
    bool mainDone = false;
    bool cleanupAfterMain = false;
    bool contextGoneAtCleanup = false;
};
Seen seen;

int Main(RunFlagsWord* flags) {
    seen.flags = flags;
    seen.contextCurrent = platform::HasCurrentGLContext();
    seen.systemHasContext = played.glContext != nullptr;
    for (int i = 0; i < 3 && flags->load() == 0; ++i) {
        played.Clear();
        played.Swap();
        ++seen.frames;
    }
    seen.mainDone = true;
    return 0;
}

void Cleanup() {
    seen.cleanupAfterMain = seen.mainDone;
    seen.contextGoneAtCleanup = played.glContext == nullptr;
}

Settings WindowSettings() {
    Settings settings;
    System::SetDefaults(settings);
    settings.fullscreen = 0;
    settings.noSound = 1;
    return settings;
}

void ExpectPlayed() {
    EXPECT_EQ(seen.flags, &RunFlags);
    EXPECT_TRUE(seen.contextCurrent);
    EXPECT_TRUE(seen.systemHasContext);
    EXPECT_EQ(seen.frames, 3);
    EXPECT_TRUE(seen.cleanupAfterMain);
    EXPECT_TRUE(seen.contextGoneAtCleanup);
    EXPECT_EQ(RunFlags.load(), uint32_t{RenderDone | CloseRequested});
    EXPECT_FALSE(played.startFailed);
    EXPECT_EQ(madeBefore.glContext, nullptr);
}

TEST(SystemRun, PlaysOnItsOwnSystemWhenOthersAreMadeAroundIt) {
    seen = Seen{};
    Settings settings = WindowSettings();
    ASSERT_EQ(played.Init("system run test", &settings), 0) << "no window (run under xvfb-run)";
    System after;  // made between Init and Run; it has no window
    played.SetFrameRate(30);
    EXPECT_EQ(played.Run(Main, Cleanup), 0);
    played.Done();
    ExpectPlayed();
    EXPECT_EQ(after.glContext, nullptr);
}

TEST(SystemRun, EntryRoutineRunsTheSystemItIsGivenUnderItsName) {
    seen = Seen{};
    Settings settings = WindowSettings();
    EXPECT_EQ(EntryRoutine(played, settings, "entry routine test", Main, Cleanup), 0);
    ExpectPlayed();
    EXPECT_STREQ(played.className, "entry routine test");
    EXPECT_EQ(played.msPerFrame, 33u);
}

}  // namespace
