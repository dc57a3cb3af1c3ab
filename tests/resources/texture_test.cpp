#include <gtest/gtest.h>

#include <FreeImage.h>
#include <GL/gl.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "resources/memory_file_io.h"
#include "resources/pcx_rows.h"
#include "resources/texture.h"
#include "tests/support/gl_offscreen.h"
#include "vfs/memory_file.h"

namespace {

struct Color {
    uint8_t r, g, b;
};

MemoryFile FromBytes(const std::vector<uint8_t>& bytes) {
    MemoryFile file;
    file.name = "picture";
    file.bytes.Allocate(bytes.size() + 600);
    std::memcpy(file.bytes.data(), bytes.data(), bytes.size());
    file.size = static_cast<uint32_t>(bytes.size());
    file.present = true;
    return file;
}

// FreeImage reads PCX but cannot write it: a 24-bit, three-plane,
// run-length encoded PCX written here.
MemoryFile EncodePcx(int width, int height, const std::function<Color(int x, int y)>& pixel) {
    const int bytesPerLine = (width + 1) & ~1;
    std::vector<uint8_t> out(128, 0);
    auto put16 = [&](size_t at, int v) {
        out[at] = static_cast<uint8_t>(v & 0xFF);
        out[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    out[0] = 0x0A;  // manufacturer
    out[1] = 5;     // version
    out[2] = 1;     // run-length encoding
    out[3] = 8;     // bits per pixel and plane
    put16(8, width - 1);
    put16(10, height - 1);
    put16(12, 72);
    put16(14, 72);
    out[65] = 3;  // planes
    put16(66, bytesPerLine);
    put16(68, 1);
    for (int y = 0; y < height; ++y)
        for (int plane = 0; plane < 3; ++plane)
            for (int x = 0; x < bytesPerLine; ++x) {
                const Color c = x < width ? pixel(x, y) : Color{0, 0, 0};
                const uint8_t v = plane == 0 ? c.r : plane == 1 ? c.g : c.b;
                if ((v & 0xC0) == 0xC0) out.push_back(0xC1);  // a count byte, so the value can follow
                out.push_back(v);
            }
    return FromBytes(out);
}

// A picture encoded by FreeImage into a memory file, the way the data file
// hands pictures to the engine.
MemoryFile Encode(FREE_IMAGE_FORMAT format, int width, int height, int bpp,
                  const std::function<Color(int x, int y)>& pixel) {
    if (format == FIF_PCX) return EncodePcx(width, height, pixel);
    FIBITMAP* bitmap = FreeImage_Allocate(width, height, 24);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Color c = pixel(x, y);  // y counts from the top
            RGBQUAD q{c.b, c.g, c.r, 0};
            FreeImage_SetPixelColor(bitmap, x, height - 1 - y, &q);
        }
    }
    if (bpp == 8) {
        FIBITMAP* palette = FreeImage_ColorQuantize(bitmap, FIQ_WUQUANT);
        FreeImage_Unload(bitmap);
        bitmap = palette;
    }
    FIMEMORY* memory = FreeImage_OpenMemory();
    FreeImage_SaveToMemory(format, bitmap, memory, 0);
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory, &data, &size);
    MemoryFile file = FromBytes(std::vector<uint8_t>(data, data + size));
    FreeImage_CloseMemory(memory);
    FreeImage_Unload(bitmap);
    return file;
}

// Level 0 of the bound texture, top row first like the picture.
std::vector<Color> ReadTexture(GLuint name, int* width, int* height) {
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, height);
    std::vector<uint8_t> rgb(static_cast<size_t>(*width) * *height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    std::vector<Color> out;
    for (int y = *height - 1; y >= 0; --y)
        for (int x = 0; x < *width; ++x) {
            const uint8_t* p = &rgb[(static_cast<size_t>(y) * *width + x) * 3];
            out.push_back({p[0], p[1], p[2]});
        }
    return out;
}

Color Checker(int x, int y) { return ((x + y) % 2) ? Color{200, 30, 10} : Color{5, 90, 250}; }

struct FormatCase {
    const char* name;
    FREE_IMAGE_FORMAT format;
    int bpp;
};

class TextureFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(TextureFormats, DecodesAndUploadsBottomRowFirst) {
    GlOffscreen gl(16, 16);
    ASSERT_TRUE(gl.ok()) << gl.error();
    MemoryFile file = Encode(GetParam().format, 4, 2, GetParam().bpp, Checker);
    Texture texture;
    glGenTextures(1, &texture.glName);
    ASSERT_TRUE(texture.Load(&file));
    EXPECT_EQ(texture.width, 4);
    EXPECT_EQ(texture.height, 2);
    ASSERT_NE(texture.bitmap, nullptr) << "kept after upload";
    EXPECT_EQ(texture.bitmap->pitch, 12u) << "24 bits a pixel";
    EXPECT_EQ(texture.pixels, texture.bitmap->bytes.data());
    int w = 0, h = 0;
    std::vector<Color> pixels = ReadTexture(texture.glName, &w, &h);
    ASSERT_EQ(w, 4);
    ASSERT_EQ(h, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            const Color want = Checker(x, y), got = pixels[y * 4 + x];
            EXPECT_NEAR(got.r, want.r, 2) << x << "," << y;
            EXPECT_NEAR(got.g, want.g, 2) << x << "," << y;
            EXPECT_NEAR(got.b, want.b, 2) << x << "," << y;
        }
    GLint minFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
}

// A side of 16384 is the most a texture takes; anything wider or taller is
// refused from the picture's header, before its pixels are allocated.
TEST_P(TextureFormats, PicturesBeyondTheTextureLimitAreRefused) {
    struct Size {
        int width, height;
        bool decoded;
    };
    for (const Size& size : {Size{16384, 2, true}, Size{2, 16384, true}, Size{16385, 1, false}, Size{1, 16385, false}}) {
        MemoryFile file = Encode(GetParam().format, size.width, size.height, GetParam().bpp, Checker);
        Texture texture;
        EXPECT_EQ(texture.Decode(&file), size.decoded) << size.width << "x" << size.height;
        EXPECT_EQ(texture.width, size.decoded ? size.width : 0);
        EXPECT_EQ(texture.bitmap != nullptr, size.decoded);
    }
}

// A caller may set a lower pixel limit; the picture is refused from its
// header the same way, and one exactly at the limit is decoded.
TEST_P(TextureFormats, ACallersPixelLimitIsHeld) {
    struct Size {
        int width, height;
        uint64_t limit;
        bool decoded;
    };
    for (const Size& size : {Size{64, 16, 1024, true}, Size{64, 17, 1024, false}, Size{1, 1025, 1024, false},
                             Size{3, 3, 0, false}}) {
        MemoryFile file = Encode(GetParam().format, size.width, size.height, GetParam().bpp, Checker);
        Texture texture;
        EXPECT_EQ(texture.Decode(&file, size.limit), size.decoded)
            << size.width << "x" << size.height << " limit " << size.limit;
        EXPECT_EQ(texture.bitmap != nullptr, size.decoded);
    }
}

// A PCX header claiming rows far longer than its width needs, in a file
// that holds none of them: FreeImage would read every claimed byte one at a
// time past the end (seconds for a file of 133 bytes); refused from the
// header instead.
TEST(Texture, PcxClaimingRowsTheFileCannotHoldIsRefused) {
    MemoryFile file = EncodePcx(4, 2, Checker);
    Texture texture;
    ASSERT_TRUE(texture.Decode(&file));
    texture.FreeBitmap();
    file.bytes[66] = 0x4A, file.bytes[67] = 0x46;  // 17994 bytes per line and plane
    EXPECT_FALSE(Texture().Decode(&file));
}

// The rows a PCX claims (bytes per line x planes x height) must fit in the
// file behind its 128-byte header: stored as they are, or at the densest
// run-length encoding (2 bytes for 63); and each plane's bytes of a row must
// hold the window's width.
TEST(PcxRows, FileMustHoldTheClaimedRows) {
    struct Case {
        const char* name;
        uint8_t encoding;
        uint8_t planes;
        uint8_t bitsPerPlane;
        uint16_t bytesPerLine;
        uint32_t width;
        uint32_t height;
        size_t dataBytes;  // behind the header
        bool fits;
    };
    const Case cases[] = {
        {"raw, exactly the rows", 0, 3, 8, 4, 4, 2, 24, true},
        {"raw, one byte short", 0, 3, 8, 4, 4, 2, 23, false},
        {"raw, an unknown encoding counts as raw", 7, 3, 8, 4, 4, 2, 23, false},
        {"run-length, 63 bytes in one run", 1, 1, 8, 63, 63, 1, 2, true},
        {"run-length, 64 bytes need two runs", 1, 1, 8, 64, 64, 1, 2, false},
        {"run-length, 64 bytes in two runs", 1, 1, 8, 64, 64, 1, 4, true},
        {"no planes claim nothing", 0, 0, 8, 4, 4, 2, 0, true},
        {"the largest claim", 1, 255, 8, 65535, 1, 0xFFFFFFFFu, 1000, false},
        {"24-bit rows padded past the width", 0, 3, 8, 6, 5, 1, 18, true},
        {"24-bit rows a pixel narrower than the width", 0, 3, 8, 6, 7, 1, 18, false},
        {"5378 pixels wide in rows of 8 bytes", 1, 3, 8, 8, 5378, 3, 1000, false},
        {"1-bit rows, eight pixels a byte", 0, 4, 1, 2, 16, 1, 8, true},
        {"1-bit rows, a pixel too many", 0, 4, 1, 2, 17, 1, 8, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(128 + c.dataBytes, 0);
        bytes[0] = 0x0A;
        bytes[2] = c.encoding;
        bytes[3] = c.bitsPerPlane;
        bytes[65] = c.planes;
        bytes[66] = static_cast<uint8_t>(c.bytesPerLine & 0xFF);
        bytes[67] = static_cast<uint8_t>(c.bytesPerLine >> 8);
        EXPECT_EQ(PcxRowsFit(FromBytes(bytes), c.width, c.height), c.fits) << c.name;
    }
    EXPECT_FALSE(PcxRowsFit(FromBytes(std::vector<uint8_t>(127, 0)), 0, 0)) << "shorter than the header";
}

INSTANTIATE_TEST_SUITE_P(Cases, TextureFormats,
                         ::testing::Values(FormatCase{"Bmp24", FIF_BMP, 24}, FormatCase{"Bmp8Palette", FIF_BMP, 8},
                                           FormatCase{"Png24", FIF_PNG, 24}, FormatCase{"Pcx", FIF_PCX, 24}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Texture, RowsThreePixelsWideKeepTheirPadding) {
    GlOffscreen gl(16, 16);
    ASSERT_TRUE(gl.ok()) << gl.error();
    // Each row its own colour: a misread row padding would shift colours
    // along the rows. (Both sides are rescaled by GLU, 3 to 4.)
    const Color rows[3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    MemoryFile file = Encode(FIF_BMP, 3, 3, 24, [&](int, int y) { return rows[y]; });
    Texture texture;
    glGenTextures(1, &texture.glName);
    ASSERT_TRUE(texture.Load(&file));
    int w = 0, h = 0;
    std::vector<Color> pixels = ReadTexture(texture.glName, &w, &h);
    ASSERT_EQ(w, 4);
    ASSERT_EQ(h, 4);
    for (int y = 0; y < h; ++y)
        for (int x = 1; x < w; ++x) {
            const Color first = pixels[y * w], got = pixels[y * w + x];
            EXPECT_EQ(got.r, first.r) << x << "," << y;
            EXPECT_EQ(got.g, first.g) << x << "," << y;
            EXPECT_EQ(got.b, first.b) << x << "," << y;
        }
    EXPECT_GT(pixels[0].r, 200) << "top row red";
    EXPECT_GT(pixels[3 * w].b, 200) << "bottom row blue";
}

TEST(Texture, UnreadableInputLeavesTheTextureUnchanged) {
    GlOffscreen gl(16, 16);
    ASSERT_TRUE(gl.ok()) << gl.error();
    Texture texture;
    texture.glName = 77;
    EXPECT_FALSE(texture.Load(nullptr));
    MemoryFile missing;
    EXPECT_FALSE(texture.Load(&missing));
    // Pictures the decoder knows but the engine does not take.
    for (FREE_IMAGE_FORMAT format : {FIF_TIFF, FIF_PPM, FIF_TARGA}) {
        MemoryFile file = Encode(format, 4, 4, 24, Checker);
        EXPECT_FALSE(texture.Load(&file)) << format;
    }
    MemoryFile garbage;
    garbage.bytes.Allocate(64);
    std::memset(garbage.bytes.data(), 0x5A, 64);
    garbage.size = 64;
    garbage.present = true;
    EXPECT_FALSE(texture.Load(&garbage));
    // A picture cut short after its header must not be read past its end.
    MemoryFile cut = Encode(FIF_PNG, 64, 64, 24, Checker);
    cut.size = 40;
    texture.Load(&cut);
    EXPECT_EQ(texture.bitmap, nullptr);
    EXPECT_EQ(texture.width, 0);
    EXPECT_EQ(texture.glName, 77u);
}

TEST(Texture, CombineAlphaWalksPaddedRows) {
    GlOffscreen gl(16, 16);
    ASSERT_TRUE(gl.ok()) << gl.error();
    // Three pixels wide, so each row carries padding bytes. Columns of the
    // transparency picture: white, mid grey, pure red.
    const Color columns[3] = {{255, 255, 255}, {128, 128, 128}, {255, 0, 0}};
    MemoryFile colorFile = Encode(FIF_BMP, 3, 3, 24, [](int, int) { return Color{10, 20, 30}; });
    MemoryFile alphaFile = Encode(FIF_BMP, 3, 3, 24, [&](int x, int) { return columns[x]; });
    Texture color, transparency;
    glGenTextures(1, &color.glName);
    glGenTextures(1, &transparency.glName);
    ASSERT_TRUE(color.Load(&colorFile));
    ASSERT_TRUE(transparency.Load(&alphaFile));
    transparency.CombineAlpha(&color);
    EXPECT_TRUE(color.combined);
    EXPECT_TRUE(transparency.combined);

    glBindTexture(GL_TEXTURE_2D, color.glName);
    std::vector<uint8_t> rgba(4 * 4 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GLU rescales 3 to 4; the outer columns keep the pure values.
    for (int y = 0; y < 4; ++y) {
        const uint8_t* left = &rgba[(y * 4) * 4];
        const uint8_t* right = &rgba[(y * 4 + 3) * 4];
        EXPECT_EQ(left[0], 10);
        EXPECT_EQ(left[1], 20);
        EXPECT_EQ(left[2], 30);
        EXPECT_EQ(left[3], 255) << "row " << y;
        EXPECT_EQ(right[3], 85) << "row " << y;
    }
}

TEST(Texture, CombineAlphaValuesWithoutRescale) {
    GlOffscreen gl(16, 16);
    ASSERT_TRUE(gl.ok()) << gl.error();
    // Four columns: white, mid grey, pure red, black; a power of two, so level 0 is exact.
    auto alpha = [](int x, int) {
        const Color columns[4] = {{255, 255, 255}, {128, 128, 128}, {255, 0, 0}, {0, 0, 0}};
        return columns[x];
    };
    MemoryFile colorFile = Encode(FIF_BMP, 4, 2, 24, [](int x, int) { return Color{uint8_t(x * 50), 7, 9}; });
    MemoryFile alphaFile = Encode(FIF_BMP, 4, 2, 24, alpha);
    Texture color, transparency;
    glGenTextures(1, &color.glName);
    glGenTextures(1, &transparency.glName);
    ASSERT_TRUE(color.Load(&colorFile));
    ASSERT_TRUE(transparency.Load(&alphaFile));
    transparency.CombineAlpha(&color);
    glBindTexture(GL_TEXTURE_2D, color.glName);
    std::vector<uint8_t> rgba(4 * 2 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    const uint8_t expectedAlpha[4] = {255, 128, 85, 0};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(rgba[x * 4 + 0], x * 50) << x;
        EXPECT_EQ(rgba[x * 4 + 3], expectedAlpha[x]) << x;
    }
}

TEST(Texture, CombineAlphaRefusesMismatchedSizes) {
    GlOffscreen gl(16, 16);
    ASSERT_TRUE(gl.ok()) << gl.error();
    MemoryFile a = Encode(FIF_BMP, 4, 2, 24, Checker);
    MemoryFile b = Encode(FIF_BMP, 8, 2, 24, Checker);
    Texture color, transparency;
    glGenTextures(1, &color.glName);
    glGenTextures(1, &transparency.glName);
    ASSERT_TRUE(color.Load(&a));
    ASSERT_TRUE(transparency.Load(&b));
    transparency.CombineAlpha(&color);
    EXPECT_FALSE(color.combined);
    EXPECT_FALSE(transparency.combined);
    GLint format = 0;
    glBindTexture(GL_TEXTURE_2D, color.glName);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(format, GL_RGB) << "the colour texture keeps its own picture";
}

TEST(MemoryFileIO, ReadsOnlyInsideTheContent) {
    MemoryFile file;
    file.bytes.Allocate(10 + 600);
    for (int i = 0; i < 10; ++i) file.bytes[i] = static_cast<uint8_t>(i + 1);
    file.size = 10;
    MemoryFileReader reader{&file, 0};
    uint8_t buffer[16] = {};
    EXPECT_EQ(MemoryFileIO::Read(buffer, 4, 2, &reader), 2u);
    EXPECT_EQ(buffer[7], 8);
    EXPECT_EQ(MemoryFileIO::Read(buffer, 4, 2, &reader), 0u) << "only 2 of 8 bytes left: no whole item";
    EXPECT_EQ(MemoryFileIO::Tell(&reader), 16) << "the position moves by the request";
    MemoryFileIO::Seek(&reader, -3, SEEK_END);
    EXPECT_EQ(MemoryFileIO::Tell(&reader), 7);
    EXPECT_EQ(MemoryFileIO::Read(buffer, 1, 5, &reader), 3u);
    MemoryFileIO::Seek(&reader, -20, SEEK_CUR);
    EXPECT_EQ(MemoryFileIO::Read(buffer, 1, 4, &reader), 0u) << "a negative position copies nothing";
    EXPECT_EQ(MemoryFileIO::Write(buffer, 1, 4, &reader), 0u);
}

}  // namespace
