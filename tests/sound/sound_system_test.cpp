// SoundSystem and the library on the null output (device -2), which pulls the
// mix in real time: what a run without a sound card hears.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "sound/sound_library.h"
#include "sound/sound_system.h"
#include "sound_fixtures.h"
#include "vfs/memory_file.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using soundtest::TestModule;

// Sits behind the library in the device's mixer and sees the whole mix.
class MixTap : public snd::Source {
public:
    void MixInto(float* out, int frames, uint32_t) override {
        float peak = 0;
        for (int i = 0; i < 2 * frames; ++i) peak = std::max(peak, std::fabs(out[i]));
        float seen = peak_.load();
        while (peak > seen && !peak_.compare_exchange_weak(seen, peak)) {
        }
        pulls_.fetch_add(1);
    }
    // Peak since the last call.
    float TakePeak() { return peak_.exchange(0.0f); }
    int64_t Pulls() const { return pulls_.load(); }

private:
    std::atomic<float> peak_{0.0f};
    std::atomic<int64_t> pulls_{0};
};

MemoryFile FileOf(const std::vector<uint8_t>& bytes) {
    MemoryFile file;
    file.name = "test.mod";
    file.bytes.Allocate(bytes.size());
    std::copy(bytes.begin(), bytes.end(), file.bytes.data());
    file.size = static_cast<uint32_t>(bytes.size());
    file.present = true;
    return file;
}

uint32_t Rows(uint32_t position, int rowsPerOrder) {
    return (position & 0xFFFF) * static_cast<uint32_t>(rowsPerOrder) + (position >> 16);
}

class NullOutput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(snd::Init(snd::NullOutput, 44100, snd::kDeviceFlags));
        snd::TheMixer().Add(&tap);
    }
    void TearDown() override {
        for (SoundSystem* s : {&a, &b}) s->Free();
        for (snd::Handle h : samples) snd::SampleFree(h);
        snd::Free();
    }
    void Load(SoundSystem& s, const TestModule& m) {
        MemoryFile file = FileOf(soundtest::WriteTestModule(m));
        ASSERT_TRUE(s.Load(&file));
        ASSERT_NE(s.music, 0u);
    }

    MixTap tap;
    SoundSystem a, b;
    std::vector<snd::Handle> samples;
};

TEST_F(NullOutput, PositionAdvancesInRealTimeAtTheModulesTempo) {
    const TestModule m{16, 64, 3, 150};  // 50 ms a row
    Load(a, m);
    const double rowSeconds = soundtest::RowFrames(m, 44100) / 44100;
    ASSERT_TRUE(a.Play(0, 0, true));
    const auto start = Clock::now();
    uint32_t previous = 0;
    for (int i = 0; i < 15; ++i) {
        std::this_thread::sleep_for(100ms);
        const uint32_t rows = Rows(snd::ChannelGetPosition(a.music), 64);
        const double expected = std::chrono::duration<double>(Clock::now() - start).count() / rowSeconds;
        EXPECT_GE(rows, previous) << "never goes back";
        // What is heard lags by at most one pull of the output, never leads.
        EXPECT_LE(rows, expected + 1.0);
        EXPECT_GE(rows, expected - 3.0);
        previous = rows;
    }
    EXPECT_GE(previous, 25u);
}

TEST_F(NullOutput, PlayFromOrder11AfterAStopRestartsTheOutputThere) {
    Load(a, TestModule{});  // 120 ms a row
    ASSERT_TRUE(a.Play(0, 0, true));
    std::this_thread::sleep_for(150ms);
    a.Stop();
    ASSERT_TRUE(a.Play(11, 0, false));
    const uint32_t first = snd::ChannelGetPosition(a.music);
    EXPECT_EQ(first & 0xFFFF, 11u);
    EXPECT_LE(first >> 16, 1u);
    std::this_thread::sleep_for(400ms);
    const uint32_t later = snd::ChannelGetPosition(a.music);
    EXPECT_EQ(later & 0xFFFF, 11u);
    EXPECT_GE(later >> 16, 2u);
    EXPECT_GT(tap.TakePeak(), 0.01f) << "it sounds";
}

TEST_F(NullOutput, GlobalStopFreezesEveryPositionAndSilencesSamplesUntilTheNextPlay) {
    const TestModule m{};
    Load(a, m);
    Load(b, m);
    const std::vector<uint8_t> wav = soundtest::WriteWav16(soundtest::Sine(441, 0.5, 0.5, 22050, 1), 22050, 1);
    const snd::Handle sample = snd::SampleLoad(wav.data(), static_cast<uint32_t>(wav.size()), 16, 0);
    ASSERT_NE(sample, 0u);
    samples.push_back(sample);

    ASSERT_TRUE(a.Play(0, 0, true));
    ASSERT_TRUE(b.Play(5, 0, true));
    const snd::Handle channel = snd::SamplePlayEx(sample, 0, -1, 100, snd::kPanUnchanged, true);
    ASSERT_NE(channel, 0u);
    std::this_thread::sleep_for(300ms);
    EXPECT_GT(tap.TakePeak(), 0.01f);

    a.Stop();  // one instance stops everything
    std::this_thread::sleep_for(50ms);  // what was pulled last is heard by now
    const int64_t pulls = tap.Pulls();
    const uint32_t pa = snd::ChannelGetPosition(a.music);
    const uint32_t pb = snd::ChannelGetPosition(b.music);
    EXPECT_GE(pa >> 16, 1u);
    EXPECT_EQ(pb & 0xFFFF, 5u);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(snd::ChannelGetPosition(a.music), pa);
    EXPECT_EQ(snd::ChannelGetPosition(b.music), pb);
    EXPECT_EQ(tap.Pulls(), pulls) << "the output stands still";

    // The next play of any instance runs the output again; only that module
    // sounds (muted here, so the mix must be exactly silent).
    ASSERT_TRUE(snd::ChannelSetAttributes(b.music, 0, 0, snd::kPanUnchanged));
    ASSERT_TRUE(b.Play(7, 0, true));
    tap.TakePeak();
    std::this_thread::sleep_for(300ms);
    EXPECT_GT(tap.Pulls(), pulls);
    EXPECT_EQ(tap.TakePeak(), 0.0f) << "the sample and the other module stay silent";
    EXPECT_EQ(snd::ChannelGetPosition(b.music) & 0xFFFF, 7u);
    EXPECT_GE(snd::ChannelGetPosition(b.music) >> 16, 1u) << "the played module advances";
    EXPECT_EQ(snd::ChannelGetPosition(a.music), pa) << "the other keeps its position";
    EXPECT_FALSE(snd::ChannelStop(channel)) << "the stop ended the sample's playback";
}

TEST_F(NullOutput, MissingModuleLeavesMusicAtZeroAndReadsOrderZero) {
    MemoryFile absent;  // not present
    MemoryFile garbage = FileOf(std::vector<uint8_t>(3000, 0x5A));
    MemoryFile* files[] = {nullptr, &absent, &garbage};
    for (MemoryFile* file : files) {
        SoundSystem s;
        EXPECT_TRUE(s.Load(file));
        EXPECT_EQ(s.music, 0u);
        snd::Stop();
        const int64_t pulls = tap.Pulls();
        EXPECT_TRUE(s.Play(3, 0, true));
        EXPECT_EQ(snd::ChannelGetPosition(s.music) & 0xFFFF, 0u);
        EXPECT_FALSE(snd::ChannelSetAttributes(s.music, 0, 40, snd::kPanUnchanged));
        std::this_thread::sleep_for(50ms);
        EXPECT_GT(tap.Pulls(), pulls) << "Play still starts the output";
        s.Free();
        EXPECT_EQ(s.music, 0u);
    }
}

TEST_F(NullOutput, MissingSampleGivesNoHandleAndItsCallsDoNothing) {
    EXPECT_EQ(snd::SampleLoad(nullptr, 0, 16, 0), 0u);
    EXPECT_EQ(snd::SamplePlayEx(0, 0, -1, 50, snd::kPanUnchanged, false), 0u);
    EXPECT_FALSE(snd::ChannelStop(0));
    snd::SampleFree(0);
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(tap.TakePeak(), 0.0f);
}

TEST_F(NullOutput, LoadKeepsItsOwnCopyAndFreeStopsAndForgets) {
    {
        MemoryFile file = FileOf(soundtest::WriteTestModule(TestModule{}));
        a.Load(&file);
    }  // the file is gone, as after the demo releases its files
    ASSERT_NE(a.music, 0u);
    const snd::Handle first = a.music;
    ASSERT_TRUE(a.Play(2, 0, true));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(snd::ChannelGetPosition(a.music) & 0xFFFF, 2u);
    EXPECT_GE(snd::ChannelGetPosition(a.music) >> 16, 1u);

    // A second load replaces the module.
    MemoryFile again = FileOf(soundtest::WriteTestModule(TestModule{4, 64, 6, 125}));
    a.Load(&again);
    EXPECT_NE(a.music, 0u);
    EXPECT_NE(a.music, first);
    EXPECT_FALSE(snd::MusicPlayEx(first, 0, snd::kMusicPlayFlags, false)) << "the old module is freed";

    ASSERT_TRUE(a.Play(1, 0, false));
    a.Free();
    EXPECT_EQ(a.music, 0u);
    std::this_thread::sleep_for(30ms);
    const int64_t pulls = tap.Pulls();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(tap.Pulls(), pulls) << "Free stops the output";
}

}  // namespace
