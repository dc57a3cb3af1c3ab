// The bitmap font's glyph table and the overlay text drawn with it, read back
// from an offscreen GL context.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "gl_offscreen.h"
#include "system/bitmap_font.h"
#include "system/system.h"

namespace bf = bitmap_font;

namespace {

// --------------------------------------------------------------- glyphs ---

std::vector<std::pair<std::string, bf::Glyph>> AllGlyphs() {
    // The names keep their quotes, as in 'A', for failure messages, and the blank check below
    // finds the space by its quoted name.
    std::vector<std::pair<std::string, bf::Glyph>> glyphs;
    for (int c = bf::kFirstChar; c <= bf::kLastChar; ++c) {
        glyphs.emplace_back(std::string("'") + static_cast<char>(c) + "'", bf::kGlyphs[c - bf::kFirstChar]);
    }
    // The fallback joins the list so that it too must have ink and differ from every printable
    // glyph.
    glyphs.emplace_back("fallback", bf::kFallbackGlyph);
    return glyphs;
}

bool SameBitmap(const bf::Glyph& a, const bf::Glyph& b) {
    for (int y = 0; y < bf::kGlyphHeight; ++y) {
        if (a.rows[y] != b.rows[y]) {
            return false;
        }
    }
    return true;
}

bool HasInk(const bf::Glyph& glyph) {
    for (uint8_t row : glyph.rows) {
        if (row != 0) {
            return true;
        }
    }
    return false;
}

// Top and bottom ink rows of c's glyph.
std::pair<int, int> InkRows(char c) {
    // The bounds start crossed, so a glyph without ink returns top kGlyphHeight and bottom -1,
    // which a caller can tell by top being greater than bottom.
    int top = bf::kGlyphHeight;
    int bottom = -1;
    for (int y = 0; y < bf::kGlyphHeight; ++y) {
        for (int x = 0; x < bf::kGlyphWidth; ++x) {
            if (bf::GlyphPixel(c, x, y)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return {top, bottom};
}

TEST(BitmapFont, EveryGlyphIsDistinctAndOnlySpaceIsBlank) {
    const auto glyphs = AllGlyphs();
    // 95 printable characters and the fallback.
    ASSERT_EQ(glyphs.size(), 96u);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const bool space = glyphs[i].first == "' '";
        EXPECT_EQ(HasInk(glyphs[i].second), !space) << glyphs[i].first;
        // Starting at i + 1 compares each pair once and never a glyph with itself.
        for (size_t j = i + 1; j < glyphs.size(); ++j) {
            EXPECT_FALSE(SameBitmap(glyphs[i].second, glyphs[j].second))
                << glyphs[i].first << " and " << glyphs[j].first << " have the same bitmap";
        }
    }
}

TEST(BitmapFont, InkLeavesTheSpacingColumnAndLineGapBlank) {
    for (const auto& [name, glyph] : AllGlyphs()) {
        EXPECT_EQ(glyph.rows[0], 0) << name << " inks the top row";
        EXPECT_EQ(glyph.rows[bf::kGlyphHeight - 1], 0) << name << " inks the bottom row";
        for (int y = 0; y < bf::kGlyphHeight; ++y) {
            // Bit 2 is the sixth column; bits 1 and 0 lie outside the cell.
            EXPECT_EQ(glyph.rows[y] & 0x07, 0) << name << " row " << y << " inks beyond column 4";
        }
    }
}

TEST(BitmapFont, GlyphPixelReadsTheRowsAndIsBlankOutsideTheCell) {
    // All byte values are tried, because a char above 127 is negative where char is signed: 0xE9
    // becomes -23 and must reach the fallback, not index before the table.
    for (int c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        const bf::Glyph& glyph = bf::GlyphFor(ch);
        const bool printable = c >= bf::kFirstChar && c <= bf::kLastChar;
        // Addresses are compared, not bitmaps, to prove which table entry was picked.
        EXPECT_EQ(&glyph, printable ? &bf::kGlyphs[c - bf::kFirstChar] : &bf::kFallbackGlyph) << "byte " << c;
        int ink = 0;
        // Both loops run one pixel past the cell on each side, to see that the outside reads as
        // blank.
        for (int y = -1; y <= bf::kGlyphHeight; ++y) {
            for (int x = -1; x <= bf::kGlyphWidth; ++x) {
                const bool inside = x >= 0 && x < bf::kGlyphWidth && y >= 0 && y < bf::kGlyphHeight;
                // Column x is bit 7 - x: shifting left by x brings it to 0x80, so column 2 is bit
                // 5. The test of inside comes first because x or y may be -1, which is no valid
                // shift or row index.
                const bool expected = inside && ((glyph.rows[y] << x) & 0x80) != 0;
                ASSERT_EQ(bf::GlyphPixel(ch, x, y), expected) << "byte " << c << " at " << x << "," << y;
                ink += expected;
            }
        }
        EXPECT_EQ(ink > 0, ch != ' ') << "byte " << c;
    }
}

TEST(BitmapFont, DigitsStandOnTheCapitalHeight) {
    const std::pair<int, int> capitals = InkRows('H');
    // A blank H would give crossed bounds, and the comparisons below would then measure against
    // nothing.
    ASSERT_LT(capitals.first, capitals.second);
    for (char c = 'A'; c <= 'Z'; ++c) {
        EXPECT_EQ(InkRows(c), capitals) << "capital " << c;
    }
    for (char c = '0'; c <= '9'; ++c) {
        EXPECT_EQ(InkRows(c), capitals) << "digit " << c;
    }
}

// --------------------------------------------------------- overlay text ---

constexpr Rgba kBlue{0, 0, 255, 255};
// Text cells are opaque: the pixels around a letter turn black, not blue.
constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kWhite{255, 255, 255, 255};

// What the frame must hold: blue, and `text` in the font with its top-left
// cell corner at client pixel left, top (pixels beyond the frame dropped).
PixelImage ExpectedFrame(int width, int height, int left, int top, std::string_view text) {
    // Builds the frame in memory straight from the glyph table, without GL, so that the drawn text
    // is compared with an independent picture.
    PixelImage image{width, height, std::vector<Rgba>(static_cast<size_t>(width) * height, kBlue)};
    for (size_t i = 0; i < text.size(); ++i) {
        for (int cy = 0; cy < bf::kGlyphHeight; ++cy) {
            for (int cx = 0; cx < bf::kGlyphWidth; ++cx) {
                // Cells are six pixels wide and follow each other without a gap: with left 10 the
                // third character starts at 10 + 2 * 6 = 22.
                const int x = left + static_cast<int>(i) * bf::kGlyphWidth + cx;
                const int y = top + cy;
                // Clipping is per pixel, not per character: with left -4 the first letter loses
                // four columns and keeps two.
                if (x >= 0 && x < width && y >= 0 && y < height) {
                    image.pixels[static_cast<size_t>(y) * width + x] = bf::GlyphPixel(text[i], cx, cy) ? kWhite : kBlack;
                }
            }
        }
    }
    return image;
}

::testing::AssertionResult FramesMatch(const PixelImage& actual, const PixelImage& expected) {
    // The sizes must agree before the loops, which use the same coordinates on both images.
    if (actual.width != expected.width || actual.height != expected.height) {
        return ::testing::AssertionFailure() << "frame is " << actual.width << "x" << actual.height;
    }
    int wrong = 0;
    auto failure = ::testing::AssertionFailure();
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            if (!(actual.At(x, y) == expected.At(x, y))) {
                // Only the first eight differences are listed, but all are counted, so that a
                // wholly wrong frame still gives a readable message.
                if (wrong < 8) {
                    failure << "\n  at " << x << "," << y << ": " << actual.At(x, y) << ", expected "
                            << expected.At(x, y);
                }
                ++wrong;
            }
        }
    }
    if (wrong == 0) {
        return ::testing::AssertionSuccess();
    }
    return failure << "\n  " << wrong << " pixels differ";
}

// Pixels of client row y that are not the background.
int CoveredWidth(const PixelImage& image, int y) {
    int covered = 0;
    for (int x = 0; x < image.width; ++x) {
        // Black cell pixels count as well as white ones, so a text's top row, where no glyph has
        // ink, still measures whole cells.
        covered += !(image.At(x, y) == kBlue);
    }
    return covered;
}

class OverlayFontTest : public ::testing::Test {
protected:
    // Wide enough for 255 characters but not for 300.
    static constexpr int kWidth = 1600;
    static constexpr int kHeight = 240;

    void SetUp() override {
        ASSERT_TRUE(gl.ok()) << gl.error();
        system.settings.width = kWidth;
        system.settings.height = kHeight;
        // The expected frames come from the bitmap table alone, so the text must look the same
        // whatever typeface is named here.
        system.overlayFont.Create(&system, "Arial");
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Proves that the frame starts all blue, so later differences come from Print.
        ASSERT_TRUE(FramesMatch(gl.ReadPixels(), ExpectedFrame(kWidth, kHeight, 0, 0, "")));
    }

    // Declared before system, so the context is made first and still exists while system is
    // destroyed.
    GlOffscreen gl{kWidth, kHeight};
    System system;
};

// The landing place is written out by hand instead of computed from x and y, so the rounding
// itself is under test: -4.5 must become -4, where rounding down would give -5.
struct PlacementCase {
    const char* name;
    float x;
    float y;
    const char* text;
    int left;  // where the text must land
    int top;
};

// At left 1590 the H fills columns 1590 to 1595, the i keeps four columns up to 1599 and the
// exclamation mark is lost. The tab is not expanded: it takes one cell like any other character.
const PlacementCase kPlacements[] = {
    {"one letter", 10.0f, 20.0f, "A", 10, 20},
    {"fractions truncate", 10.9f, 20.99f, "A", 10, 20},
    {"mixed text", 100.0f, 50.0f, "The quick brown fox jumps: 0123456789 {[(@)]}", 100, 50},
    {"off the bottom right", 1590.0f, 232.0f, "Hi!", 1590, 232},
    {"negative truncates toward zero", -4.5f, -6.2f, "xyzg", -4, -6},
    {"other bytes draw a box", 30.0f, 100.0f, "a\tb\x7f\xe9", 30, 100},
    {"entirely off screen", 1700.0f, 20.0f, "far", 1700, 20},
    {"empty", 10.0f, 20.0f, "", 10, 20},
};

TEST_F(OverlayFontTest, TextLandsAtItsClientPositionAndNothingElseChanges) {
    for (const PlacementCase& c : kPlacements) {
        SCOPED_TRACE(c.name);
        // Each case expects its own text only, so the previous one is wiped first.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        system.overlayFont.Print(c.x, c.y, "%s", c.text);
        EXPECT_TRUE(FramesMatch(gl.ReadPixels(), ExpectedFrame(kWidth, kHeight, c.left, c.top, c.text)));
    }
}

TEST_F(OverlayFontTest, FormatsItsArguments) {
    system.overlayFont.Print(10.0f, 20.0f, "%.3i FPS", 7);
    const PixelImage frame = gl.ReadPixels();
    // The precision pads 7 to 007, making seven characters, 42 pixels in all.
    EXPECT_EQ(CoveredWidth(frame, 20), 7 * bf::kGlyphWidth);
    EXPECT_TRUE(FramesMatch(frame, ExpectedFrame(kWidth, kHeight, 10, 20, "007 FPS")));
}

TEST_F(OverlayFontTest, KeepsAtMost255Characters) {
    std::string text;
    for (int i = 0; i < 300; ++i) {
        // Runs through the 94 characters from ! to ~ and starts over. Neighbours differ and none
        // is a space, so a dropped or shifted character changes the picture.
        text += static_cast<char>('!' + i % 94);
    }
    // The text contains a percent sign, so it has to go in as an argument and not as the format.
    system.overlayFont.Print(0.0f, 100.0f, "%s", text.c_str());
    const PixelImage frame = gl.ReadPixels();
    // 255 cells cover 1530 of the 1600 pixels. Without the limit the 300 characters would need
    // 1800 and fill the row.
    EXPECT_EQ(CoveredWidth(frame, 100), 255 * bf::kGlyphWidth);
    EXPECT_TRUE(FramesMatch(frame, ExpectedFrame(kWidth, kHeight, 0, 100, std::string_view(text).substr(0, 255))));
}

TEST_F(OverlayFontTest, NullFormatDrawsNothing) {
    const char* noFormat = nullptr;
    system.overlayFont.Print(10.0f, 20.0f, noFormat);
    EXPECT_TRUE(FramesMatch(gl.ReadPixels(), ExpectedFrame(kWidth, kHeight, 0, 0, "")));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Named values of the GL state a caller may have set.
using StateSnapshot = std::vector<std::pair<std::string, std::vector<double>>>;

// Everything is stored as double, which holds these integers and floats exactly, so two snapshots
// can be compared with ==. The order is fixed, and the restore test relies on lighting being entry
// 0.
StateSnapshot SnapshotState() {
    StateSnapshot state;
    const std::pair<const char*, GLenum> enables[] = {
        {"lighting", GL_LIGHTING},       {"light 0", GL_LIGHT0},
        {"normalize", GL_NORMALIZE},     {"depth test", GL_DEPTH_TEST},
        {"cull face", GL_CULL_FACE},     {"texture 2D", GL_TEXTURE_2D},
        {"blend", GL_BLEND},             {"fog", GL_FOG},
        {"alpha test", GL_ALPHA_TEST},   {"scissor test", GL_SCISSOR_TEST},
        {"dither", GL_DITHER},           {"color material", GL_COLOR_MATERIAL},
    };
    for (const auto& [name, cap] : enables) {
        state.push_back({name, {static_cast<double>(glIsEnabled(cap))}});
    }
    // The last number is how many values GL returns for the name; it must not exceed the four that
    // the buffer below holds. The stack depths are there to catch a push without its pop even when
    // the top matrix looks right.
    const std::tuple<const char*, GLenum, int> integers[] = {
        {"depth func", GL_DEPTH_FUNC, 1},
        {"depth write mask", GL_DEPTH_WRITEMASK, 1},
        {"cull face mode", GL_CULL_FACE_MODE, 1},
        {"matrix mode", GL_MATRIX_MODE, 1},
        {"viewport", GL_VIEWPORT, 4},
        {"scissor box", GL_SCISSOR_BOX, 4},
        {"texture binding", GL_TEXTURE_BINDING_2D, 1},
        {"blend src", GL_BLEND_SRC, 1},
        {"blend dst", GL_BLEND_DST, 1},
        {"alpha func", GL_ALPHA_TEST_FUNC, 1},
        {"polygon mode", GL_POLYGON_MODE, 2},
        {"unpack alignment", GL_UNPACK_ALIGNMENT, 1},
        {"modelview stack depth", GL_MODELVIEW_STACK_DEPTH, 1},
        {"projection stack depth", GL_PROJECTION_STACK_DEPTH, 1},
        {"attrib stack depth", GL_ATTRIB_STACK_DEPTH, 1},
        {"client attrib stack depth", GL_CLIENT_ATTRIB_STACK_DEPTH, 1},
    };
    for (const auto& [name, pname, count] : integers) {
        GLint values[4] = {};
        glGetIntegerv(pname, values);
        state.push_back({name, std::vector<double>(values, values + count)});
    }
    const std::tuple<const char*, GLenum, int> floats[] = {
        {"current color", GL_CURRENT_COLOR, 4},
        {"raster position", GL_CURRENT_RASTER_POSITION, 4},
        {"raster position valid", GL_CURRENT_RASTER_POSITION_VALID, 1},
        {"raster color", GL_CURRENT_RASTER_COLOR, 4},
        {"modelview matrix", GL_MODELVIEW_MATRIX, 16},
        {"projection matrix", GL_PROJECTION_MATRIX, 16},
        {"texture matrix", GL_TEXTURE_MATRIX, 16},
    };
    // Sixteen is the largest count, a whole matrix, and sizes the buffer.
    for (const auto& [name, pname, count] : floats) {
        GLfloat values[16] = {};
        glGetFloatv(pname, values);
        state.push_back({name, std::vector<double>(values, values + count)});
    }
    return state;
}

TEST_F(OverlayFontTest, DrawsThroughTheCallersStateAndRestoresIt) {
    // Every one of these would hide or recolour the text if left in force:
    // depth cleared to 0 fails GL_LEQUAL, both faces culled, a red texture,
    // a blend that keeps the destination, an alpha test that passes nothing,
    // a scissor box of one pixel, lighting without lights.
    glClearDepth(0.0);
    // Clears depth alone, so the blue from SetUp remains as the background the expected frame has.
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT_AND_BACK);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const GLubyte red[4] = {255, 0, 0, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, red);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_ONE);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_NEVER, 0.0f);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    glEnable(GL_FOG);
    // Filled polygons would come out as outlines.
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Leaves out the top and bottom 30 rows. The text starts at row 20, so it must be placed by
    // the whole window and not by this viewport.
    glViewport(0, 30, kWidth, kHeight - 60);  // a letterbox
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(1.0f, 2.0f, -5.0f);
    glRotatef(30.0f, 0.0f, 1.0f, 0.0f);
    glMatrixMode(GL_TEXTURE);
    glScalef(2.0f, 3.0f, 1.0f);
    // Projection stays the current matrix mode, and Print has to hand that back along with the
    // matrices.
    glMatrixMode(GL_PROJECTION);
    glFrustum(-1.0, 1.0, -0.75, 0.75, 1.0, 100.0);
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    // GL transforms the raster position when it is set, so this follows the matrix calls; the
    // snapshot keeps the result and its valid flag.
    glRasterPos3f(-1.0f, -2.0f, 5.0f);
    // Reading the error also clears it, so one found after Print can only be Print's.
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    const StateSnapshot before = SnapshotState();
    system.overlayFont.Print(10.0f, 20.0f, "%.3i FPS", 7);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const StateSnapshot after = SnapshotState();

    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(before[i].second, after[i].second) << before[i].first << " changed";
    }
    // Guards the comparison itself: two snapshots of state that was never set would also be equal.
    EXPECT_EQ(before[0].second, std::vector<double>{1.0}) << "lighting was on before Print";
    // The pixels are read after the second snapshot, so nothing that reading does to the state can
    // be taken for Print's doing.
    EXPECT_TRUE(FramesMatch(gl.ReadPixels(), ExpectedFrame(kWidth, kHeight, 10, 20, "007 FPS")));
    glDeleteTextures(1, &texture);
}

}  // namespace
