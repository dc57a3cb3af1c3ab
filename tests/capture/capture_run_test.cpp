// roroz-capture as a user runs it: the short demo into PNG + WAV, MP4 and
// MKV, with DISPLAY unset, checked against libopenmpt rendering the demo's
// module alone and reopened through libavformat.

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "image_compare.h"
#include "system/frame_audio.h"
#include "system/system.h"
#include "temp_dir.h"
#include "vfs/file_system.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kRate = 44100;
constexpr int kFps = 30;
constexpr const char* kSmall = "160x120";

std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ChildResult Capture(const fs::path& dir, const std::vector<std::string>& arguments, int timeoutMs = 600000) {
    return RunChild(CAPTURE_EXE, arguments, dir, timeoutMs, {"DISPLAY", "WAYLAND_DISPLAY"});
}

// 16-bit stereo samples of a WAV the capture wrote (its header is 44 bytes).
std::vector<int16_t> WavSamples(const fs::path& path) {
    const std::vector<uint8_t> bytes = ReadBytes(path);
    std::vector<int16_t> samples;
    if (bytes.size() < 44 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return samples;
    samples.resize((bytes.size() - 44) / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>(bytes[44 + i * 2] | (bytes[45 + i * 2] << 8));
    }
    return samples;
}

size_t CountFrames(const fs::path& dir) {
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().rfind("frame_", 0) == 0) ++count;
    }
    return count;
}

fs::path FramePath(const fs::path& dir, size_t frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06zu.png", frame);
    return dir / name;
}

// The demo's module, read from the data file as the demo reads it.
std::vector<uint8_t> DemoModule() {
    System system;
    FileSystem files(&system);
    if (!files.Mount(SourceKind::DataFile, FAST_DATA, nullptr, 0)) return {};
    MemoryFile* file = files.Open("borvadrum.it");
    std::vector<uint8_t> bytes;
    if (file && file->present) bytes.assign(file->bytes.data(), file->bytes.data() + file->size);
    files.Close();
    return bytes;
}

// The two PNG + WAV captures of the short demo, made once, at the same time
// (each mostly waits on its own threads handing frames on).
struct Captures {
    Captures() {
        const std::vector<std::string> unset = {"DISPLAY", "WAYLAND_DISPLAY"};
        ChildProcess a(CAPTURE_EXE, {"a/", "--dat", FAST_DATA, "--size", kSmall, "--fps", std::to_string(kFps)},
                       dir.path(), {}, unset, "a-output.txt");
        ChildProcess b(CAPTURE_EXE,
                       {"b/", "--dat", FAST_DATA, "--size", kSmall, "--fps", std::to_string(kFps), "--quiet"},
                       dir.path(), {}, unset, "b-output.txt");
        for (auto [process, result] : {std::pair{&a, &first}, std::pair{&b, &second}}) {
            result->ended = process->WaitForExit(600000, &result->exitCode);
            result->output = process->Output();
        }
    }
    fs::path A() const { return dir.path() / "a"; }
    fs::path B() const { return dir.path() / "b"; }
    TempDir dir;
    ChildResult first;
    ChildResult second;
};

const Captures& Shared() {
    static const Captures captures;
    return captures;
}

TEST(CapturePng, FrameCountIsTheSoundsLengthTimesTheFrameRate) {
    const Captures& c = Shared();
    ASSERT_TRUE(c.first.ended);
    ASSERT_EQ(c.first.exitCode, 0) << c.first.output;
    // Not quiet: one summary line; quiet: nothing.
    EXPECT_NE(c.first.output.find("wrote a/"), std::string::npos) << c.first.output;
    EXPECT_EQ(c.second.output, "");
    const size_t frames = CountFrames(c.A());
    const size_t samples = WavSamples(c.A() / "audio.wav").size() / 2;
    EXPECT_GT(frames, 30u * kFps);  // the short demo plays for more than half a minute
    const double expected = static_cast<double>(samples) * kFps / kRate;
    EXPECT_NEAR(static_cast<double>(frames), expected, 1.0);
    // And the pictures are the demo's: the first frame is the title.
    const std::optional<PixelImage> first = screens::LoadPng(FramePath(c.A(), 0).string());
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->width, 160);
    EXPECT_EQ(first->height, 120);
}

TEST(CapturePng, TwoCapturesAreByteIdentical) {
    const Captures& c = Shared();
    ASSERT_EQ(c.second.exitCode, 0) << c.second.output;
    const size_t frames = CountFrames(c.A());
    ASSERT_EQ(CountFrames(c.B()), frames);
    EXPECT_TRUE(ReadBytes(c.A() / "audio.wav") == ReadBytes(c.B() / "audio.wav"));
    for (size_t k = 0; k < frames; ++k) {
        ASSERT_TRUE(ReadBytes(FramePath(c.A(), k)) == ReadBytes(FramePath(c.B(), k))) << "frame " << k;
    }
}

TEST(CapturePng, StillsAreTheWholeCapturesFramesAndItsSoundUpToTheLast) {
    const Captures& c = Shared();
    ASSERT_EQ(c.first.exitCode, 0) << c.first.output;
    TempDir dir;
    const ChildResult run = Capture(dir.path(), {"s/", "--dat", FAST_DATA, "--size", kSmall, "--fps",
                                                 std::to_string(kFps), "--frames", "120,10,45", "--quiet"});
    ASSERT_TRUE(run.ended);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(CountFrames(dir.path() / "s"), 3u);
    for (size_t k : {10, 45, 120}) {
        EXPECT_TRUE(ReadBytes(FramePath(dir.path() / "s", k)) == ReadBytes(FramePath(c.A(), k))) << "frame " << k;
    }
    // The sound of frames 0 to 120, as the whole capture has it.
    const std::vector<int16_t> stills = WavSamples(dir.path() / "s" / "audio.wav");
    std::vector<int16_t> whole = WavSamples(c.A() / "audio.wav");
    ASSERT_EQ(stills.size(), AudioSamplesBefore(121, kRate, kFps) * 2);
    ASSERT_GE(whole.size(), stills.size());
    whole.resize(stills.size());
    EXPECT_TRUE(stills == whole);
}

// libopenmpt playing the demo's module alone, from its start, as the demo
// plays its main music (looped).
struct Reference {
    explicit Reference(const std::vector<uint8_t>& bytes) {
        mod = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr, nullptr, nullptr,
                                                 nullptr, nullptr, nullptr);
        if (mod) openmpt_module_set_repeat_count(mod, -1);
    }
    ~Reference() {
        if (mod) openmpt_module_destroy(mod);
    }
    // Renders up to the absolute sample `until`.
    void RenderTo(uint64_t until, std::vector<float>* keep = nullptr) {
        std::vector<float> buffer;
        while (rendered < until) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(4096, until - rendered));
            buffer.resize(n * 2);
            const size_t got = openmpt_module_read_interleaved_float_stereo(mod, kRate, n, buffer.data());
            if (keep) keep->insert(keep->end(), buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(got * 2));
            rendered += n;
            if (got == 0) break;
        }
    }
    openmpt_module* mod = nullptr;
    uint64_t rendered = 0;
};

TEST(CapturePng, TheFirstSecondIsTheModuleAsLibopenmptRendersIt) {
    const Captures& c = Shared();
    const std::vector<int16_t> wav = WavSamples(c.A() / "audio.wav");
    ASSERT_GE(wav.size(), kRate * 2);
    Reference reference(DemoModule());
    ASSERT_NE(reference.mod, nullptr);
    std::vector<float> expected;
    reference.RenderTo(kRate, &expected);
    ASSERT_EQ(expected.size(), kRate * 2);
    int worst = 0;
    double energy = 0.0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const float clipped = std::clamp(expected[i], -1.0f, 1.0f);
        const int want = static_cast<int>(std::lrint(clipped * 32767.0f));
        worst = std::max(worst, std::abs(want - wav[i]));
        energy += std::fabs(expected[i]);
    }
    EXPECT_GT(energy / expected.size(), 0.001);  // the music is playing, not silence
    EXPECT_LE(worst, 1);
}

// A flash frame is the picture at half strength over white: no channel of any
// pixel is dark. Every picture the demo flickers has dark pixels.
bool IsFlash(const PixelImage& image) {
    for (const Rgba& p : image.pixels) {
        if (p.r < 110 || p.g < 110 || p.b < 110) return false;
    }
    return true;
}

TEST(CapturePng, FlashFramesFallOnEveryEighthRowOfTheMusicHeard) {
    const Captures& c = Shared();
    Reference reference(DemoModule());
    ASSERT_NE(reference.mod, nullptr);
    const size_t frames = CountFrames(c.A());
    // Before the first scene with its own music the main music runs from its
    // start, so libopenmpt tells each frame's order and row: frame k is drawn
    // with the music heard up to its first sample.
    std::vector<int> order;
    std::vector<int> row;
    for (size_t k = 0; k < frames; ++k) {
        reference.RenderTo(AudioSamplesBefore(k, kRate, kFps));
        order.push_back(openmpt_module_get_current_order(reference.mod));
        row.push_back(openmpt_module_get_current_row(reference.mod));
        if (order.back() >= 10) break;  // a scene with its own sound follows
    }
    // The flicker phases: orders 1 to 4 and 6 to 9 (the cube scene plays
    // order 5); their first and last frames are left out.
    auto flicker = [](int o) { return (o >= 1 && o <= 4) || (o >= 6 && o <= 9); };
    int flashes = 0;
    int checked = 0;
    for (size_t k = 1; k + 1 < order.size(); ++k) {
        if (!flicker(order[k - 1]) || !flicker(order[k]) || !flicker(order[k + 1])) continue;
        const std::optional<PixelImage> image = screens::LoadPng(FramePath(c.A(), k).string());
        ASSERT_TRUE(image.has_value()) << k;
        const bool flash = IsFlash(*image);
        EXPECT_EQ(flash, row[k] % 8 == 0) << "frame " << k << " order " << order[k] << " row " << row[k];
        flashes += flash ? 1 : 0;
        ++checked;
    }
    EXPECT_GT(checked, 60);
    EXPECT_GT(flashes, 6);
}

// ---- video files -------------------------------------------------------------

struct Probe {
    bool opened = false;
    int streams = 0;
    AVCodecID video = AV_CODEC_ID_NONE;
    AVCodecID audio = AV_CODEC_ID_NONE;
    int width = 0;
    int height = 0;
    AVRational frameRate{0, 1};
    double seconds = 0.0;
    int sampleRate = 0;
};

Probe ProbeFile(const fs::path& path) {
    Probe probe;
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0) return probe;
    if (avformat_find_stream_info(context, nullptr) >= 0) {
        probe.opened = true;
        probe.streams = static_cast<int>(context->nb_streams);
        probe.seconds = context->duration > 0 ? static_cast<double>(context->duration) / AV_TIME_BASE : 0.0;
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            const AVStream* stream = context->streams[i];
            if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
                probe.video = stream->codecpar->codec_id;
                probe.width = stream->codecpar->width;
                probe.height = stream->codecpar->height;
                probe.frameRate = stream->avg_frame_rate;
            } else if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
                probe.audio = stream->codecpar->codec_id;
                probe.sampleRate = stream->codecpar->sample_rate;
            }
        }
    }
    avformat_close_input(&context);
    return probe;
}

TEST(CaptureVideo, Mp4AndMkvReopenWithTheStreamsSizeRateAndLengthAsked) {
    const Captures& c = Shared();
    const double demoSeconds = static_cast<double>(CountFrames(c.A())) / kFps;
    ASSERT_GT(demoSeconds, 30.0);
    const struct {
        const char* name;
        const char* size;
        int fps;
        AVCodecID video;
        AVCodecID audio;
        int width;
        int height;
        const char* supersample;
    } cases[] = {
        {"demo.mp4", "176x144", 24, AV_CODEC_ID_H264, AV_CODEC_ID_AAC, 176, 144, "1"},
        // 16:9, drawn at twice the size and filtered down.
        {"demo.mkv", "192x108", 12, AV_CODEC_ID_FFV1, AV_CODEC_ID_FLAC, 192, 108, "2"},
    };
    TempDir dir;
    for (const auto& k : cases) {
        const ChildResult run =
            Capture(dir.path(), {k.name, "--dat", FAST_DATA, "--size", k.size, "--fps", std::to_string(k.fps),
                                 "--supersample", k.supersample});
        ASSERT_TRUE(run.ended) << k.name;
        ASSERT_EQ(run.exitCode, 0) << k.name << ": " << run.output;
        EXPECT_FALSE(fs::exists(dir.path() / (std::string(k.name) + ".part")));
        long long frames = 0;
        const size_t said = run.output.find(std::string("wrote ") + k.name + ": ");
        ASSERT_NE(said, std::string::npos) << run.output;
        ASSERT_EQ(std::sscanf(run.output.c_str() + said + std::strlen(k.name) + 8, "%lld frames", &frames), 1)
            << run.output;
        const Probe probe = ProbeFile(dir.path() / k.name);
        ASSERT_TRUE(probe.opened) << k.name;
        EXPECT_EQ(probe.streams, 2) << k.name;
        EXPECT_EQ(probe.video, k.video) << k.name;
        EXPECT_EQ(probe.audio, k.audio) << k.name;
        EXPECT_EQ(probe.width, k.width) << k.name;
        EXPECT_EQ(probe.height, k.height) << k.name;
        EXPECT_EQ(probe.frameRate.num, k.fps * probe.frameRate.den) << k.name;
        EXPECT_EQ(probe.sampleRate, static_cast<int>(kRate)) << k.name;
        // As long as the frames written, to an audio packet.
        EXPECT_NEAR(probe.seconds, static_cast<double>(frames) / k.fps, 0.11) << k.name;
        // The script's phases end on whole frames: at another rate the demo
        // lasts as long to a frame or so per phase.
        EXPECT_NEAR(probe.seconds, demoSeconds, 2.0) << k.name;
    }
}

// ---- refusals ------------------------------------------------------------------

TEST(CaptureRefusals, SayWhatIsWrongAndLeaveNothingBehind) {
    TempDir dir;
    const std::string missing = (dir.path() / "nowhere" / "x.mp4").string();
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        const char* says;
        const char* leavesNo;  // relative to the working directory
    } cases[] = {
        {{"out.avi", "--dat", FAST_DATA}, 2, "unknown output kind", "out.avi"},
        {{"out.mp4", "--dat", FAST_DATA, "--size", "161x120"}, 2, "even", "out.mp4"},
        {{"out.mp4", "--dat", FAST_DATA, "--fps", "0"}, 2, "--fps", "out.mp4"},
        {{"out.mp4", "--dat", FAST_DATA, "--size", "16384x16384", "--supersample", "8"}, 2, "limit", "out.mp4"},
        {{"out.mp4", "--dat", "no-such.dat"}, 1, "no-such.dat", "out.mp4"},
        {{missing, "--dat", FAST_DATA}, 1, "cannot write", "nowhere"},
        {{"frames/", "--dat", "no-such.dat"}, 1, "no-such.dat", "frames"},
    };
    for (const auto& c : cases) {
        const ChildResult run = Capture(dir.path(), c.arguments, 120000);
        const std::string what = c.arguments[0] + " " + c.arguments.back();
        ASSERT_TRUE(run.ended) << what;
        EXPECT_EQ(run.exitCode, c.exitCode) << what << ": " << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << what << ": " << run.output;
        // One line (two with the usage after an argument error).
        const auto lines = std::count(run.output.begin(), run.output.end(), '\n');
        EXPECT_LE(lines, c.exitCode == 2 ? 2 : 1) << what << ": " << run.output;
        EXPECT_FALSE(fs::exists(dir.path() / c.leavesNo)) << what;
        EXPECT_FALSE(fs::exists(dir.path() / (std::string(c.leavesNo) + ".part"))) << what;
    }
}

TEST(CaptureInterrupt, CtrlCLeavesAPlayableFileOfWhatWasCaptured) {
    TempDir dir;
    ChildProcess child(CAPTURE_EXE, {"cut.mp4", "--dat", FAST_DATA, "--size", "320x240", "--quiet"}, dir.path(), {},
                       {"DISPLAY", "WAYLAND_DISPLAY"});
    const fs::path part = dir.path() / "cut.mp4.part";
    // Interrupt once some frames are in the file.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    std::error_code ignored;
    while (std::chrono::steady_clock::now() < deadline && child.Running() &&
           !(fs::exists(part) && fs::file_size(part, ignored) > 40000)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(child.Running()) << child.Output();
    ASSERT_TRUE(child.Interrupt());
    int exitCode = -1;
    ASSERT_TRUE(child.WaitForExit(60000, &exitCode));
    EXPECT_EQ(exitCode, 130) << child.Output();
    EXPECT_FALSE(fs::exists(part));
    const Probe probe = ProbeFile(dir.path() / "cut.mp4");
    ASSERT_TRUE(probe.opened);
    EXPECT_EQ(probe.streams, 2);
    EXPECT_GT(probe.seconds, 0.1);
    EXPECT_LT(probe.seconds, 30.0);  // cut short
}

}  // namespace
