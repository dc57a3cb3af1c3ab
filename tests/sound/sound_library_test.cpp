// The sound library mixed into memory through a mixer of the test's own, so
// every frame is counted exactly: no device runs here.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "buffered_output.h"
#include "sound/mixer.h"
#include "sound/sound_library.h"
#include "sound_fixtures.h"

// libsndfile 1.2.0 keeps the Vorbis header state of an OGG file it fails to
// open (the cut OGG case below); that block is the library's, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:vorbis_info_init\n"; }

namespace {

using soundtest::TestModule;

constexpr uint32_t Rate = 44100;
constexpr uint32_t Play = snd::kMusicPlayFlags;
constexpr uint32_t PlayLooped = snd::kMusicPlayFlags + snd::kMusicLoop;

// Order in the low 16 bits, row in the high 16, the layout ChannelGetPosition is compared with:
// order 2, row 60 is 0x003C0002.
uint32_t Pos(uint32_t order, uint32_t row) { return order | row << 16; }

// `from` and `to` index single floats, not frames, so a frame number has to be doubled for an
// interleaved mix. `to` must not exceed the size of the mix; an empty range gives 0.
double Rms(const std::vector<float>& mix, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(mix[i]) * mix[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

float Peak(const std::vector<float>& mix, size_t from, size_t to) {
    float peak = 0;
    for (size_t i = from; i < to && i < mix.size(); ++i) peak = std::max(peak, std::fabs(mix[i]));
    return peak;
}

// Each test gets a fresh mixer, but modules and samples belong to the library, whose calls take no
// mixer. The handles are therefore collected here and freed in TearDown, or one test's sounds
// would outlive it. A test may free a collected handle itself: freeing it a second time does
// nothing.
class MixToMemory : public ::testing::Test {
protected:
    void SetUp() override {
        mixer.SetFrequency(Rate);
        mixer.SetRunning(true);
        mixer.Add(&snd::LibrarySource());
    }
    void TearDown() override {
        for (snd::Handle h : musics) snd::MusicFree(h);
        for (snd::Handle h : samples) snd::SampleFree(h);
    }

    // Interleaved stereo, rendered in pulls of `pull` frames as an output would.
    std::vector<float> Render(int frames, int pull = 441) {
        // Two floats a frame. The last pull is cut to what is left: 1000 frames are rendered as
        // 441, 441 and 118.
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        for (int done = 0; done < frames; done += pull)
            mixer.Render(out.data() + 2 * done, std::min(pull, frames - done));
        return out;
    }

    // This mixer holds nothing back: the position once the last pull has
    // been mixed is the one heard.
    uint32_t SettledPosition(snd::Handle h) { return snd::ChannelGetPosition(h); }

    // Returns 0 when the library refuses the bytes, and only real handles are kept for TearDown.
    // The bytes die on return, so every test using this helper also relies on the library not
    // needing them after the load.
    snd::Handle LoadModule(const TestModule& m) {
        const std::vector<uint8_t> bytes = soundtest::WriteTestModule(m);
        const snd::Handle h = snd::MusicLoad(bytes.data(), static_cast<uint32_t>(bytes.size()), snd::kMusicLoadFlags);
        if (h != 0) musics.push_back(h);
        return h;
    }

    snd::Handle LoadSample(const std::vector<uint8_t>& bytes, uint32_t maxPlaybacks = 16) {
        const snd::Handle h = snd::SampleLoad(bytes.data(), static_cast<uint32_t>(bytes.size()), maxPlaybacks, 0);
        if (h != 0) samples.push_back(h);
        return h;
    }

    snd::Mixer mixer;
    std::vector<snd::Handle> musics;
    std::vector<snd::Handle> samples;
};

// `rows` is counted at the device's rate even when `frequency` changes the playing speed; the
// expected row takes that into account. The fractions put the end inside a row, so rounding to
// whole frames cannot tip the result into a neighbouring one.
struct PositionCase {
    const char* name;
    TestModule module;
    uint32_t order, row;
    int frequency;  // channel frequency attribute; 0 leaves the device's rate
    double rows;    // rows of the module's own tempo rendered
    uint32_t expectOrder, expectRow;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one MixToMemory already has.
class ModulePosition : public MixToMemory, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(ModulePosition, PlaysFromOrderAndRowAndAdvancesAtTheTempo) {
    const PositionCase& c = GetParam();
    const snd::Handle h = LoadModule(c.module);
    ASSERT_NE(h, 0u);
    // Set before the play, so the case also shows that starting the module does not put the
    // frequency back.
    if (c.frequency != 0) {
        ASSERT_TRUE(snd::ChannelSetAttributes(h, c.frequency, 100, snd::kPanUnchanged));
    }
    ASSERT_TRUE(snd::MusicPlayEx(h, Pos(c.order, c.row), Play, false));
    EXPECT_EQ(snd::ChannelGetPosition(h), Pos(c.order, c.row)) << "before anything is heard";
    const std::vector<float> mix = Render(static_cast<int>(c.rows * soundtest::RowFrames(c.module, Rate)));
    const uint32_t p = SettledPosition(h);
    EXPECT_EQ(p & 0xFFFF, c.expectOrder);
    EXPECT_EQ(p >> 16, c.expectRow);
    // The note stands on the first row of an order. The cases that start at row 60 or 14 have it
    // behind them, and so run on into the next order, where it comes again.
    EXPECT_GT(Rms(mix, 0, mix.size()), 0.01) << "the note sounds";
}

const TestModule Default{};
// A row lasts 3 * 2.5 / 150 = 0.05 s, so 20.5 rows are a little over a second.
const TestModule Fast{16, 64, 3, 150};
// Starting at row 14 of 16 and playing 3.5 rows reaches 17.5, which is row 1 of the next order.
// The same sum with 64 rows takes the case from row 60 to 65.5, again row 1.
const TestModule ShortOrders{8, 16, 6, 125};

INSTANTIATE_TEST_SUITE_P(
    Cases, ModulePosition,
    ::testing::Values(PositionCase{"start", Default, 0, 0, 0, 3.5, 0, 3},
                      PositionCase{"order11_first_row", Default, 11, 0, 0, 0.5, 11, 0},
                      PositionCase{"order11_row3", Default, 11, 0, 0, 3.5, 11, 3},
                      PositionCase{"over_the_pattern_end", Default, 2, 60, 0, 5.5, 3, 1},
                      PositionCase{"speed3_tempo150", Fast, 0, 0, 0, 20.5, 0, 20},
                      PositionCase{"pattern_break", ShortOrders, 4, 14, 0, 3.5, 5, 1},
                      PositionCase{"twice_the_device_rate", Default, 0, 0, 88200, 3.75, 0, 7},
                      PositionCase{"half_the_device_rate", Default, 0, 0, 22050, 6.5, 0, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// A whole second pulled at once by an output that holds it is heard only
// when the output plays it: until then the position stays where it was.
TEST_F(MixToMemory, PositionIsWhatTheOutputPlaysNotWhatWasMixed) {
    const snd::Handle h = LoadModule(Default);  // 120 ms a row
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(snd::MusicPlayEx(h, 0, Play, false));
    soundtest::BufferedOutput output(Rate, 1, Rate);
    output.Pull();
    EXPECT_EQ(snd::ChannelGetPosition(h), Pos(0, 0)) << "mixed, not heard yet";
    output.Pull();
    // 1 s / 0.12 s = 8.33 rows, so row 8 is the one sounding.
    EXPECT_EQ(snd::ChannelGetPosition(h), Pos(0, 8)) << "the first second has been heard";
}

TEST_F(MixToMemory, PositionsOutsideTheSongAreRefused) {
    const snd::Handle h = LoadModule(ShortOrders);
    ASSERT_NE(h, 0u);
    // A position other than zero, so that a refused play which reset the module would show.
    ASSERT_TRUE(snd::MusicPlayEx(h, Pos(2, 5), Play, false));
    // Order 8 is one past the last, 7. Row 64 is the first bad row although these orders play only
    // 16, because a stored pattern always has 64 rows.
    for (uint32_t bad : {Pos(8, 0), Pos(0xFFFF, 0), Pos(0, 64), Pos(3, 0xFFFF)}) {
        EXPECT_FALSE(snd::MusicPlayEx(h, bad, Play, false)) << std::hex << bad;
        EXPECT_EQ(snd::ChannelGetPosition(h), Pos(2, 5)) << "a refused play leaves the module as it was";
    }
}

// A tiny song: 3 orders of 8 rows at speed 1, tempo 255 (about 0.24 s).
const TestModule Tiny{3, 8, 1, 255};

TEST_F(MixToMemory, WithoutLoopFlagTheModuleStopsAtItsEndAndKeepsItsLastPosition) {
    const snd::Handle h = LoadModule(Tiny);
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(snd::MusicPlayEx(h, 0, Play, false));
    // 3 orders of 8 rows make 24 rows of about 432 frames, some 10376 in all. Rendering twice that
    // leaves as much time after the end as the song took.
    const double songFrames = 24 * soundtest::RowFrames(Tiny, Rate);
    const std::vector<float> mix = Render(static_cast<int>(songFrames * 2));
    EXPECT_GT(Rms(mix, 0, static_cast<size_t>(songFrames)), 0.01);
    // The first 2 turns frames into float indexes, and 2 * 500 skips 500 frames after the computed
    // end, so a small difference in timing does not count as sound.
    EXPECT_EQ(Peak(mix, static_cast<size_t>(songFrames * 2 + 2 * 500), mix.size()), 0.0f)
        << "silence after the end";
    EXPECT_EQ(SettledPosition(h), Pos(2, 7));
    Render(4410);
    EXPECT_EQ(SettledPosition(h), Pos(2, 7)) << "the position stays";

    // Played again after its end, from another order.
    ASSERT_TRUE(snd::MusicPlayEx(h, Pos(1, 0), Play, false));
    // 2000 frames are about 4.6 rows, too few to leave an order of 8.
    const std::vector<float> again = Render(2000);
    EXPECT_GT(Rms(again, 0, again.size()), 0.01);
    EXPECT_EQ(SettledPosition(h) & 0xFFFF, 1u);
}

TEST_F(MixToMemory, WithLoopFlagTheModuleStartsOverAtItsEnd) {
    const snd::Handle h = LoadModule(Tiny);
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(snd::MusicPlayEx(h, 0, PlayLooped, false));
    const int song = static_cast<int>(24 * soundtest::RowFrames(Tiny, Rate));
    int wraps = 0;
    uint32_t lastOrder = 0;
    std::vector<float> tail;
    // A pull of 441 frames is about one row and an order lasts eight, so no order can pass unseen
    // between two looks at the position.
    for (int done = 0; done < 4 * song; done += 441) {
        tail = Render(441);
        const uint32_t order = snd::ChannelGetPosition(h) & 0xFFFF;
        ASSERT_LT(order, 3u);
        // The order only falls when the song starts over, from 2 back to 0.
        if (order < lastOrder) ++wraps;
        lastOrder = order;
    }
    // A little over four songs are rendered, which puts the fourth wrap close to the last pull.
    // Asking for three keeps the test from hanging on that edge.
    EXPECT_GE(wraps, 3);
    EXPECT_GT(Rms(tail, 0, tail.size()), 0.01) << "still sounding after four song lengths";
}

TEST_F(MixToMemory, StoppedModuleIsSilentKeepsItsPositionAndPlaysAgain) {
    const snd::Handle h = LoadModule(Default);
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(snd::MusicPlayEx(h, Pos(3, 0), Play, false));
    Render(static_cast<int>(2.5 * soundtest::RowFrames(Default, Rate)));
    ASSERT_TRUE(snd::ChannelStop(h));
    const uint32_t stopped = SettledPosition(h);
    EXPECT_EQ(stopped, Pos(3, 2));
    const std::vector<float> silent = Render(10000);
    // Exactly zero from the first frame: a stop leaves no fade or tail behind.
    EXPECT_EQ(Peak(silent, 0, silent.size()), 0.0f);
    EXPECT_EQ(SettledPosition(h), stopped);
    ASSERT_TRUE(snd::MusicPlayEx(h, Pos(3, 0), Play, false));
    const std::vector<float> again = Render(4000);
    EXPECT_GT(Rms(again, 0, again.size()), 0.01);
}

TEST_F(MixToMemory, ModuleBytesMayGoAfterTheLoad) {
    std::vector<uint8_t> bytes = soundtest::WriteTestModule(Default);
    const snd::Handle h = snd::MusicLoad(bytes.data(), static_cast<uint32_t>(bytes.size()), snd::kMusicLoadFlags);
    ASSERT_NE(h, 0u);
    musics.push_back(h);
    // Overwritten before it is emptied, so a library still reading the caller's buffer would find
    // 0xAA instead of leftovers of the module.
    std::fill(bytes.begin(), bytes.end(), 0xAA);
    bytes = {};
    // Order 11 lies far into the pattern data, so more than the start of the file has to have been
    // kept.
    ASSERT_TRUE(snd::MusicPlayEx(h, Pos(11, 0), Play, false));
    const std::vector<float> mix = Render(8000);
    EXPECT_GT(Rms(mix, 0, mix.size()), 0.01);
}

// ---- Volume -----------------------------------------------------------------

struct VolumeCase {
    int volume;
    double gain;
};

class Volume : public MixToMemory, public ::testing::WithParamInterface<VolumeCase> {
protected:
    // Sets the volume before the play, so a play that reset it would fail here. The module is
    // stopped at the end because the next measurement renders through the same mixer and would
    // otherwise hear both.
    std::vector<float> ModuleAt(int volume) {
        const snd::Handle h = LoadModule(Default);
        EXPECT_TRUE(snd::ChannelSetAttributes(h, 0, volume, snd::kPanUnchanged));
        EXPECT_TRUE(snd::MusicPlayEx(h, 0, Play, false));
        std::vector<float> mix = Render(8820);
        snd::ChannelStop(h);
        return mix;
    }
    std::vector<float> SampleAt(int volume) {
        const snd::Handle s = LoadSample(soundtest::WriteWav16(soundtest::Sine(300, 0.8, 0.5, 22050, 1), 22050, 1));
        EXPECT_NE(snd::SamplePlayEx(s, 0, -1, volume, snd::kPanUnchanged, false), 0u);
        std::vector<float> mix = Render(8820);
        // The sample's own handle stops its playbacks, so the channel handle need not be kept. At
        // 0.5 s the sample outlasts the 0.2 s measured.
        snd::ChannelStop(s);
        return mix;
    }
};

TEST_P(Volume, IsLinearInAmplitudeWithZeroSilentAndClampedAbove100) {
    const VolumeCase& c = GetParam();
    for (bool module : {true, false}) {
        SCOPED_TRACE(module ? "module" : "sample");
        const std::vector<float> full = module ? ModuleAt(100) : SampleAt(100);
        const std::vector<float> mix = module ? ModuleAt(c.volume) : SampleAt(c.volume);
        ASSERT_GT(Rms(full, 0, full.size()), 0.05);
        // Silence is checked for exact zeros; a ratio within 1e-4 would let a faint rest through.
        if (c.gain == 0.0) {
            EXPECT_EQ(Peak(mix, 0, mix.size()), 0.0f);
        } else {
            EXPECT_NEAR(Rms(mix, 0, mix.size()) / Rms(full, 0, full.size()), c.gain, 1e-4);
        }
    }
}

// 250 and -7 lie outside 0 to 100 and must act as 100 and 0.
INSTANTIATE_TEST_SUITE_P(Cases, Volume,
                         ::testing::Values(VolumeCase{100, 1.0}, VolumeCase{40, 0.4}, VolumeCase{1, 0.01},
                                           VolumeCase{0, 0.0}, VolumeCase{250, 1.0}, VolumeCase{-7, 0.0}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so -7
                             // becomes "minus7".
                             const int v = info.param.volume;
                             return (v < 0 ? "minus" + std::to_string(-v) : std::to_string(v));
                         });

TEST_F(MixToMemory, VolumeChangesWhilePlaying) {
    const snd::Handle h = LoadModule(Default);
    ASSERT_TRUE(snd::MusicPlayEx(h, 0, PlayLooped, false));
    const std::vector<float> loud = Render(4410);
    ASSERT_TRUE(snd::ChannelSetAttributes(h, 0, 0, snd::kPanUnchanged));
    const std::vector<float> muted = Render(4410);
    EXPECT_GT(Rms(loud, 0, loud.size()), 0.05);
    // The new volume holds from the first frame of the next pull, with no ramp down from the old
    // one.
    EXPECT_EQ(Peak(muted, 0, muted.size()), 0.0f);
    // 8820 frames in all are 1.67 rows, so the position is row 1, which is above 0 as a packed
    // value.
    EXPECT_GT(SettledPosition(h), 0u) << "a muted module still advances";
}

// ---- Samples ------------------------------------------------------------------

struct FormatCase {
    const char* name;
    int format;  // 0: our own 16-bit WAV writer
    int channels;
    double tolerance;  // relative, for level and pitch (lossy formats need more)
};

class SampleFormat : public MixToMemory, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(SampleFormat, DecodesResamplesAndPlaysOnceToTheEnd) {
    const FormatCase& c = GetParam();
    constexpr int SourceRate = 22050;
    // 0.25 s holds 110.25 periods of 441 Hz, so the sound breaks off near a crest and its last
    // loud frame lies close to its true end.
    const std::vector<float> sine = soundtest::Sine(441, 0.5, 0.25, SourceRate, c.channels);
    const std::vector<uint8_t> bytes = c.format == 0 ? soundtest::WriteWav16(sine, SourceRate, c.channels)
                                                     : soundtest::EncodeWithSndfile(c.format, sine, SourceRate, c.channels);
    const snd::Handle s = LoadSample(bytes);
    ASSERT_NE(s, 0u);
    const snd::Handle channel = snd::SamplePlayEx(s, 0, -1, 100, snd::kPanUnchanged, false);
    ASSERT_NE(channel, 0u);
    const std::vector<float> mix = Render(20000);

    // 0.25 s at the device's rate, then silence.
    size_t last = 0;
    for (size_t i = 0; i < mix.size(); ++i)
        if (std::fabs(mix[i]) > 0.02f) last = i / 2;
    // `last` is a frame number, hence the i / 2 above. The end is expected at frame 11025, and 30
    // frames of slack cover rounding and the resampler's edge.
    EXPECT_NEAR(static_cast<double>(last), 0.25 * Rate, 30.0);
    EXPECT_EQ(Peak(mix, 2 * 11100, mix.size()), 0.0f);

    // Stops 25 frames short of the end, so the silence behind it does not lower the level.
    constexpr size_t Frames = 11000;
    std::vector<float> left(Frames), right(Frames);
    for (size_t i = 0; i < Frames; ++i) {
        left[i] = mix[2 * i];
        right[i] = mix[2 * i + 1];
    }
    // A sine's RMS is its amplitude over the square root of 2, here 0.3536. Mono sources must
    // reach it on both sides, so they are not turned down when spread to stereo.
    EXPECT_NEAR(Rms(left, 0, Frames), 0.5 / std::sqrt(2.0), 0.3536 * c.tolerance);
    EXPECT_NEAR(Rms(right, 0, Frames), Rms(left, 0, Frames), 1e-3) << "centred";
    int crossings = 0;
    for (size_t i = 1; i < Frames; ++i) crossings += (left[i - 1] < 0) != (left[i] < 0);
    // Two sign changes a period: 2 * 441 * 11000 / 44100 = 220. A source played without resampling
    // from 22050 Hz would be an octave too high and give about twice as many.
    const double expected = 2.0 * 441 * Frames / Rate;
    EXPECT_NEAR(crossings, expected, expected * c.tolerance);

    // The two kinds of handle differ: a channel's goes with its playback, while the sample's is
    // still accepted with nothing playing.
    EXPECT_FALSE(snd::ChannelStop(channel)) << "a playback that ended is gone";
    EXPECT_TRUE(snd::ChannelStop(s)) << "the sample stays";
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SampleFormat,
    ::testing::Values(FormatCase{"wav16_mono", 0, 1, 0.02},
                      FormatCase{"wav_float_stereo", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 0.02},
                      FormatCase{"aiff16_mono", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 0.02},
                      FormatCase{"flac16_stereo", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 0.02},
                      FormatCase{"ogg_vorbis_mono", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 0.1}),
    [](const auto& info) { return std::string(info.param.name); });

// `left` and `right` are levels relative to the source's amplitude, so 1 means that side is not
// turned down.
struct PanCase {
    int pan;
    double left, right;
};

class SamplePan : public MixToMemory, public ::testing::WithParamInterface<PanCase> {};

TEST_P(SamplePan, TurnsDownTheFarSide) {
    const PanCase& c = GetParam();
    // Made at the device's own rate, so no resampling enters the levels.
    const snd::Handle s = LoadSample(soundtest::WriteWav16(soundtest::Sine(300, 0.5, 0.5, Rate, 1), Rate, 1));
    ASSERT_NE(s, 0u);
    const snd::Handle channel = snd::SamplePlayEx(s, 0, -1, 100, c.pan, true);
    ASSERT_NE(channel, 0u);
    // Each call renders the next 0.2 s of the same playback. That is 60 whole periods of 300 Hz,
    // so the RMS does not depend on where the measurement begins.
    auto levels = [&](double* l, double* r) {
        const std::vector<float> mix = Render(8820);
        std::vector<float> left, right;
        for (size_t i = 0; i < mix.size(); i += 2) {
            left.push_back(mix[i]);
            right.push_back(mix[i + 1]);
        }
        *l = Rms(left, 0, left.size()) / (0.5 / std::sqrt(2.0));
        *r = Rms(right, 0, right.size()) / (0.5 / std::sqrt(2.0));
    };
    double l = 0, r = 0;
    levels(&l, &r);
    EXPECT_NEAR(l, c.left, 0.01);
    EXPECT_NEAR(r, c.right, 0.01);
    // snd::kPanUnchanged keeps the pan; the volume is always set.
    ASSERT_TRUE(snd::ChannelSetAttributes(channel, -1, 40, snd::kPanUnchanged));
    levels(&l, &r);
    // Volume and pan multiply: pan 50 at volume 40 leaves 0.2 on the left and 0.4 on the right.
    EXPECT_NEAR(l, 0.4 * c.left, 0.01);
    EXPECT_NEAR(r, 0.4 * c.right, 0.01);
}

// The near side stays at 1 and the far side falls in a straight line, to 1 - |pan| / 100: -30
// leaves 0.7 on the right. 250 acts as 100, and a new playback with kPanUnchanged is centred.
INSTANTIATE_TEST_SUITE_P(Cases, SamplePan,
                         ::testing::Values(PanCase{snd::kPanUnchanged, 1, 1}, PanCase{0, 1, 1}, PanCase{-100, 1, 0},
                                           PanCase{100, 0, 1}, PanCase{50, 0.5, 1}, PanCase{-30, 1, 0.7},
                                           PanCase{250, 0, 1}));

TEST_F(MixToMemory, SampleFrequencyAndStartChangeWhatIsPlayed) {
    // 0.1 s at 22050 Hz: 4410 output frames at its own rate.
    const snd::Handle s = LoadSample(soundtest::WriteWav16(soundtest::Sine(441, 0.5, 0.1, 22050, 1), 22050, 1));
    ASSERT_NE(s, 0u);
    struct Case {
        uint32_t start;
        int frequency;
        double frames;
    };
    // Frequencies -1 and 0 both mean the sample's own rate. 44100 plays its 2205 frames in 2205
    // output frames, 11025 stretches them to 8820. `start` counts source frames: from 1102 on 1103
    // are left, about 2205 at the output.
    for (const Case& c : {Case{0, -1, 4410}, Case{0, 0, 4410}, Case{0, 44100, 2205}, Case{0, 11025, 8820},
                          Case{1102, -1, 2205}}) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " frequency " << c.frequency);
        ASSERT_NE(snd::SamplePlayEx(s, c.start, c.frequency, 100, snd::kPanUnchanged, false), 0u);
        // Longer than the longest case, so each playback has ended before the next begins.
        const std::vector<float> mix = Render(12000);
        size_t last = 0;
        for (size_t i = 0; i < mix.size(); i += 2)
            if (std::fabs(mix[i]) > 0.02f) last = i / 2;
        EXPECT_NEAR(static_cast<double>(last), c.frames, 30.0);
    }
    // The sample has frames 0 to 2204, so 2205 is the first start to be refused.
    EXPECT_EQ(snd::SamplePlayEx(s, 2205, -1, 100, snd::kPanUnchanged, false), 0u) << "start past the end";
}

class PlaybackLimit : public MixToMemory, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(PlaybackLimit, RefusesOneMoreThanTheMaximumUntilOneEnds) {
    const uint32_t max = GetParam();
    const snd::Handle s =
        LoadSample(soundtest::WriteWav16(soundtest::Sine(441, 0.1, 0.05, 22050, 1), 22050, 1), max);
    ASSERT_NE(s, 0u);
    std::set<snd::Handle> channels;
    // Looped, so none ends by itself and frees a place during the count. The set drops duplicates:
    // its size equals `max` only if each playback got a handle of its own.
    for (uint32_t i = 0; i < max; ++i) channels.insert(snd::SamplePlayEx(s, 0, -1, 50, snd::kPanUnchanged, true));
    EXPECT_EQ(channels.size(), max);
    EXPECT_EQ(channels.count(0), 0u);
    EXPECT_EQ(snd::SamplePlayEx(s, 0, -1, 50, snd::kPanUnchanged, true), 0u) << "one more than the maximum";

    // Stopping one playback frees one place.
    ASSERT_TRUE(snd::ChannelStop(*channels.begin()));
    EXPECT_FALSE(snd::ChannelStop(*channels.begin())) << "its handle is gone";
    EXPECT_NE(snd::SamplePlayEx(s, 0, -1, 50, snd::kPanUnchanged, true), 0u);
    // Only one place was free and the line above took it, so the limit holds again.
    EXPECT_EQ(snd::SamplePlayEx(s, 0, -1, 50, snd::kPanUnchanged, true), 0u);

    // Stopping the sample stops them all.
    ASSERT_TRUE(snd::ChannelStop(s));
    const std::vector<float> silent = Render(2000);
    EXPECT_EQ(Peak(silent, 0, silent.size()), 0.0f);

    // Playbacks that end by themselves free their places too.
    for (uint32_t i = 0; i < max; ++i) ASSERT_NE(snd::SamplePlayEx(s, 0, -1, 50, snd::kPanUnchanged, false), 0u);
    // Nothing has been rendered since these were started, so all of them still hold their places.
    EXPECT_EQ(snd::SamplePlayEx(s, 0, -1, 50, snd::kPanUnchanged, false), 0u);
    // Each playback lasts 0.05 s, about 2205 frames; twice that lets all of them run out.
    Render(4410);
    for (uint32_t i = 0; i < max; ++i) ASSERT_NE(snd::SamplePlayEx(s, 0, -1, 50, snd::kPanUnchanged, false), 0u);
}

// 1 is the smallest limit that allows a playback at all, and 16 is what LoadSample asks for by
// default.
INSTANTIATE_TEST_SUITE_P(Cases, PlaybackLimit, ::testing::Values(1u, 3u, 16u));

TEST_F(MixToMemory, SampleBytesMayGoAfterTheLoad) {
    std::vector<uint8_t> bytes = soundtest::WriteWav16(soundtest::Sine(441, 0.5, 0.1, 22050, 1), 22050, 1);
    const snd::Handle s = LoadSample(bytes);
    ASSERT_NE(s, 0u);
    std::fill(bytes.begin(), bytes.end(), 0xAA);
    bytes = {};
    ASSERT_NE(snd::SamplePlayEx(s, 0, -1, 100, snd::kPanUnchanged, false), 0u);
    // 4000 frames stay within the 4410 the sample lasts and are 40 whole periods, so the full
    // level can be expected.
    const std::vector<float> mix = Render(4000);
    EXPECT_NEAR(Rms(mix, 0, mix.size()), 0.5 / std::sqrt(2.0), 0.01);
}

TEST_F(MixToMemory, FreedSampleStopsItsPlaybacks) {
    const snd::Handle s = LoadSample(soundtest::WriteWav16(soundtest::Sine(441, 0.5, 0.5, 22050, 1), 22050, 1));
    const snd::Handle channel = snd::SamplePlayEx(s, 0, -1, 100, snd::kPanUnchanged, true);
    ASSERT_NE(channel, 0u);
    // Freed while its looped playback is running: the playback must end with it, and both handles
    // must be refused afterwards.
    snd::SampleFree(s);
    const std::vector<float> mix = Render(2000);
    EXPECT_EQ(Peak(mix, 0, mix.size()), 0.0f);
    EXPECT_FALSE(snd::ChannelStop(channel));
    EXPECT_EQ(snd::SamplePlayEx(s, 0, -1, 100, snd::kPanUnchanged, false), 0u);
}

// ---- Handles and bad bytes --------------------------------------------------------

TEST_F(MixToMemory, StaleForeignAndWrongKindHandlesDoNothing) {
    const snd::Handle music = LoadModule(Default);
    const snd::Handle sample = LoadSample(soundtest::WriteWav16(soundtest::Sine(441, 0.5, 0.1, 22050, 1), 22050, 1));
    ASSERT_NE(music, 0u);
    ASSERT_NE(sample, 0u);
    // Order 5 serves as a mark: if one of the calls below reached this module, its position would
    // no longer match.
    ASSERT_TRUE(snd::MusicPlayEx(music, Pos(5, 0), Play, false));

    const snd::Handle freedMusic = LoadModule(Default);
    snd::MusicFree(freedMusic);
    const std::vector<uint8_t> wav = soundtest::WriteWav16(soundtest::Sine(441, 0.5, 0.1, 22050, 1), 22050, 1);
    // Loaded directly, not through LoadSample, so TearDown does not get this handle.
    const snd::Handle freedSample = snd::SampleLoad(wav.data(), static_cast<uint32_t>(wav.size()), 16, 0);
    ASSERT_NE(freedSample, 0u);
    snd::SampleFree(freedSample);

    // Zero, one freed handle of each kind, and two numbers the library has not handed out in this
    // test.
    for (snd::Handle bad : {snd::Handle{0}, freedMusic, freedSample, snd::Handle{0xDEADBEEF}, music + 100000}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(snd::MusicPlayEx(bad, 0, Play, false));
        EXPECT_EQ(snd::ChannelGetPosition(bad), 0u);
        EXPECT_FALSE(snd::ChannelSetAttributes(bad, 0, 50, snd::kPanUnchanged));
        EXPECT_FALSE(snd::ChannelStop(bad));
        EXPECT_EQ(snd::SamplePlayEx(bad, 0, -1, 100, snd::kPanUnchanged, false), 0u);
        // The free calls return nothing to check; the proof is that the module and the sample
        // still work at the end.
        snd::MusicFree(bad);
        snd::SampleFree(bad);
    }
    EXPECT_FALSE(snd::MusicPlayEx(sample, 0, Play, false)) << "a sample is not a module";
    EXPECT_EQ(snd::ChannelGetPosition(sample), 0u);
    EXPECT_EQ(snd::SamplePlayEx(music, 0, -1, 100, snd::kPanUnchanged, false), 0u) << "a module is not a sample";
    // Each is given to the other kind's free, which must leave it loaded.
    snd::SampleFree(music);
    snd::MusicFree(sample);
    EXPECT_EQ(snd::ChannelGetPosition(music), Pos(5, 0)) << "still loaded";
    EXPECT_NE(snd::SamplePlayEx(sample, 0, -1, 100, snd::kPanUnchanged, false), 0u) << "still loaded";
}

// The generator's sequence is fixed by the C++ standard, so a seed gives the same bytes on every
// run and a failure can be repeated.
std::vector<uint8_t> RandomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> out(n);
    for (uint8_t& b : out) b = static_cast<uint8_t>(rng());
    return out;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t n) {
    bytes.resize(std::min(n, bytes.size()));
    return bytes;
}

// Writes `value` little-endian over sizeof(T) bytes, all of which must lie inside `bytes`. The
// callers name T because a bare literal would be an int and overwrite four bytes: <uint8_t> at 42
// changes just that one.
template <typename T>
std::vector<uint8_t> Patched(std::vector<uint8_t> bytes, size_t at, T value) {
    for (size_t i = 0; i < sizeof(T); ++i) bytes[at + i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
    return bytes;
}

struct BadBytes {
    std::string name;
    std::vector<uint8_t> bytes;
    bool mustRefuse;  // false: may load what it can, but must not crash
};

TEST_F(MixToMemory, BadModuleBytesAreRefusedOrPlayedSafely) {
    const std::vector<uint8_t> mod = soundtest::WriteTestModule(Default);
    // The signature of an Impulse Tracker module on random bytes, so recognising the format is not
    // enough to accept the file.
    std::vector<uint8_t> impm = RandomBytes(2048, 7);
    impm[0] = 'I', impm[1] = 'M', impm[2] = 'P', impm[3] = 'M';
    // Offsets follow WriteTestModule: the patterns start at 1084, and 1500 bytes further is inside
    // the second one. Byte 42 (20 + 22) is the high byte of the first sample's length, so 0x0100
    // words become 0xFF00, or 130560 bytes where 512 are stored.
    const std::vector<BadBytes> cases = {
        {"one byte", {0x4D}, true},
        {"random", RandomBytes(4096, 1), true},
        {"IMPM then noise", impm, true},
        {"a WAV file", soundtest::WriteWav16(soundtest::Sine(441, 0.5, 0.1, 22050, 1), 22050, 1), true},
        {"header without patterns", Cut(mod, 1084), false},
        {"cut in the patterns", Cut(mod, 1084 + 1500), false},
        {"cut in the sample data", Cut(mod, mod.size() - 100), false},
        {"sample length beyond the file", Patched<uint8_t>(mod, 42, 0xFF), false},
    };
    for (const BadBytes& c : cases) {
        SCOPED_TRACE(c.name);
        const snd::Handle h =
            snd::MusicLoad(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), snd::kMusicLoadFlags);
        if (c.mustRefuse) {
            EXPECT_EQ(h, 0u);
        }
        if (h == 0) continue;
        // The results are ignored on purpose: a damaged module may play or not, and the case
        // passes if the calls come back. Looping keeps the player going through the damaged parts.
        snd::MusicPlayEx(h, 0, PlayLooped, false);
        Render(8820);
        snd::ChannelGetPosition(h);
        snd::MusicFree(h);
    }
    // A missing pointer and a zero length are each refused on their own, the other argument being
    // valid or plausible.
    EXPECT_EQ(snd::MusicLoad(nullptr, 100, snd::kMusicLoadFlags), 0u);
    EXPECT_EQ(snd::MusicLoad(mod.data(), 0, snd::kMusicLoadFlags), 0u);
}

TEST_F(MixToMemory, BadSampleBytesAreRefusedOrPlayedSafely) {
    const std::vector<float> sine = soundtest::Sine(441, 0.5, 0.2, 22050, 1);
    const std::vector<uint8_t> wav = soundtest::WriteWav16(sine, 22050, 1);
    const std::vector<uint8_t> flac = soundtest::EncodeWithSndfile(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, sine, 22050, 1);
    const std::vector<uint8_t> ogg = soundtest::EncodeWithSndfile(SF_FORMAT_OGG | SF_FORMAT_VORBIS, sine, 22050, 1);
    // Offsets follow WriteWav16: RIFF size at 4, channels at 22, rate at 24, data size at 40,
    // samples from 44. "header only" therefore keeps a correct header that announces data which is
    // not there.
    const std::vector<BadBytes> cases = {
        {"one byte", {0x52}, true},
        {"random", RandomBytes(4096, 2), true},
        {"a module", soundtest::WriteTestModule(Default), true},
        {"zero channels", Patched<uint16_t>(wav, 22, 0), true},
        {"rate 0", Patched<uint32_t>(wav, 24, 0), true},
        {"header only", Cut(wav, 44), true},
        {"data size beyond the file", Patched<uint32_t>(wav, 40, 0x7FFFFFF0), false},
        {"RIFF size beyond the file", Patched<uint32_t>(wav, 4, 0xFFFFFFF0), false},
        {"flac cut in half", Cut(flac, flac.size() / 2), false},
        {"ogg cut in half", Cut(ogg, ogg.size() / 2), false},
        {"flac noise after the header", [&] {
             std::vector<uint8_t> b = flac;
             const std::vector<uint8_t> noise = RandomBytes(b.size(), 3);
             // The first 200 bytes stay, signature and stream info among them, so the file still
             // looks like FLAC and the noise reaches the frame decoder.
             std::copy(noise.begin() + 200, noise.end(), b.begin() + 200);
             return b;
         }(), false},
    };
    for (const BadBytes& c : cases) {
        SCOPED_TRACE(c.name);
        const snd::Handle s = snd::SampleLoad(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), 16, 0);
        if (c.mustRefuse) {
            EXPECT_EQ(s, 0u);
        }
        if (s == 0) continue;
        snd::SamplePlayEx(s, 0, -1, 100, snd::kPanUnchanged, false);
        // Rendering matters as much as loading, since damage that got past the load can still show
        // up while the sample is mixed.
        Render(8820);
        snd::SampleFree(s);
    }
    EXPECT_EQ(snd::SampleLoad(nullptr, 100, 16, 0), 0u);
    EXPECT_EQ(snd::SampleLoad(wav.data(), 0, 16, 0), 0u);
    EXPECT_EQ(snd::SampleLoad(wav.data(), static_cast<uint32_t>(wav.size()), 0, 0), 0u) << "no playback allowed";
}

}  // namespace
