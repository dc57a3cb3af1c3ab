// The demo's phase loops on a host that records what each frame does. The
// clock is the engine's own frame clock on a fake millisecond counter: every
// presented frame takes 33 ms, one engine frame. The music position is a
// function of the number of frames presented so far.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/demo_phases.h"
#include "app/picture_names.h"
#include "scene/scene.h"
#include "system/platform/platform.h"
#include "system/system.h"

namespace {

uint32_t fakeNow = 0;
uint32_t FakeMilliseconds() { return fakeNow; }

uint32_t Position(uint32_t order, uint32_t row = 1) { return order | row << 16; }

// The flicker pairs' pictures by the GL names the demo binds them under.
constexpr uint32_t FlickerA1 = demo::PictureName(demo::kFlickerAFirst);
constexpr uint32_t FlickerA2 = demo::PictureName(demo::kFlickerASecond);
constexpr uint32_t FlickerB1 = demo::PictureName(demo::kFlickerBFirst);
constexpr uint32_t FlickerB2 = demo::PictureName(demo::kFlickerBSecond);

// A loop that never ends would hang the test: after this many frames the
// host asks to quit and the test fails on the frame count.
constexpr int RunawayFrames = 5000;

class RecordingHost final : public PhaseHost {
public:
    RecordingHost() {
        system.SetFrameRate(30);
        system.SetTime(57);  // every loop must start its own clock at 0
    }

    bool Quit() override { return swaps >= RunawayFrames || (quitAfterSwaps >= 0 && swaps >= quitAfterSwaps); }
    uint32_t MusicPosition() override { return music(swaps); }
    float Time() override { return system.GetTime(); }
    void SetTime(float time) override { system.SetTime(time); }

    void ClearToBlack() override { events.push_back("clear"); }
    void Swap() override {
        events.push_back("swap");
        ++swaps;
        fakeNow += 33;
        system.Swap();  // no window: only the clock moves
    }
    void DrawPicture() override { events.push_back("picture"); }
    void StartFlickerFrame() override { events.push_back("start"); }
    void BindPicture(uint32_t glName) override {
        events.push_back("bind " + std::to_string(glName));
        binds.push_back({glName, swaps});
    }
    void DrawFlickerFrame(bool flash) override {
        events.push_back(flash ? "flash" : "flicker");
        flashes.push_back(flash);
    }
    void RenderScene(Scene& scene, float time) override {
        EXPECT_EQ(&scene, expectedScene);
        events.push_back("render");
        renders.push_back(time);
    }

    System system;
    std::function<uint32_t(int swaps)> music = [](int) { return Position(0); };
    int quitAfterSwaps = -1;
    Scene* expectedScene = nullptr;

    int swaps = 0;
    std::vector<std::string> events;
    struct Bind {
        uint32_t glName;
        int afterSwaps;
        bool operator==(const Bind&) const = default;
    };
    std::vector<Bind> binds;
    std::vector<bool> flashes;
    std::vector<float> renders;
};

std::ostream& operator<<(std::ostream& out, const RecordingHost::Bind& b) {
    return out << "{" << b.glName << " after " << b.afterSwaps << "}";
}

class DemoPhases : public ::testing::Test {
protected:
    void SetUp() override {
        fakeNow = 1000;
        platform::SetClock(FakeMilliseconds);
    }
    void TearDown() override { platform::SetClock(nullptr); }
    Scene scene;
};

std::vector<std::string> Repeat(const std::vector<std::string>& frame, int times) {
    std::vector<std::string> all;
    for (int i = 0; i < times; ++i) all.insert(all.end(), frame.begin(), frame.end());
    return all;
}

// ------------------------------------------------------------------ title ---

struct TitleCase {
    const char* name;
    std::function<uint32_t(int)> music;
    int quitAfterSwaps;
    int frames;
};

class Title : public DemoPhases, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(Title, EndsOnlyAtOrderOneTestedBeforeTheFirstFrame) {
    RecordingHost host;
    host.music = GetParam().music;
    host.quitAfterSwaps = GetParam().quitAfterSwaps;
    TitleLoop(host);
    EXPECT_EQ(host.events, Repeat({"clear", "picture", "swap"}, GetParam().frames));
    EXPECT_EQ(host.Time(), static_cast<float>(GetParam().frames)) << "the title starts the clock at 0";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Title,
    ::testing::Values(
        // Loading ended inside order 1: no title frame at all.
        TitleCase{"AlreadyAtOrderOne", [](int) { return Position(1, 5); }, -1, 0},
        TitleCase{"UntilOrderOne", [](int swaps) { return Position(swaps < 3 ? 0 : 1); }, -1, 3},
        // Past order 1 already: the title stays until the order is 1 again.
        TitleCase{"PastOrderOneWaitsForItAgain",
                  [](int swaps) { return Position(swaps < 4 ? 2 : swaps < 6 ? 0 : 1); }, -1, 6},
        TitleCase{"QuitBeforeTheFirstFrame", [](int) { return Position(0); }, 0, 0},
        TitleCase{"QuitAfterTwoFrames", [](int) { return Position(0); }, 2, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- flicker ---

TEST_F(DemoPhases, FlickerAlternatesEveryFourEngineFramesFirstPictureFirst) {
    RecordingHost host;
    host.music = [](int swaps) { return Position(swaps < 13 ? 2 : 3); };
    FlickerLoop(host, FlickerA1, FlickerA2, 3);
    EXPECT_EQ(host.swaps, 13);
    // Frames 1 to 4 keep whatever was bound; the clock reads 4 at frame 5.
    const std::vector<RecordingHost::Bind> expected = {{FlickerA1, 4}, {FlickerA2, 8}, {FlickerA1, 12}};
    EXPECT_EQ(host.binds, expected);
    EXPECT_EQ((std::vector<std::string>{host.events.begin(), host.events.begin() + 4}),
              (std::vector<std::string>{"start", "flicker", "swap", "start"}));
}

TEST_F(DemoPhases, FlickerLeavesOnlyWhenTheOrderEqualsItsEndOrder) {
    RecordingHost host;
    // The music jumps past order 5 to 7, comes back to 4, then reaches 5.
    host.music = [](int swaps) { return Position(swaps < 2 ? 4 : swaps < 6 ? 7 : swaps < 9 ? 4 : 5); };
    FlickerLoop(host, FlickerB1, FlickerB2, 5);
    EXPECT_EQ(host.swaps, 9);
    EXPECT_EQ(host.events.back(), "swap");
}

TEST_F(DemoPhases, FlickerWhoseEndOrderIsReachedShowsOneFrame) {
    RecordingHost host;
    host.music = [](int) { return Position(3); };
    FlickerLoop(host, FlickerA1, FlickerA2, 3);
    EXPECT_EQ(host.events, (std::vector<std::string>{"start", "flicker", "swap"}));
}

struct FlashCase {
    uint32_t row;
    bool flash;
};

TEST_F(DemoPhases, FlickerFlashesOnEveryEighthRow) {
    const FlashCase cases[] = {{0, true},  {1, false},  {7, false},   {8, true},     {9, false},
                               {16, true}, {36, false}, {64, true},  {0x3F, false}, {0x80, true}};
    for (const FlashCase& c : cases) {
        RecordingHost host;
        // The order in the low bits does not decide the flash: 6 here, the end order.
        host.music = [&c](int) { return Position(6, c.row); };
        FlickerLoop(host, FlickerA1, FlickerA2, 6);
        EXPECT_EQ(host.flashes, std::vector<bool>{c.flash}) << "row " << c.row;
    }
}

// ------------------------------------------------------------- cube scene ---

TEST_F(DemoPhases, CubeSceneRestartsEvery200EngineFramesUntilItsOrder) {
    RecordingHost host;
    host.expectedScene = &scene;
    host.music = [](int swaps) { return Position(swaps < 450 ? 5 : swaps < 452 ? 7 : 6); };
    CubeSceneLoop(host, scene, 6);
    // The frame at 200 is drawn, then the clock restarts and that frame's
    // swap already counts: the next round starts at 1.
    std::vector<float> expected;
    for (int t = 0; t <= 200; ++t) expected.push_back(static_cast<float>(t));
    for (int t = 1; t <= 200; ++t) expected.push_back(static_cast<float>(t));
    for (int t = 1; t <= 51; ++t) expected.push_back(static_cast<float>(t));
    EXPECT_EQ(host.renders, expected);
    EXPECT_EQ(host.swaps, 452);
    EXPECT_EQ(host.events.back(), "swap");
}

// ---------------------------------------------------------- timed scenes ---

TEST_F(DemoPhases, TimedSceneDraws210FramesAndLeavesWithoutPresentingTheLast) {
    RecordingHost host;
    host.expectedScene = &scene;
    host.music = [](int swaps) { return Position(static_cast<uint32_t>(swaps % 20)); };  // the music has no say
    TimedSceneLoop(host, scene);
    std::vector<float> expected;
    for (int t = 0; t <= 210; ++t) expected.push_back(static_cast<float>(t));
    EXPECT_EQ(host.renders, expected);
    EXPECT_EQ(host.swaps, 210);
    const std::vector<std::string> lastTwo = {host.events.end() - 2, host.events.end()};
    EXPECT_EQ(lastTwo, (std::vector<std::string>{"clear", "render"}));
}

TEST_F(DemoPhases, CreditsShow300FramesAndLeaveAfterTheNextClear) {
    RecordingHost host;
    CreditsLoop(host);
    std::vector<std::string> expected = Repeat({"clear", "picture", "swap"}, 300);
    expected.push_back("clear");
    EXPECT_EQ(host.events, expected);
}

// ------------------------------------------------------------------- quit ---

TEST_F(DemoPhases, EveryLoopStopsAtTheTopOfTheFrameAfterQuit) {
    const std::function<void(RecordingHost&)> loops[] = {
        [](RecordingHost& h) { TitleLoop(h); },
        [](RecordingHost& h) { FlickerLoop(h, FlickerA1, FlickerA2, 3); },
        [this](RecordingHost& h) { CubeSceneLoop(h, scene, 6); },
        [this](RecordingHost& h) { TimedSceneLoop(h, scene); },
        [](RecordingHost& h) { CreditsLoop(h); },
    };
    for (size_t i = 0; i < std::size(loops); ++i) {
        for (int quitAfter : {0, 3}) {
            RecordingHost host;
            host.expectedScene = &scene;
            host.quitAfterSwaps = quitAfter;
            loops[i](host);
            EXPECT_EQ(host.swaps, quitAfter) << "loop " << i;
            if (quitAfter == 0)
                EXPECT_TRUE(host.events.empty()) << "loop " << i;
            else
                EXPECT_EQ(host.events.back(), "swap") << "loop " << i;
        }
    }
}

}  // namespace
