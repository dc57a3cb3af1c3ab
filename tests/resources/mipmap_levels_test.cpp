/*
 * Checks the engine's own mipmap chain against the one GLU builds from the same noise. A picture
 * is uploaded once through each path, the levels of both textures are read back with GL, and sizes
 * and texels are compared level by level. One level that GLU itself misreads can be left out of
 * the texel comparison. The fixture's offscreen context has to exist before any texture call,
 * while the last two tests check the base size arithmetic and the refusal of bad sources by
 * calling those functions directly.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "resources/mipmap_levels.h"
#include "resources/mipmap_upload.h"
#include "tests/support/gl_offscreen.h"

#ifndef GL_BGR_EXT
#define GL_BGR_EXT 0x80E0
#endif

namespace {

// Consecutive rows start pitch bytes apart, so a row may end in padding that is not part of the
// picture.
struct Rows {
    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
};

// Noise, so that every rounding step shows; the padding bytes get noise too.
Rows Noise(int width, int height, int channels, uint32_t alignment, uint32_t seed) {
    Rows rows;
    const uint32_t rowBytes = static_cast<uint32_t>(width * channels);
    // Rounds up to a multiple of alignment: width 3 with 3 channels gives 9 bytes, which alignment
    // 4 turns into (9 + 3) / 4 * 4 = 12.
    rows.pitch = (rowBytes + alignment - 1) / alignment * alignment;
    rows.bytes.resize(static_cast<size_t>(rows.pitch) * height);
    for (uint8_t& b : rows.bytes) {
        seed = seed * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        b = static_cast<uint8_t>(seed >> 24);
    }
    return rows;
}

struct Level {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;
};

// Every level of the bound texture, read back without padding.
std::vector<Level> ReadLevels(GLenum format, int channels) {
    std::vector<Level> levels;
    // The buffers below are sized without padding; with the default alignment of 4, GL would write
    // past the end of narrow RGB levels.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int level = 0;; ++level) {
        Level out;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &out.width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &out.height);
        // A level that was never defined reports zero sizes. One beyond the deepest level GL
        // allows is an error that leaves the zeros from Level's initialisers, so the loop ends
        // there too.
        if (out.width == 0 || out.height == 0) break;
        out.bytes.resize(static_cast<size_t>(out.width) * out.height * channels);
        glGetTexImage(GL_TEXTURE_2D, level, format, GL_UNSIGNED_BYTE, out.bytes.data());
        levels.push_back(std::move(out));
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return levels;
}

// The chain GLU builds from rows padded to `alignment`, as the engine used to
// upload (3 channels as BGR), read back as RGB or RGBA.
std::vector<Level> ThroughGlu(const Rows& rows, int width, int height, int channels, int alignment) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    // EXPECT rather than ASSERT, since a fatal assertion cannot return from a function that yields
    // a value.
    EXPECT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, channels, width, height, channels == 3 ? GL_BGR_EXT : GL_RGBA,
                                GL_UNSIGNED_BYTE, rows.bytes.data()),
              0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    std::vector<Level> levels = ReadLevels(channels == 3 ? GL_RGB : GL_RGBA, channels);
    glDeleteTextures(1, &name);
    return levels;
}

// The source carries its pitch, so no unpack alignment is set here. The read formats match those
// of ThroughGlu, so a swapped red and blue would show as differing texels. The base size reported
// by the upload goes out through base.
std::vector<Level> ThroughBuilder(const Rows& rows, int width, int height, int channels, MipmapSize* base) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    *base = UploadMipmaps(MipmapSource{rows.bytes.data(), rows.bytes.size(), width, height, rows.pitch, channels});
    std::vector<Level> levels = ReadLevels(channels == 3 ? GL_RGB : GL_RGBA, channels);
    glDeleteTextures(1, &name);
    return levels;
}

// GLU uploads the first level it makes itself (level 0 when it rescales,
// level 1 otherwise) from rows without padding while the unpack alignment
// asks for padded ones: GL then reads those rows from the wrong places, and
// past GLU's buffer. That level is only comparable when its rows need no
// padding or it has one row.
int GluMisreadLevel(int width, int height, int channels, int alignment, MipmapSize base) {
    // A 4x4 RGB picture at alignment 4 keeps its size, so level 1 is in question: 2 texels make 6
    // bytes, not a multiple of 4, and the answer is 1. A 2x6 one is rescaled to 2x8, so it is
    // level 0. With alignment 1 or 4 channels the remainder is 0 and -1 comes back.
    const bool rescaled = width != base.width || height != base.height;
    const int level = rescaled ? 0 : 1;
    const int w = rescaled ? base.width : std::max(1, base.width / 2);
    const int h = rescaled ? base.height : std::max(1, base.height / 2);
    if ((w * channels) % alignment == 0 || h == 1 || (!rescaled && base.width == 1 && base.height == 1)) return -1;
    return level;
}

// A skip of -1 matches no index, so all texels are compared. A skipped level still has its width
// and height checked.
void ExpectSameLevels(const std::vector<Level>& glu, const std::vector<Level>& ours, int skip) {
    ASSERT_EQ(glu.size(), ours.size());
    for (size_t i = 0; i < glu.size(); ++i) {
        SCOPED_TRACE("level " + std::to_string(i));
        EXPECT_EQ(ours[i].width, glu[i].width);
        EXPECT_EQ(ours[i].height, glu[i].height);
        if (static_cast<int>(i) == skip) continue;
        EXPECT_TRUE(ours[i].bytes == glu[i].bytes) << "the texels differ";
    }
}

struct Case {
    int width;
    int height;
};

const Case kSizes[] = {{1, 1},  {2, 2},    {4, 4},   {1, 8},     {16, 1}, {64, 32}, {3, 5},   {5, 3},
                       {6, 11}, {33, 17},  {300, 7}, {640, 480}, {1, 3},  {7, 1},   {2, 6},   {200, 384},
                       {12, 2}, {255, 257}};

class MipmapsLikeGlu : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(gl.ok()) << gl.error(); }
    GlOffscreen gl{16, 16};

    // The picture in rows padded to `alignment`, through GLU with that unpack
    // alignment and through the builder.
    void Compare(int width, int height, int channels, int alignment) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + ", " + std::to_string(channels) +
                     " channels, rows aligned to " + std::to_string(alignment));
        // The seed depends only on the size and channels, so a failing case gets the same noise on
        // the next run.
        const Rows rows = Noise(width, height, channels, static_cast<uint32_t>(alignment),
                                static_cast<uint32_t>(width * 7919 + height * 31 + channels));
        MipmapSize base;
        const std::vector<Level> ours = ThroughBuilder(rows, width, height, channels, &base);
        const std::vector<Level> glu = ThroughGlu(rows, width, height, channels, alignment);
        ASSERT_FALSE(glu.empty());
        EXPECT_EQ(base.width, glu[0].width);
        EXPECT_EQ(base.height, glu[0].height);
        ExpectSameLevels(glu, ours, GluMisreadLevel(width, height, channels, alignment, base));
    }
};

TEST_F(MipmapsLikeGlu, EveryLevelOfTightRows) {
    for (const Case& c : kSizes)
        for (int channels : {3, 4}) Compare(c.width, c.height, channels, 1);
}

TEST_F(MipmapsLikeGlu, EveryLevelOfRowsPaddedToFourBytes) {
    for (const Case& c : kSizes)
        for (int channels : {3, 4}) Compare(c.width, c.height, channels, 4);
}

// Wider than GL allows: both sides are halved together until the chain fits.
TEST_F(MipmapsLikeGlu, PicturesAboveTheSizeLimit) {
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    ASSERT_GT(maxSide, 0);
    // With a limit of 4096 the width is 6144, which rounds up to 8192; one halving gives 4096 and
    // takes the height from 2 to 1.
    Compare(maxSide + maxSide / 2, 2, 3, 4);
    Compare(3, maxSide + maxSide / 2, 4, 1);
}

TEST(MipmapBaseSize, RoundsEachSideToTheNearestPowerOfTwoAsGluDoes) {
    struct Row {
        int32_t width, height, maxSide;
        MipmapSize expected;
    };
    // A side halfway between two powers goes up: 12 becomes 16 and 384 becomes 512. For 20000x10
    // the rounded 16384x8 is halved twice to 4096x2, while 8192x1 keeps its height at 1. Sides or
    // limits that cannot be used give 0x0.
    const Row rows[] = {
        {1, 1, 4096, {1, 1}},         {3, 5, 4096, {4, 4}},         {6, 11, 4096, {8, 8}},
        {12, 2, 4096, {16, 2}},       {200, 384, 4096, {256, 512}}, {640, 480, 4096, {512, 512}},
        {300, 7, 4096, {256, 8}},     {20000, 10, 4096, {4096, 2}},  {4096, 4096, 4096, {4096, 4096}},
        {8192, 1, 4096, {4096, 1}},   {0, 5, 4096, {0, 0}},         {5, -1, 4096, {0, 0}},
        {5, 5, 0, {0, 0}},            {int32_t{1} << 30, 1, 4096, {0, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.width) + "x" + std::to_string(r.height));
        EXPECT_EQ(MipmapBaseSize(r.width, r.height, r.maxSide), r.expected);
    }
}

TEST(BuildMipmapLevels, RefusesSourcesItCannotReadWithoutTouchingThem) {
    const std::vector<uint8_t> bytes(64, 7);
    struct Row {
        const char* what;
        MipmapSource source;
    };
    // Fields run bytes, byte count, width, height, pitch, channels. Three RGB texels need 9 bytes,
    // more than the pitch of 8; three rows of two texels need 2 * 8 + 6 = 22 bytes, more than 20.
    const Row rows[] = {
        {"no bytes", {nullptr, 64, 2, 2, 8, 3}},
        {"two channels", {bytes.data(), 64, 2, 2, 8, 2}},
        {"no width", {bytes.data(), 64, 0, 2, 8, 3}},
        {"negative height", {bytes.data(), 64, 2, -2, 8, 3}},
        {"pitch shorter than a row", {bytes.data(), 64, 3, 2, 8, 3}},
        {"fewer bytes than the rows", {bytes.data(), 20, 2, 3, 8, 3}},
        {"fewer bytes than one row", {bytes.data(), 5, 2, 1, 8, 3}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        int calls = 0;
        EXPECT_FALSE(BuildMipmapLevels(r.source, 4096, [&](const MipmapLevel&) { ++calls; }));
        EXPECT_EQ(calls, 0);
    }
    // The last row needs no padding after it.
    int calls = 0;
    // Exactly the 22 bytes needed: two full pitches and a last row of 6. Height 3 rounds to 4,
    // hence three levels.
    EXPECT_TRUE(BuildMipmapLevels({bytes.data(), 22, 2, 3, 8, 3}, 4096, [&](const MipmapLevel&) { ++calls; }));
    EXPECT_EQ(calls, 3);  // 2x4, 1x2, 1x1
}

}  // namespace
