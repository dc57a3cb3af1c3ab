#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "sound/mixer.h"
#include "sound/sound_device.h"

namespace {

using namespace std::chrono_literals;

// Counts what it is asked to mix, so the test sees the output pull.
class CountingSource : public snd::Source {
public:
    void MixInto(float* out, int frames, uint32_t) override {
        for (int i = 0; i < frames * 2; ++i) out[i] += 0.25f;
        mixed += frames;
        if (frames != lastPull.exchange(frames) && pulls.load() > 0) pullSizeChanged = true;
        ++pulls;
    }
    void SetUnheardFrames(uint64_t frames) override { unheard = frames; }
    std::atomic<int64_t> mixed{0};
    std::atomic<int64_t> pulls{0};
    std::atomic<int> lastPull{0};
    std::atomic<bool> pullSizeChanged{false};
    std::atomic<uint64_t> unheard{12345};
};

class SoundDevice : public ::testing::Test {
protected:
    void TearDown() override {
        snd::TheMixer().Remove(&source);
        snd::Free();
    }
    CountingSource source;
};

TEST_F(SoundDevice, NullOutputAdvancesInRealTime) {
    ASSERT_TRUE(snd::Init(snd::NullOutput, 44100, snd::kDeviceFlags));
    snd::TheMixer().Add(&source);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(300ms);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double frames = static_cast<double>(source.mixed.load());
    // Like a sound card it mixes one buffer ahead of what it plays: never
    // further ahead of real time than that buffer, at most ~50 ms behind.
    const snd::OutputBuffering buffering = snd::TheMixer().Buffering();
    EXPECT_EQ(buffering.buffers, 1u);
    EXPECT_GT(buffering.framesPerBuffer, 0u);
    EXPECT_EQ(source.unheard.load(), buffering.Frames()) << "the sources are told";
    EXPECT_LE(frames, (seconds + 0.01) * 44100 + static_cast<double>(buffering.Frames()));
    EXPECT_GE(frames, (seconds - 0.05) * 44100 * 0.5) << "the null output must keep pace, not idle";
    EXPECT_EQ(source.lastPull.load(), static_cast<int>(buffering.framesPerBuffer));
    EXPECT_FALSE(source.pullSizeChanged.load()) << "it mixes whole buffers, the size it declares";
}

TEST_F(SoundDevice, StopFreezesAndStartResumes) {
    ASSERT_TRUE(snd::Init(snd::NullOutput, 22050, snd::kDeviceFlags));
    snd::TheMixer().Add(&source);
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(snd::Stop());
    std::this_thread::sleep_for(20ms);  // let a pull that was under way finish
    const int64_t frozen = source.mixed.load();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(source.mixed.load(), frozen);
    ASSERT_TRUE(snd::Start());
    std::this_thread::sleep_for(100ms);
    EXPECT_GT(source.mixed.load(), frozen);
}

TEST_F(SoundDevice, SecondInitAndUnknownDeviceAreRefused) {
    EXPECT_FALSE(snd::Init(7, 44100, snd::kDeviceFlags));
    EXPECT_FALSE(snd::Started());
    ASSERT_TRUE(snd::Init(snd::NullOutput, 44100, snd::kDeviceFlags));
    EXPECT_FALSE(snd::Init(snd::NullOutput, 44100, snd::kDeviceFlags));
    snd::Free();
    EXPECT_FALSE(snd::Started());
    EXPECT_FALSE(snd::Stop());
    EXPECT_FALSE(snd::Start());
    snd::Free();  // twice is harmless
}

TEST_F(SoundDevice, DefaultOutputOnDummyDriverAndRefusalOnBrokenDriver) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(snd::Init(snd::DefaultOutput, 44100, snd::kDeviceFlags));
    EXPECT_FALSE(snd::Started());
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(snd::Init(snd::DefaultOutput, 44100, snd::kDeviceFlags));
    snd::TheMixer().Add(&source);
    std::this_thread::sleep_for(200ms);
    EXPECT_GT(source.mixed.load(), 0) << "the dummy sound card pulls the mix too";
    const snd::OutputBuffering buffering = snd::TheMixer().Buffering();
    EXPECT_EQ(buffering.buffers, 1u) << "one buffer in flight";
    EXPECT_GT(buffering.framesPerBuffer, 0u);
    EXPECT_EQ(source.unheard.load(), buffering.Frames());
    unsetenv("SDL_AUDIODRIVER");
}

TEST(Mixer, RendersSilenceWhenStoppedAndSumsSources) {
    snd::Mixer mixer;
    CountingSource a, b;
    mixer.Add(&a);
    mixer.Add(&b);
    float out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    mixer.Render(out, 4);
    for (float v : out) EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(mixer.FramesRendered(), 0u);
    mixer.SetRunning(true);
    mixer.Render(out, 4);
    for (float v : out) EXPECT_FLOAT_EQ(v, 0.5f);
    EXPECT_EQ(mixer.FramesRendered(), 4u);
    mixer.Remove(&a);
    mixer.Render(out, 4);
    for (float v : out) EXPECT_FLOAT_EQ(v, 0.25f);
}

// An output's buffering reaches every source, those already there and those
// added later; a reset mixer holds nothing back.
TEST(Mixer, PassesTheOutputsBufferingToItsSources) {
    snd::Mixer mixer;
    CountingSource early, late;
    mixer.Add(&early);
    EXPECT_EQ(early.unheard.load(), 0u);
    mixer.SetOutputBuffering({3, 512});
    EXPECT_EQ(mixer.Buffering().Frames(), 1536u);
    EXPECT_EQ(early.unheard.load(), 1536u);
    mixer.Add(&late);
    EXPECT_EQ(late.unheard.load(), 1536u);
    mixer.Reset();
    EXPECT_EQ(mixer.Buffering().Frames(), 0u);
}

}  // namespace
