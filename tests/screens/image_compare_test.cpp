// The difference measure behind the screenshot comparison.

#include <gtest/gtest.h>

#include <filesystem>

#include "image_compare.h"
#include "temp_dir.h"

namespace {

// The cast comes before the multiplication so that the product is formed in size_t, not int.
PixelImage Filled(int width, int height, Rgba colour) {
    PixelImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height, colour);
    return image;
}

// `count` pixels from the start changed by `delta` in red.
PixelImage WithRedOff(PixelImage image, size_t count, int delta) {
    // count must not exceed the number of pixels. The sum is cut to 8 bits and would wrap past
    // 255; the largest used in these tests is 100 + 100 = 200. The image is a copy, so the
    // caller's base stays unchanged.
    for (size_t i = 0; i < count; ++i) image.pixels[i].r = static_cast<uint8_t>(image.pixels[i].r + delta);
    return image;
}

struct Case {
    const char* what;
    PixelImage actual;
    bool within;
};

TEST(ImageCompare, ToleranceTable) {
    // 100 x 100 gives 10,000 pixels, so 100 changed pixels are exactly 1%. Off by 3 everywhere
    // fails on the mean alone, as no channel is far off. 500 pixels off by 33 have a mean of only
    // 500 * 33 / 30,000 = 0.55 and fail on the far share of 5%.
    const PixelImage base = Filled(100, 100, {100, 100, 100, 255});
    const Case cases[] = {
        {"identical", base, true},
        {"alpha only differs", Filled(100, 100, {100, 100, 100, 0}), true},
        {"every pixel off by 2 in every channel", Filled(100, 100, {102, 98, 102, 255}), true},
        {"every pixel off by 3 in every channel", Filled(100, 100, {103, 97, 103, 255}), false},
        {"1% of pixels off by 100 in one channel", WithRedOff(base, 100, 100), true},
        {"1.01% of pixels off by 100 in one channel", WithRedOff(base, 101, 100), false},
        {"5% of pixels off by 32", WithRedOff(base, 500, 32), true},
        {"5% of pixels off by 33", WithRedOff(base, 500, 33), false},
        {"another size", Filled(100, 99, {100, 100, 100, 255}), false},
        {"empty", PixelImage{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(screens::WithinTolerance(screens::Compare(c.actual, base)), c.within);
    }
}

TEST(ImageCompare, MeasuresMeanAndFarShare) {
    const PixelImage base = Filled(10, 10, {0, 0, 0, 255});
    // 10 pixels off by 60 in red: mean 10 * 60 / 300 = 2, far share 10%.
    const screens::ImageDifference d = screens::Compare(WithRedOff(base, 10, 60), base);
    EXPECT_TRUE(d.sameSize);
    EXPECT_DOUBLE_EQ(d.meanAbsolute, 2.0);
    EXPECT_DOUBLE_EQ(d.farShare, 0.1);
}

TEST(ImageCompare, PngKeepsEveryPixelAndItsRow) {
    TempDir dir;
    // Width and height differ so that swapping them would show, and the marked corners reveal a
    // flipped or mirrored picture. Alpha is 255 throughout because LoadPng sets that value, and
    // the final comparison includes it.
    PixelImage image = Filled(3, 2, {0, 0, 0, 255});
    image.pixels[0] = {255, 0, 0, 255};    // top left
    // Index 5 is row 1 * width 3 + column 2. Its three unequal channels would expose red and blue
    // changing places.
    image.pixels[5] = {10, 200, 30, 255};  // bottom right
    const std::string path = (dir.path() / "image.png").string();
    ASSERT_TRUE(screens::SavePng(image, path));
    const std::optional<PixelImage> read = screens::LoadPng(path);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->width, 3);
    EXPECT_EQ(read->height, 2);
    EXPECT_TRUE(read->pixels == image.pixels);
}

TEST(ImageCompare, UnreadableFilesGiveNothing) {
    TempDir dir;
    EXPECT_FALSE(screens::LoadPng((dir.path() / "missing.png").string()).has_value());
    // Starts with the real PNG signature, so the type check can recognise it and decoding is what
    // has to fail.
    const std::string garbage = dir.Write("garbage.png", std::string("\x89PNG\r\n\x1a\nnot really")).string();
    EXPECT_FALSE(screens::LoadPng(garbage).has_value());
    // A picture of size 0 x 0 is refused before a bitmap is allocated.
    EXPECT_FALSE(screens::SavePng(PixelImage{}, (dir.path() / "empty.png").string()));
}

}  // namespace
