/*
 * Tests the building blocks of the video capture separately: the command line, the number of sound
 * samples per frame, the scaling of the picture, the mixer that runs on demand and the clock with
 * a fixed step. They meet in the offline sound test, which pulls the mixer in the same per-frame
 * portions that the sample-share test checks on their own. Two things are shared by the whole
 * process and must be put back: the sound device, freed after each offline test, and the platform
 * clock, reset to nullptr by the clock test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "sound/sound_device.h"
#include "sound/sound_library.h"
#include "sound_fixtures.h"
#include "system/capture/box_filter.h"
#include "system/capture/capture_options.h"
#include "system/frame_audio.h"
#include "system/system.h"
#include "temp_dir.h"

namespace {

// ---- arguments ---------------------------------------------------------------

struct ArgumentCase {
    std::vector<std::string> arguments;
    bool ok;
    // Looked for anywhere in the message, so the wording around it may change. Not used when ok is
    // true.
    const char* errorPart;  // a piece of the message when refused
};

bool Parse(const std::vector<std::string>& arguments, CaptureOptions* options, std::string* error) {
    // The first entry carries a directory so that the defaults test can show only the last part
    // becoming the program name. The pointers added below borrow from the caller's strings, which
    // outlive the call.
    std::vector<const char*> argv = {"/some/where/roroz-capture"};
    for (const std::string& a : arguments) argv.push_back(a.c_str());
    return ParseCaptureArguments(static_cast<int>(argv.size()), argv.data(), "A.DAT", options, error);
}

TEST(CaptureArguments, DefaultsAreTheDemoAt640x480And60Fps) {
    CaptureOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"demo.mp4"}, &options, &error)) << error;
    EXPECT_EQ(options.program, "roroz-capture");
    EXPECT_EQ(options.container, CaptureContainer::Mp4);
    EXPECT_EQ(options.dataFile, "A.DAT");
    EXPECT_EQ(options.width, 640);
    EXPECT_EQ(options.height, 480);
    EXPECT_EQ(options.fps, 60);
    EXPECT_EQ(options.supersample, 1);
    EXPECT_EQ(options.crf, 18);
    EXPECT_FALSE(options.quiet);
}

TEST(CaptureArguments, EveryOptionIsTaken) {
    TempDir dir;
    CaptureOptions options;
    std::string error;
    // Covers an extension in capitals as well, and 0 as a valid --crf rather than a sign for "not
    // given".
    ASSERT_TRUE(Parse({"--dat", "x.dat", "--size", "1280x720", "--fps", "25", "--supersample", "3", "--crf", "0",
                       "--quiet", "OUT.MKV"},
                      &options, &error))
        << error;
    EXPECT_EQ(options.container, CaptureContainer::Mkv);
    EXPECT_EQ(options.dataFile, "x.dat");
    EXPECT_EQ(options.width, 1280);
    EXPECT_EQ(options.height, 720);
    EXPECT_EQ(options.fps, 25);
    EXPECT_EQ(options.supersample, 3);
    EXPECT_EQ(options.crf, 0);
    EXPECT_TRUE(options.quiet);
    // A directory, named with or without the slash, takes PNG frames.
    ASSERT_TRUE(Parse({"frames/"}, &options, &error));
    EXPECT_EQ(options.container, CaptureContainer::PngDirectory);
    // This path has no trailing slash and is recognised because the directory exists. A bare name
    // such as "demo", with neither slash nor known extension, is refused in the test below.
    ASSERT_TRUE(Parse({dir.path().string()}, &options, &error));
    EXPECT_EQ(options.container, CaptureContainer::PngDirectory);
    // Stills: in order, once each, whatever order they were given in.
    ASSERT_TRUE(Parse({"--frames", "940,30,120,30,0", "frames/"}, &options, &error)) << error;
    // 940, 30, 120, 30, 0 comes out sorted, with the second 30 dropped.
    EXPECT_EQ(options.frames, (std::vector<int64_t>{0, 30, 120, 940}));
    // Odd sizes are fine where nothing halves the chroma.
    ASSERT_TRUE(Parse({"--size", "161x121", "frames/"}, &options, &error)) << error;
    // The same options object goes through every parse. The stills stored two calls earlier must
    // not count here, because a list of stills is refused for an mkv output.
    ASSERT_TRUE(Parse({"--size", "161x121", "a.mkv"}, &options, &error)) << error;
}

TEST(CaptureArguments, RefusalsNameTheProblem) {
    // Several values sit just past a limit: 241 for --fps, 9 for --supersample, 52 for --crf,
    // 16385 for a side, 100000000 for a still. The accepted rows hold the other side of some of
    // them: 16384, 8 and 99999999. Odd sizes are refused here for mp4, though the test above takes
    // them for mkv and PNG.
    const ArgumentCase cases[] = {
        {{}, false, "no output"},
        {{"demo.avi"}, false, "unknown output kind"},
        {{"demo"}, false, "unknown output kind"},
        {{"a.mp4", "b.mp4"}, false, "more than one output"},
        {{"a.mp4", "--bogus"}, false, "unknown option --bogus"},
        {{"a.mp4", "--fps"}, false, "--fps needs a value"},
        {{"a.mp4", "--fps", "0"}, false, "--fps"},
        {{"a.mp4", "--fps", "241"}, false, "--fps"},
        {{"a.mp4", "--fps", "-5"}, false, "--fps"},
        {{"a.mp4", "--fps", "30fps"}, false, "--fps"},
        {{"a.mp4", "--size", "640"}, false, "--size"},
        {{"a.mp4", "--size", "640x"}, false, "--size"},
        {{"a.mp4", "--size", "8x8"}, false, "--size"},
        {{"a.mp4", "--size", "16385x480"}, false, "--size"},
        {{"a.mp4", "--size", "99999999999x480"}, false, "--size"},
        {{"a.mp4", "--supersample", "0"}, false, "--supersample"},
        {{"a.mp4", "--supersample", "9"}, false, "--supersample"},
        {{"a.mp4", "--crf", "52"}, false, "--crf"},
        {{"a.mp4", "--dat", ""}, false, "--dat"},
        {{"a.mp4", "--size", "641x480"}, false, "even"},
        {{"a.mp4", "--size", "640x481"}, false, "even"},
        {{"a.mp4", "--size", "16384x16384", "--supersample", "8"}, true, ""},  // the GL decides at run time
        {{"a.mp4", "--frames", "3"}, false, "PNG"},
        {{"a.mkv", "--frames", "3"}, false, "PNG"},
        {{"out/", "--frames", ""}, false, "--frames"},
        {{"out/", "--frames", "1,,2"}, false, "--frames"},
        {{"out/", "--frames", "1,"}, false, "--frames"},
        {{"out/", "--frames", "-1"}, false, "--frames"},
        {{"out/", "--frames", "1 2"}, false, "--frames"},
        {{"out/", "--frames", "100000000"}, false, "--frames"},
        {{"out/", "--frames", "99999999"}, true, ""},
    };
    for (const ArgumentCase& c : cases) {
        // The arguments joined into one string, so that a failure shows which command line caused
        // it.
        std::string joined;
        for (const std::string& a : c.arguments) joined += a + " ";
        CaptureOptions options;
        std::string error;
        EXPECT_EQ(Parse(c.arguments, &options, &error), c.ok) << joined;
        if (!c.ok) {
            EXPECT_NE(error.find(c.errorPart), std::string::npos) << joined << ": " << error;
        }
    }
}

// ---- the sound of each frame ---------------------------------------------------

TEST(FrameAudio, FramesTakeTheirShareWithoutDrift) {
    // The pairs mix an even division (44100 / 60 = 735) with ones that leave a remainder, and
    // include a single frame per second.
    const struct {
        uint32_t rate;
        uint32_t fps;
    } cases[] = {{44100, 60}, {44100, 144}, {48000, 7}, {44100, 1}, {8000, 240}};
    for (const auto& c : cases) {
        const uint32_t floor = c.rate / c.fps;
        uint64_t total = 0;
        // Not a multiple of any frame rate above except 1, so the run stops partway through a
        // second and the expected total is rounded down: 10007 * 306.25 = 3064643.75 gives
        // 3064643.
        const uint64_t frames = 10007;
        for (uint64_t k = 0; k < frames; ++k) {
            const uint32_t n = AudioSamplesOfFrame(k, c.rate, c.fps);
            // No frame may differ from the plain quotient by more than one extra sample. The total
            // below then shows that the extras are handed out in the right number.
            ASSERT_TRUE(n == floor || n == floor + 1) << c.rate << "/" << c.fps << " frame " << k << ": " << n;
            total += n;
        }
        EXPECT_EQ(total, frames * c.rate / c.fps) << c.rate << "/" << c.fps;
    }
    // 44100 / 144 = 306.25: one frame in four carries the extra sample.
    EXPECT_EQ(AudioSamplesOfFrame(0, 44100, 144), 306u);
    // The totals after each frame are multiples of 306.25 rounded down: 306, 612, 918, 1225. Frame
    // 3 therefore takes 1225 - 918 = 307. After 144 frames the total is exactly one second.
    EXPECT_EQ(AudioSamplesOfFrame(3, 44100, 144), 307u);
    EXPECT_EQ(AudioSamplesBefore(144, 44100, 144), 44100u);
}

// ---- the picture --------------------------------------------------------------

TEST(BoxFilter, FlipsRowsAndAveragesEachBlockRounded) {
    // 2 x 2 output from 4 x 4 input, bottom row first.
    std::vector<uint8_t> in(4 * 4 * 4, 0);
    // Writes one RGBA pixel into the 4 x 4 input, with y counted from the bottom row.
    auto set = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        uint8_t* p = &in[(static_cast<size_t>(y) * 4 + x) * 4];
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = a;
    };
    // Bottom-left block (rows 0-1, columns 0-1): red 0, 1, 1, 1 -> 0.75 -> 1.
    set(0, 0, 0, 10, 0, 255);
    set(1, 0, 1, 10, 0, 255);
    set(0, 1, 1, 10, 0, 255);
    set(1, 1, 1, 10, 0, 255);
    // Top-right block: blue 255, 0, 0, 0 -> 63.75 -> 64; alpha 1, 0, 0, 0 -> 0.25 -> 0.
    set(2, 2, 0, 0, 255, 1);
    // Filled with 99 so that a byte the filter fails to write shows up, even where the expected
    // result is 0.
    std::vector<uint8_t> out(2 * 2 * 4, 99);
    // The two sizes are those of the output. The input is larger by the factor on each side, here
    // 2 * 2 = 4 pixels.
    BoxFilterFlip(in.data(), 2, 2, 2, out.data());
    // Output row 0 is the top: the top-right block lands at (1, 0).
    const uint8_t topRight[4] = {0, 0, 64, 0};
    const uint8_t bottomLeft[4] = {1, 10, 0, 255};
    EXPECT_EQ(0, std::memcmp(&out[(0 * 2 + 1) * 4], topRight, 4));
    EXPECT_EQ(0, std::memcmp(&out[(1 * 2 + 0) * 4], bottomLeft, 4));
    const uint8_t zero[4] = {0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(&out[(0 * 2 + 0) * 4], zero, 4));

    // Factor 1 only flips.
    std::vector<uint8_t> one(4 * 4 * 4);
    BoxFilterFlip(in.data(), 4, 4, 1, one.data());
    for (int y = 0; y < 4; ++y) {
        // A row is 4 pixels of 4 bytes, hence 16. Output row 0 must equal input row 3, and so on.
        EXPECT_EQ(0, std::memcmp(&one[static_cast<size_t>(y) * 16], &in[static_cast<size_t>(3 - y) * 16], 16)) << y;
    }
}

// ---- the offline sound output ----------------------------------------------------

class OfflineOutput : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so the next test starts without a device. The first test
    // depends on that when it expects a pull before Init to be refused.
    void TearDown() override { snd::Free(); }
};

TEST_F(OfflineOutput, MixesOnlyWhenPulledAndReportsThePositionAtTheEndOfThePull) {
    float buffer[64] = {};
    EXPECT_FALSE(snd::MixOffline(buffer, 32));  // not started
    ASSERT_TRUE(snd::Init(snd::OfflineOutput, 44100, snd::kDeviceFlags));

    soundtest::TestModule module;
    module.speed = 3;
    const std::vector<uint8_t> bytes = soundtest::WriteTestModule(module);
    const snd::Handle music = snd::MusicLoad(bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
    ASSERT_NE(music, 0u);
    ASSERT_TRUE(snd::MusicPlayEx(music, 0, snd::kMusicPlayFlags, false));
    // Nothing advances until pulled, however long one waits.
    EXPECT_EQ(snd::ChannelGetPosition(music), 0u);

    // Pulled in frame-sized pieces, it reads exactly the row reached by the
    // samples pulled, with nothing held back as a sound card would.
    const double rowFrames = soundtest::RowFrames(module, 44100);
    // Five and a half rows end in the middle of row 5, counted from 0, so rounding to whole
    // samples cannot tip the position into a neighbouring row.
    const uint32_t wanted = static_cast<uint32_t>(rowFrames * 5.5);
    // Two floats, left and right, for each sample frame. Counts passed to MixOffline are in
    // frames, so both the size and the offset below are doubled.
    std::vector<float> sound(static_cast<size_t>(wanted) * 2);
    uint32_t pulled = 0;
    float peak = 0.0f;
    for (uint64_t k = 0; pulled < wanted; ++k) {
        // The portion is 735 at this rate. The last one is cut to what is still wanted, which
        // keeps the mixer inside the buffer and the position at 5.5 rows.
        const uint32_t n = std::min(AudioSamplesOfFrame(k, 44100, 60), wanted - pulled);
        ASSERT_TRUE(snd::MixOffline(&sound[static_cast<size_t>(pulled) * 2], n));
        pulled += n;
    }
    for (float v : sound) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.01f);  // the note sounds
    // The upper 16 bits of the position hold the row.
    EXPECT_EQ(snd::ChannelGetPosition(music) >> 16, 5u);

    // A global stop gives silence and keeps the position.
    ASSERT_TRUE(snd::Stop());
    // Filled with 1 so that the stopped mixer has to write the silence itself; leaving the buffer
    // alone would fail. 1024 frames take 2048 floats.
    std::vector<float> quiet(2048, 1.0f);
    ASSERT_TRUE(snd::MixOffline(quiet.data(), 1024));
    for (float v : quiet) ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(snd::ChannelGetPosition(music) >> 16, 5u);
    snd::MusicFree(music);
}

TEST_F(OfflineOutput, IsNotPulledOnAnotherDevice) {
    ASSERT_TRUE(snd::Init(snd::NullOutput, 44100, snd::kDeviceFlags));
    float buffer[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_FALSE(snd::MixOffline(buffer, 4));
    // A refused pull leaves the caller's data as it was, so the return value has to be checked
    // before the buffer is used.
    EXPECT_EQ(buffer[0], 1.0f);
}

// ---- the fixed frame clock --------------------------------------------------------

uint32_t fakeNow = 0;
// Each reading moves time on by 977 ms, about 30 engine frames, so a single use of the real clock
// in fixed mode would stand out.
uint32_t LeapingClock() { return fakeNow += 977; }  // real time races on

class CountingSink final : public FrameSink {
public:
    // Called from within Swap, after the clock has moved: the first time recorded is one step, not
    // 0.
    void FramePresented(System& system) override { times.push_back(system.GetTime()); }
    std::vector<float> times;
};

TEST(FixedFrameTime, EachSwapLastsExactlyItsShareWhateverTheRealTime) {
    platform::SetClock(LeapingClock);
    System system;
    CountingSink sink;
    system.frameSink = &sink;
    system.SetFrameRate(30);  // engine frames of 33 ms
    system.SetFixedFrameTime(1000.0 / 60.0);
    system.SetTime(0);
    for (int i = 0; i < 120; ++i) system.Swap();
    // Reset before the assertion, which leaves the test on failure and would otherwise hand the
    // leaping clock to later tests.
    platform::SetClock(nullptr);
    ASSERT_EQ(sink.times.size(), 120u);
    // A sixtieth of a second in engine frames of 33 ms: 16.667 / 33 = 0.505. After 120 swaps the
    // clock reads about 60.6. The wider tolerance there allows for float rounding adding up over
    // the run.
    const double step = (1000.0 / 60.0) / 33.0;
    EXPECT_NEAR(sink.times[0], step, 1e-6);
    EXPECT_NEAR(sink.times[119], 120 * step, 1e-3);

    // Back to real time: the leaping clock counts again.
    platform::SetClock(LeapingClock);
    // A fixed time of 0 switches back to the platform clock.
    system.SetFixedFrameTime(0);
    system.SetTime(0);
    system.Swap();
    platform::SetClock(nullptr);
    // One reading later the clock has gained at least 977 / 33 = 29.6 engine frames, against 0.505
    // for a fixed step, so 20 separates the two modes clearly.
    EXPECT_GT(sink.times.back(), 20.0f);
}

}  // namespace
