// The drawing helper: font text, encoding, tiling noise.

#include <gtest/gtest.h>

#include <FreeImage.h>

#include <cmath>
#include <string>

#include "content/raster.h"
#include "system/bitmap_font.h"

namespace {

using content::Color;
using content::Raster;

bool IsWhite(Color c) { return c.r == 1.0f && c.g == 1.0f && c.b == 1.0f; }

struct TextCase {
    std::string text;
    int scale;
};

class RasterText : public testing::TestWithParam<TextCase> {};

TEST_P(RasterText, EveryFontPixelBecomesAScaledBlock) {
    const TextCase& c = GetParam();
    const int x0 = 3, y0 = 5;
    Raster r(static_cast<int>(c.text.size()) * 6 * c.scale + 10, 12 * c.scale + 10);
    const int advance = r.Text(x0, y0, c.text, c.scale, {1, 1, 1});
    EXPECT_EQ(advance, static_cast<int>(c.text.size()) * 6 * c.scale);
    for (size_t i = 0; i < c.text.size(); ++i)
        for (int gy = 0; gy < 12; ++gy)
            for (int gx = 0; gx < 6; ++gx) {
                const bool ink = bitmap_font::GlyphPixel(c.text[i], gx, gy);
                // Both corners of the block: the whole block is one colour.
                for (int corner : {0, c.scale - 1}) {
                    const int x = x0 + (static_cast<int>(i) * 6 + gx) * c.scale + corner;
                    const int y = y0 + gy * c.scale + corner;
                    ASSERT_EQ(IsWhite(r.Get(x, y)), ink) << "'" << c.text[i] << "' pixel " << gx << "," << gy;
                }
            }
    EXPECT_EQ(Raster::TextWidth(c.text, c.scale), (static_cast<int>(c.text.size()) * 6 - 1) * c.scale);
}

INSTANTIATE_TEST_SUITE_P(Texts, RasterText,
                         testing::Values(TextCase{"ROROZ", 1}, TextCase{"a real-time demo", 3},
                                         TextCase{"credits.bmp", 2}, TextCase{"{Q}", 5}));

TEST(Raster, DrawingOutsideTheCanvasIsClipped) {
    Raster r(8, 8, {0.5f, 0.5f, 0.5f});
    r.FillRect(-20, -20, 22, 22, {1, 0, 0});
    r.FillCircle(100, 100, 50, {0, 1, 0});
    r.Line(-10, 4, 30, 4, 3, {0, 0, 1});
    r.Text(-30, -6, "WIDE TEXT", 4, {1, 1, 1});
    EXPECT_EQ(r.Get(1, 1).r, 1.0f);
    EXPECT_EQ(r.Get(-1, 0).r, 0.0f) << "outside reads as black";
}

// Decodes an encoded raster with FreeImage; returns the pixel at (x, y),
// y counted from the top.
struct Decoded {
    explicit Decoded(const std::vector<uint8_t>& bytes) {
        FIMEMORY* memory = FreeImage_OpenMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
        bitmap = FreeImage_LoadFromMemory(FreeImage_GetFileTypeFromMemory(memory, 0), memory, 0);
        FreeImage_CloseMemory(memory);
    }
    ~Decoded() {
        if (bitmap) FreeImage_Unload(bitmap);
    }
    RGBQUAD At(int x, int y) const {
        RGBQUAD q{};
        FreeImage_GetPixelColor(bitmap, x, FreeImage_GetHeight(bitmap) - 1 - y, &q);
        return q;
    }
    FIBITMAP* bitmap = nullptr;
};

struct FormatCase {
    content::PictureFormat format;
    FREE_IMAGE_FORMAT type;
    int tolerance;  // JPEG is lossy
};

class RasterEncode : public testing::TestWithParam<FormatCase> {};

TEST_P(RasterEncode, KeepsSizeColoursAndWhichWayIsUp) {
    Raster r(32, 16, {0, 0, 0});
    r.FillRect(0, 0, 16, 8, {1, 0, 0});     // top left red
    r.FillRect(16, 8, 16, 8, {0, 0, 1});    // bottom right blue
    r.FillRect(16, 0, 16, 8, {1, 1, 1});    // top right white
    const std::vector<uint8_t> bytes = content::Encode(r, GetParam().format);
    Decoded picture(bytes);
    ASSERT_NE(picture.bitmap, nullptr);
    FIMEMORY* memory = FreeImage_OpenMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
    EXPECT_EQ(FreeImage_GetFileTypeFromMemory(memory, 0), GetParam().type);
    FreeImage_CloseMemory(memory);
    EXPECT_EQ(FreeImage_GetWidth(picture.bitmap), 32u);
    EXPECT_EQ(FreeImage_GetHeight(picture.bitmap), 16u);
    const int t = GetParam().tolerance;
    const RGBQUAD red = picture.At(4, 4), blue = picture.At(27, 12), white = picture.At(27, 3), black = picture.At(4, 12);
    EXPECT_NEAR(red.rgbRed, 255, t);
    EXPECT_NEAR(red.rgbBlue, 0, t);
    EXPECT_NEAR(blue.rgbBlue, 255, t);
    EXPECT_NEAR(blue.rgbRed, 0, t);
    EXPECT_NEAR(white.rgbGreen, 255, t);
    EXPECT_NEAR(black.rgbGreen, 0, t);
}

INSTANTIATE_TEST_SUITE_P(Formats, RasterEncode,
                         testing::Values(FormatCase{content::PictureFormat::Png, FIF_PNG, 0},
                                         FormatCase{content::PictureFormat::Bmp, FIF_BMP, 0},
                                         FormatCase{content::PictureFormat::Jpeg, FIF_JPEG, 24}));

TEST(Noise, RepeatsWithItsPeriodAndStaysInRange) {
    for (float y = 0.0f; y < 4.0f; y += 0.37f)
        for (float x = 0.0f; x < 8.0f; x += 0.29f) {
            const float v = content::ValueNoise(x, y, 8, 4, 5);
            EXPECT_GE(v, 0.0f);
            EXPECT_LE(v, 1.0f);
            EXPECT_NEAR(v, content::ValueNoise(x + 8.0f, y, 8, 4, 5), 1e-5f);
            EXPECT_NEAR(v, content::ValueNoise(x, y + 4.0f, 8, 4, 5), 1e-5f);
            EXPECT_NEAR(content::FractalNoise(x, y, 8, 4, 4, 9), content::FractalNoise(x + 8.0f, y + 4.0f, 8, 4, 4, 9),
                        1e-5f);
        }
}

}  // namespace
