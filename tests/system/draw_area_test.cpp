// The picture scaled into a screen that offers no mode of its size: where it
// lands, the viewport in the picture's pixels, and clears that keep the bars
// black, read back from an offscreen context.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "gl_offscreen.h"
#include "system/draw_area.h"
#include "system/system.h"

namespace {

struct FitCase {
    int screenWidth, screenHeight;
    DrawArea expected;
};

TEST(DrawArea, ThePictureFillsTheHeightOrTheWidthAndIsCentred) {
    const FitCase cases[] = {
        {640, 480, {0, 0, 640, 480}},      // its own size
        {1024, 768, {0, 0, 1024, 768}},    // 4:3, larger
        {800, 600, {0, 0, 800, 600}},
        {1920, 1080, {240, 0, 1440, 1080}},  // wide: bars left and right
        {1366, 768, {171, 0, 1024, 768}},    // odd margin: the extra pixel goes right
        {1280, 1024, {0, 32, 1280, 960}},    // 5:4, taller: bars top and bottom
        {320, 240, {0, 0, 320, 240}},        // smaller than the picture
        {0, 768, {}},
        {1024, -1, {}},
    };
    for (const FitCase& c : cases) {
        const DrawArea area = FitPicture(640, 480, c.screenWidth, c.screenHeight);
        SCOPED_TRACE(std::to_string(c.screenWidth) + "x" + std::to_string(c.screenHeight));
        EXPECT_EQ(area.x, c.expected.x);
        EXPECT_EQ(area.y, c.expected.y);
        EXPECT_EQ(area.width, c.expected.width);
        EXPECT_EQ(area.height, c.expected.height);
    }
    EXPECT_EQ(FitPicture(0, 480, 1024, 768).width, 0);
}

class ScaledPicture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok()) << gl.error();
        system.settings.width = 640;
        system.settings.height = 480;
    }

    GlOffscreen gl{200, 100};
    System system;
};

TEST_F(ScaledPicture, WithoutAnAreaTheViewportIsTakenAsItIs) {
    GLint viewport[4];
    system.Viewport(3, 4, 50, 60);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 3);
    EXPECT_EQ(viewport[1], 4);
    EXPECT_EQ(viewport[2], 50);
    EXPECT_EQ(viewport[3], 60);
}

TEST_F(ScaledPicture, ViewportsScaleIntoTheArea) {
    // 640 x 480 into 120 x 90 at (40, 5): a factor of 3/16.
    system.SetDrawArea(DrawArea{40, 5, 120, 90}, 200, 100);
    struct Case {
        int x, y, width, height;
        int expected[4];
    } cases[] = {
        {0, 0, 640, 480, {40, 5, 120, 90}},
        {0, 60, 640, 360, {40, 16, 120, 68}},  // a 16:9 band: rows 60..420 -> 11.25..78.75
        {320, 240, 320, 240, {100, 50, 60, 45}},
    };
    for (const Case& c : cases) {
        system.Viewport(c.x, c.y, c.width, c.height);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(viewport[i], c.expected[i]) << "case " << c.y << " field " << i;
    }
}

TEST_F(ScaledPicture, ClearsKeepTheBarsBlackAndFillTheArea) {
    system.SetDrawArea(DrawArea{40, 5, 120, 90}, 200, 100);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    system.Clear();
    PixelImage image = gl.ReadPixels();  // row 0 at the top
    const Rgba white{255, 255, 255, 255};
    const Rgba black{0, 0, 0, 255};
    EXPECT_EQ(image.At(40, 100 - 1 - 5), white);      // bottom-left of the area
    EXPECT_EQ(image.At(159, 100 - 1 - 94), white);    // top-right of the area
    EXPECT_EQ(image.At(39, 50), black);               // left bar
    EXPECT_EQ(image.At(160, 50), black);              // right bar
    EXPECT_EQ(image.At(100, 100 - 1 - 4), black);     // bottom bar
    EXPECT_EQ(image.At(100, 100 - 1 - 95), black);    // top bar

    // The clear colour is the frame's, not the bars': the next frame's clear
    // is white again, and a quad over the whole viewport stays in the area.
    GLfloat colour[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
    EXPECT_EQ(colour[0], 1.0f);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1.0f, 0.0f, 0.0f);
    glRectf(-2.0f, -2.0f, 2.0f, 2.0f);
    image = gl.ReadPixels();
    EXPECT_EQ(image.At(100, 50), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(image.At(20, 50), black);
    EXPECT_EQ(image.At(100, 99), black);
}

}  // namespace
