// The demo's screens drawn offscreen from the generated data file, as the
// script draws them, and compared with reference pictures in reference/.
//
// ROROZ_UPDATE_REFERENCES=1 writes the references from this build instead of
// comparing (and says which it wrote); look at them before keeping them.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "demo_screens.h"
#include "image_compare.h"

namespace {

using screens::DemoWorld;
using screens::kHeight;
using screens::kWidth;
using screens::NamedScreen;
using screens::Screen;

DemoWorld* world = nullptr;

// Draws one screen from the GL state the loading left, on a black screen
// with a clear depth buffer, and puts that state back afterwards.
PixelImage Draw(const Screen& screen) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    screen.draw(*world);
    PixelImage image = world->gl.ReadPixels();
    glPopAttrib();
    return image;
}

bool Updating() {
    const char* update = std::getenv("ROROZ_UPDATE_REFERENCES");
    return update && std::string(update) == "1";
}

class ScreensTest : public testing::TestWithParam<Screen> {
protected:
    static void SetUpTestSuite() { world = new DemoWorld(SCREENS_DATA_FILE); }
    static void TearDownTestSuite() {
        delete world;
        world = nullptr;
    }
    void SetUp() override {
        ASSERT_EQ(world->Problem(), "") << "from " << SCREENS_DATA_FILE;
    }
};

TEST_P(ScreensTest, MatchesItsReference) {
    const Screen& screen = GetParam();
    const PixelImage image = Draw(screen);
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    const std::filesystem::path reference = std::filesystem::path(SCREENS_REFERENCE_DIR) / (screen.name + ".png");

    if (Updating()) {
        ASSERT_TRUE(screens::SavePng(image, reference.string())) << "cannot write " << reference;
        std::printf("wrote reference %s\n", reference.c_str());
        return;
    }

    const std::optional<PixelImage> expected = screens::LoadPng(reference.string());
    ASSERT_TRUE(expected.has_value()) << "no reference picture " << reference
                                      << "; run with ROROZ_UPDATE_REFERENCES=1 to write it";
    const screens::ImageDifference difference = screens::Compare(image, *expected);
    if (screens::WithinTolerance(difference)) return;

    const std::filesystem::path actualDir = SCREENS_ACTUAL_DIR;
    std::filesystem::create_directories(actualDir);
    const std::filesystem::path actual = actualDir / (screen.name + ".png");
    const bool saved = screens::SavePng(image, actual.string());
    ADD_FAILURE() << screen.name << " differs from " << reference << ": "
                  << (difference.sameSize ? "" : "the sizes differ; ") << "mean difference "
                  << difference.meanAbsolute << " per channel (at most " << screens::kMaxMeanAbsolute << "), "
                  << difference.farShare * 100.0 << "% of pixels off by more than " << screens::kFarChannel
                  << " (at most " << screens::kMaxFarShare * 100.0 << "%); the drawn picture is "
                  << (saved ? actual.string() : std::string("not saved (cannot write ") + actual.string() + ")");
}

INSTANTIATE_TEST_SUITE_P(Demo, ScreensTest, testing::ValuesIn(screens::DemoScreens()),
                         [](const testing::TestParamInfo<Screen>& info) { return info.param.name; });

// Checks that hold whatever the references say: the flash is the picture
// half-way to white, and the same frame drawn twice is the same picture.
class ScreenRules : public ScreensTest {};

TEST_F(ScreenRules, AFlashIsThePictureHalfWayToWhite) {
    const PixelImage plain = Draw(NamedScreen("flicker_plain"));
    const PixelImage flash = Draw(NamedScreen("flicker_flash"));
    ASSERT_EQ(plain.pixels.size(), flash.pixels.size());
    size_t off = 0;
    double plainSum = 0, flashSum = 0;
    for (size_t i = 0; i < plain.pixels.size(); ++i) {
        const Rgba p = plain.pixels[i], f = flash.pixels[i];
        for (auto [pc, fc] : {std::pair{p.r, f.r}, std::pair{p.g, f.g}, std::pair{p.b, f.b}}) {
            off += std::abs(fc - (pc + 255) / 2.0) > 2.0;
            plainSum += pc;
            flashSum += fc;
        }
    }
    EXPECT_EQ(off, 0u) << "channels not half-way between the picture and white";
    // The picture is not white already, so the flash is visibly lighter.
    EXPECT_GT(flashSum - plainSum, 40.0 * 3 * static_cast<double>(plain.pixels.size()));
}

TEST_F(ScreenRules, DrawingAScreenAgainGivesTheSamePicture) {
    for (const char* name : {"title", "b3_150", "credits"}) {
        SCOPED_TRACE(name);
        const PixelImage first = Draw(NamedScreen(name));
        const PixelImage second = Draw(NamedScreen(name));
        EXPECT_TRUE(first.pixels == second.pixels);
    }
}

}  // namespace
