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

// Packs the folder's demo, captures it at kFps into PNG frames and returns
// the centre pixel of each frame.
std::vector<Rgba> CaptureCentres(const TempDir& folder) {
    std::string error;
    TempDir work;
    const std::filesystem::path data = work.path() / "SYNC.DAT";
    EXPECT_TRUE(tpf::WriteFile(data, syncdemotest::PackFolder(folder.path()), &error)) << error;
    const std::filesystem::path out = work.path() / "frames";
    ChildProcess capture(CAPTURE_EXE,
                         {out.string() + "/", "--dat", data.string(), "--fps", std::to_string(kFps), "--size", "64x48",
                          "--quiet"},
                         work.path());
    int exitCode = -1;
    EXPECT_TRUE(capture.WaitForExit(300000, &exitCode)) << capture.Output();
    EXPECT_EQ(exitCode, 0) << capture.Output();
    std::vector<Rgba> centres;
    for (;;) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06zu.png", centres.size());
        const std::optional<PixelImage> frame = screens::LoadPng((out / name).string());
        if (!frame) break;
        centres.push_back(frame->At(frame->width / 2, frame->height / 2));
    }
    return centres;
}

bool White(const Rgba& p) { return p.r > 250 && p.g > 250 && p.b > 250; }

TEST(SyncDemoCapture, AFlashKeyedOnARowLandsOnTheFrameHoldingThatRowsFirstSample) {
    TempDir folder;
    // The green picture all along, white on row 21 alone; the demo ends at row 40.
    syncdemotest::WriteDemo(
        folder, syncdemotest::Manifest("end 40\n"),
        RocketDocument({{"part", {{0, 1.0f, 0}}}, {"flash", {{0, 0.0f, 0}, {kFlashRow, 1.0f, 0}, {kFlashRow + 1, 0.0f, 0}}}}),
        2);
    const std::vector<Rgba> centres = CaptureCentres(folder);

    const double seconds = RowSeconds(ReadAll(folder.path() / "song.mod"), kFlashRow);
    ASSERT_GT(seconds, 0.0);
    // The row's first sample, and the frame whose sound [k * rate / fps,
    // (k + 1) * rate / fps) holds it.
    const auto sample = static_cast<uint64_t>(std::ceil(seconds * kRate - 1e-6));
    const uint64_t expected = sample * kFps / kRate;
    size_t firstWhite = centres.size();
    for (size_t i = 0; i < centres.size(); ++i) {
        if (White(centres[i]) && firstWhite == centres.size()) firstWhite = i;
        if (!White(centres[i])) {
            EXPECT_GT(centres[i].g, 200) << "frame " << i << ": the green picture";
        }
    }
    EXPECT_NEAR(static_cast<double>(centres.size()), 40 * 0.12 * kFps, 2.0) << "4.8 s";
    EXPECT_EQ(firstWhite, expected) << "row " << kFlashRow << " starts at " << seconds << " s, sample " << sample;
}

TEST(SyncDemoCapture, WithoutAnEndTheDemoEndsWithItsSong) {
    TempDir folder;
    // One order of 64 rows: 7.68 s.
    syncdemotest::WriteDemo(folder, syncdemotest::Manifest(), RocketDocument({{"part", {{0, 1.0f, 0}}}}), 1);
    const std::vector<Rgba> centres = CaptureCentres(folder);
    EXPECT_NEAR(static_cast<double>(centres.size()), 64 * 0.12 * kFps, 2.0);
    for (size_t i = 0; i < centres.size(); ++i) EXPECT_GT(centres[i].g, 200) << "frame " << i;
}

}  // namespace
