// Overlay text where GL has no bitmaps or fixed pipeline (WebGL 1): the same
// black box and white glyph pixels as the GL 1.1 drawing, each run of lit
// pixels in a glyph row cleared through the scissor box.

#include <GLES2/gl2.h>

#include <cstdarg>

#include "system/bitmap_font.h"
#include "system/overlay_font.h"
#include "system/overlay_line.h"

namespace {

void ClearRectangle(int x, int y, int width, int height) {
    glScissor(x, y, width, height);
    glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace

void OverlayFont::Print(float x, float y, const char* format, ...) {
    OverlayLine line;
    va_list args;
    va_start(args, format);
    const bool drawn = PrepareOverlayLine(system, x, y, format, args, &line);
    va_end(args);
    if (!drawn) return;
    using bitmap_font::kGlyphHeight;
    using bitmap_font::kGlyphWidth;

    // The caller's state that clearing depends on, given back at the end.
    const GLboolean scissorOn = glIsEnabled(GL_SCISSOR_TEST);
    GLint scissor[4];
    GLfloat clearColour[4];
    GLboolean colourMask[4];
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    glEnable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    ClearRectangle(line.left, line.bottom, line.length * kGlyphWidth, kGlyphHeight);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    for (int i = 0; i < line.length; ++i) {
        const bitmap_font::Glyph& glyph = bitmap_font::GlyphFor(line.text[i]);
        const int cellLeft = line.left + i * kGlyphWidth;
        for (int row = 0; row < kGlyphHeight; ++row) {
            const int windowRow = line.bottom + kGlyphHeight - 1 - row;  // rows[0] is the top
            const unsigned bits = glyph.rows[row];
            for (int column = 0; column < kGlyphWidth;) {
                if (!(bits & (0x80u >> column))) {
                    ++column;
                    continue;
                }
                int end = column;
                while (end < kGlyphWidth && (bits & (0x80u >> end))) ++end;
                ClearRectangle(cellLeft + column, windowRow, end - column, 1);
                column = end;
            }
        }
    }

    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
    glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    if (!scissorOn) glDisable(GL_SCISSOR_TEST);
}
