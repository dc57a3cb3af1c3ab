// roroz-capture on a packed sync demo: a flash keyed on a row lands on the
// frame whose sound holds that row's first sample, the row's time taken
// from libopenmpt itself.

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "image_compare.h"
#include "sync_demo_folder.h"
#include "tpf/writer.h"

namespace {

using syncdemotest::RocketDocument;

constexpr int kFps = 60;
constexpr uint32_t kRate = 48000;  // the engine's default mixing rate
constexpr uint32_t kFlashRow = 21;

std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Where libopenmpt puts the start of the first order's row `row`, in seconds.
double RowSeconds(const std::vector<uint8_t>& module, uint32_t row) {
    openmpt_module* mod =
        openmpt_module_create_from_memory2(module.data(), module.size(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, nullptr);
    EXPECT_NE(mod, nullptr);
    if (mod == nullptr) return -1.0;
    const double seconds = openmpt_module_set_position_order_row(mod, 0, static_cast<int32_t>(row));
    openmpt_module_destroy(mod);
    return seconds;
}

TEST(SyncDemoCapture, AFlashKeyedOnARowLandsOnTheFrameHoldingThatRowsFirstSample) {
    TempDir folder;
    // The green picture all along, white on row 21 alone.
    syncdemotest::WriteDemo(
        folder, syncdemotest::Manifest("end 40\n"),
        RocketDocument({{"part", {{0, 1.0f, 0}}}, {"flash", {{0, 0.0f, 0}, {kFlashRow, 1.0f, 0}, {kFlashRow + 1, 0.0f, 0}}}}),
        2);
    std::vector<tpf::Entry> entries;
    for (const char* name : {"demo.manifest", "demo.rocket", "cube.lwo", "cube.lws", "green.bmp", "song.mod"}) {
        tpf::Entry entry;
        entry.name = name;
        entry.content = ReadAll(folder.path() / name);
        entries.push_back(std::move(entry));
    }
    const tpf::Image image = tpf::Build(entries);
    std::string error;
    const std::filesystem::path data = folder.path() / "SYNC.DAT";
    ASSERT_TRUE(tpf::WriteFile(data, image.bytes, &error)) << error;

    const std::filesystem::path out = folder.path() / "frames";
    ChildProcess capture(CAPTURE_EXE,
                         {out.string() + "/", "--dat", data.string(), "--fps", std::to_string(kFps), "--size", "64x48",
                          "--quiet"},
                         folder.path());
    int exitCode = -1;
    ASSERT_TRUE(capture.WaitForExit(300000, &exitCode)) << capture.Output();
    ASSERT_EQ(exitCode, 0) << capture.Output();

    const double seconds = RowSeconds(ReadAll(folder.path() / "song.mod"), kFlashRow);
    ASSERT_GT(seconds, 0.0);
    // The row's first sample, and the frame whose sound [k * rate / fps,
    // (k + 1) * rate / fps) holds it.
    const auto sample = static_cast<uint64_t>(std::ceil(seconds * kRate - 1e-6));
    const uint64_t expected = sample * kFps / kRate;

    std::optional<uint64_t> firstWhite;
    uint64_t frames = 0;
    for (;; ++frames) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06llu.png", static_cast<unsigned long long>(frames));
        const std::optional<PixelImage> frame = screens::LoadPng((out / name).string());
        if (!frame) break;
        const Rgba centre = frame->At(frame->width / 2, frame->height / 2);
        const bool white = centre.r > 250 && centre.g > 250 && centre.b > 250;
        if (white && !firstWhite) firstWhite = frames;
        if (!white) EXPECT_GT(centre.g, 200) << "frame " << frames << ": the green picture";
    }
    // The demo ends at row 40: 4.8 s.
    EXPECT_NEAR(static_cast<double>(frames), 40 * 0.12 * kFps, 2.0);
    ASSERT_TRUE(firstWhite.has_value());
    EXPECT_EQ(*firstWhite, expected) << "row " << kFlashRow << " starts at " << seconds << " s, sample " << sample;
}

}  // namespace
