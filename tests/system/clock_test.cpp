/*
 * Moves System's frame clock by hand and checks how milliseconds become frames and how the frame
 * counter is published. The fixture zeroes the shared fakeNow, installs FakeClock as the platform
 * clock and sets a rate of 30; TearDown takes the clock out again. A test sets fakeNow, calls
 * SetTime to fix the moment counting starts from, moves fakeNow on and calls Tick, then reads the
 * results. The last test needs no clock and checks the default settings.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "system/platform/platform.h"
#include "system/system.h"

namespace {

uint32_t fakeNow = 0;
uint32_t FakeClock() { return fakeNow; }

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakeNow = 0;
        platform::SetClock(FakeClock);
        system.SetFrameRate(30);
    }
    void TearDown() override { platform::SetClock(nullptr); }

    System system;
};

TEST_F(ClockTest, RateThirtyGivesWholeMillisecondFrames) {
    // 1000 / 30 is 33.3, kept as 33, so the cases below divide by 33 while frameRate itself stays
    // 30.
    EXPECT_EQ(system.msPerFrame, 33u);
    EXPECT_FLOAT_EQ(system.frameRate, 30.0f);
}

struct TickCase {
    uint32_t start;
    uint32_t elapsed;
    float expectedTime;
};

class ClockAdvance : public ClockTest, public ::testing::WithParamInterface<TickCase> {};

TEST_P(ClockAdvance, OneTickAddsElapsedOverFrameLength) {
    const TickCase& c = GetParam();
    fakeNow = c.start;
    system.SetTime(0.0f);
    // The sum may wrap: 0xFFFFFFF0 + 66 gives 50, and only an unsigned difference brings back the
    // 66 ms, which is 2 frames.
    fakeNow = c.start + c.elapsed;
    system.Tick();
    EXPECT_FLOAT_EQ(system.GetTime(), c.expectedTime);
    EXPECT_FLOAT_EQ(system.frameDelta, c.expectedTime);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClockAdvance,
                         ::testing::Values(TickCase{0, 330, 10.0f},          // 330 ms is exactly 10 frames
                                           TickCase{5000, 100, 100.0f / 33}, // a slow frame: 3.03
                                           TickCase{5000, 33, 1.0f},
                                           TickCase{5000, 0, 0.0f},
                                           // the process clock wraps at 2^32
                                           TickCase{0xFFFFFFF0u, 66u, 2.0f}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, hence
                             // From5000Plus100ms.
                             return "From" + std::to_string(info.param.start) + "Plus" +
                                    std::to_string(info.param.elapsed) + "ms";
                         });

TEST_F(ClockTest, SetTimeThenGetTimeAndOnlyTimeSinceCounts) {
    fakeNow = 1000;
    system.SetTime(0.0f);
    fakeNow = 1500;
    system.Tick();
    EXPECT_GT(system.GetTime(), 0.0f);

    fakeNow = 9000;  // a long pause, then a new phase starts
    system.SetTime(0.0f);
    EXPECT_EQ(system.GetTime(), 0.0f);
    // Only the 66 ms since SetTime may count; measured from the Tick at 1500 it would be 7566 ms,
    // about 229 frames.
    fakeNow = 9066;
    system.Tick();
    EXPECT_FLOAT_EQ(system.GetTime(), 2.0f);
}

TEST_F(ClockTest, TimeAccumulatesFractions) {
    system.SetTime(0.0f);
    // Each tick adds 10/33, about 0.3 of a frame; rounding to whole frames per tick would leave
    // the time at 0.
    for (int i = 0; i < 10; ++i) {
        fakeNow += 10;
        system.Tick();
    }
    EXPECT_NEAR(system.GetTime(), 100.0f / 33.0f, 1e-5);
}

TEST_F(ClockTest, CounterRestartsOnlyAfterMoreThanOneSecond) {
    system.SetTime(0.0f);
    // Three frames inside the first second.
    for (uint32_t t : {100u, 500u, 1000u}) {
        fakeNow = t;
        system.Tick();
    }
    EXPECT_EQ(system.frameCount, 3);
    EXPECT_EQ(system.shownFps, 0) << "exactly 1000 ms must not end the period";

    fakeNow = 1001;
    // This tick closes the period with the three frames before it and is itself the first frame of
    // the next, which starts at 1001; so 2001 is again exactly 1000 ms and 2002 ends it.
    system.Tick();
    EXPECT_EQ(system.shownFps, 3);
    EXPECT_EQ(system.frameCount, 1);
    EXPECT_EQ(system.fpsTick, 1001u);

    fakeNow = 2001;
    system.Tick();
    EXPECT_EQ(system.shownFps, 3);
    EXPECT_EQ(system.frameCount, 2);
    fakeNow = 2002;
    system.Tick();
    EXPECT_EQ(system.shownFps, 2);
}

TEST(Settings, DefaultsAreTheDemosConfiguration) {
    Settings s;
    // Filled with a pattern first, so that a field SetDefaults leaves alone does not pass as a
    // zero.
    std::memset(&s, 0xAB, sizeof s);
    System::SetDefaults(s);
    EXPECT_EQ(s.width, 640u);
    EXPECT_EQ(s.height, 480u);
    EXPECT_EQ(s.colorBits, 32u);
    EXPECT_EQ(s.sampleRate, 44100u);
    EXPECT_EQ(s.fullscreen, 1);
    EXPECT_EQ(s.noSound, 0);
    EXPECT_EQ(s.letterbox, 0);
    EXPECT_EQ(s.sound16Bit + s.stereo + s.bilinear + s.mipmap, 4);
}

}  // namespace
