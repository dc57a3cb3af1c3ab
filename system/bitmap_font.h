#pragma once
// The engine's own bitmap font: printable ASCII 32..126 in a fixed-pitch
// cell of 6 x 12 pixels. Plain data, no GL, so that the overlay text and the
// content generator draw the same letters.
//
// Cell layout (rows from the top): capitals and digits stand on rows 2..8,
// lowercase x-height is rows 4..8, descenders reach rows 9..10, brackets and
// braces span rows 1..9. Ink stays in columns 0..4; column 5 and rows 0 and
// 11 are always blank, so neighbouring characters and lines 12 pixels apart
// never touch.
//
// Bytes outside 32..126 (control characters, 8-bit characters) draw as a
// hollow box the size of a capital letter, so that they show up instead of
// silently vanishing.

#include <array>
#include <cstdint>

namespace bitmap_font {

constexpr int kGlyphWidth = 6;    // advance from one character to the next
constexpr int kGlyphHeight = 12;  // line height
constexpr int kFirstChar = 32;
constexpr int kLastChar = 126;
constexpr int kGlyphCount = kLastChar - kFirstChar + 1;

// One glyph, top row first. In a row, bit 7 is the pixel x = 0, bit 6 is
// x = 1, ... bit 2 is x = 5; bits 1 and 0 are always clear. (This is the
// most-significant-bit-first order that glBitmap reads.)
struct Glyph {
    uint8_t rows[kGlyphHeight];
};

// Glyphs of the characters kFirstChar..kLastChar, in order.
extern const std::array<Glyph, kGlyphCount> kGlyphs;
// The glyph drawn for every byte outside kFirstChar..kLastChar.
extern const Glyph kFallbackGlyph;

// The glyph that draws c (its own, or the fallback box).
const Glyph& GlyphFor(char c);
// True when pixel x, y (0,0 = top-left of the cell) of c's glyph is ink;
// false outside the cell.
bool GlyphPixel(char c, int x, int y);

}  // namespace bitmap_font
