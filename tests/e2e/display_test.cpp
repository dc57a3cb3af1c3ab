// The demo full screen on whatever display there is: in the display's own
// 640 x 480 mode where it offers one, else borderless at the desktop's size
// with the picture scaled to the screen's height. Run under X servers of
// several sizes (see CMakeLists.txt); a screenshot of the title, brought
// back to 640 x 480, must show the title picture filling the screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <filesystem>
#include <string>
#include <thread>

#include "app/demo_files.h"
#include "demo_process.h"
#include "demo_steps.h"
#include "image_compare.h"
#include "tests/support/temp_dir.h"
#include "x11_session.h"

namespace {

using Clock = std::chrono::steady_clock;

// The mean of each block of the screenshot's columns [left, left + span)
// that one picture pixel covers.
PixelImage ShrinkTo(const PixelImage& image, int left, int span, int width, int height) {
    PixelImage out;
    out.width = width;
    out.height = height;
    for (int y = 0; y < height; ++y) {
        const int y0 = y * image.height / height, y1 = std::max(y0 + 1, (y + 1) * image.height / height);
        for (int x = 0; x < width; ++x) {
            const int x0 = left + x * span / width, x1 = std::max(x0 + 1, left + (x + 1) * span / width);
            unsigned sum[3] = {0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const Rgba p = image.At(sx, sy);
                    sum[0] += p.r;
                    sum[1] += p.g;
                    sum[2] += p.b;
                }
            const unsigned n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            out.pixels.push_back(Rgba{static_cast<uint8_t>(sum[0] / n), static_cast<uint8_t>(sum[1] / n),
                                      static_cast<uint8_t>(sum[2] / n), 255});
        }
    }
    return out;
}

TEST(Display, TheTitleFillsTheScreenWhetherOrNotItOffersTheMode) {
    X11Session x11;
    ASSERT_TRUE(x11.ok()) << "this test needs an X server (run under xvfb-run)";
    const PixelImage empty = x11.Screenshot();
    ASSERT_GT(empty.width, 0);
    const int screenWidth = empty.width;
    const int screenHeight = empty.height;

    TempDir dir;
    std::filesystem::copy_file(FAST_DATA, dir.path() / demo::kDataFile);
    DemoProcess demo(TRACED_EXE, dir.path(), {{"SDL_AUDIODRIVER", "dummy"}});

    // Screenshots while the title is on: the last one taken before the next
    // step's line counts.
    PixelImage shot;
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(60) && demo.Running()) {
        const size_t steps = TraceLines(demo.Output()).size();
        if (steps > 2) break;  // the title is over
        if (steps == 2) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));  // a few frames drawn
            PixelImage now = x11.Screenshot();
            if (TraceLines(demo.Output()).size() == 2) shot = std::move(now);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    const unsigned long window = x11.WaitForWindow("Roroz", 1000);
    int windowWidth = 0, windowHeight = 0;
    if (window) x11.Size(window, &windowWidth, &windowHeight);
    if (window) x11.PressKey(window, "Escape");
    int exitCode = -1;
    ASSERT_TRUE(demo.WaitForExit(20000, &exitCode)) << demo.Output();
    EXPECT_EQ(exitCode, 0) << demo.Output();

    const std::string said = screenWidth == 640 && screenHeight == 480
                                 ? "roroz: full screen in the display's 640x480 32-bit mode\n"
                                 : "roroz: the display offers no 640x480 32-bit mode: full screen at the desktop's " +
                                       std::to_string(screenWidth) + "x" + std::to_string(screenHeight);
    EXPECT_NE(demo.Output().find(said), std::string::npos) << demo.Output();
    EXPECT_EQ(windowWidth, screenWidth);
    EXPECT_EQ(windowHeight, screenHeight);

    ASSERT_GT(shot.width, 0) << "no screenshot while the title was on\n" << demo.Output();
    ASSERT_EQ(shot.width, screenWidth);
    const auto reference = screens::LoadPng(TITLE_REFERENCE);
    ASSERT_TRUE(reference) << TITLE_REFERENCE;
    // Every screen here is at least as wide as 4:3: the picture fills the
    // height, centred, with black bars at the sides of a wider one.
    const int span = screenHeight * 4 / 3;
    const int left = (screenWidth - span) / 2;
    for (int y = 0; y < screenHeight; y += 16) {
        for (int x = 0; x < left; x += 4) {
            EXPECT_EQ(shot.At(x, y), (Rgba{0, 0, 0, 255})) << x << "," << y;
            EXPECT_EQ(shot.At(screenWidth - 1 - x, y), (Rgba{0, 0, 0, 255})) << screenWidth - 1 - x << "," << y;
        }
    }
    const PixelImage seen = ShrinkTo(shot, left, span, 640, 480);
    const screens::ImageDifference difference = screens::Compare(seen, *reference);
    // Drawn at another size the picture's texels are filtered differently;
    // a picture not filling the screen, or drawn at 640 x 480 in a corner,
    // is far off.
    std::cout << screenWidth << "x" << screenHeight << ": mean difference " << difference.meanAbsolute
              << ", far share " << difference.farShare << std::endl;
    EXPECT_LT(difference.meanAbsolute, 6.0);
    EXPECT_LT(difference.farShare, 0.06);
    if (HasFailure()) {
        const std::string name = "display_" + std::to_string(screenWidth) + "x" + std::to_string(screenHeight) + ".png";
        screens::SavePng(shot, (std::filesystem::temp_directory_path() / name).string());
        std::cout << "screenshot kept in " << (std::filesystem::temp_directory_path() / name) << std::endl;
    }
}

}  // namespace
