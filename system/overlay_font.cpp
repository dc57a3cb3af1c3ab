// Overlay text drawn with the engine's bitmap font through GL 1.1: a black
// box over the text's cells, then the glyphs in white with glBitmap.

#include "system/overlay_font.h"

#include <GL/gl.h>

#include <cstdarg>

#include "system/bitmap_font.h"
#include "system/overlay_line.h"
#include "system/system.h"

namespace {

// Switches off everything of the caller's state that would change, hide or
// colour the overlay's fragments. The caller has pushed all attributes.
void SetOverlayState(int width, int height) {
    static const GLenum kOff[] = {
        GL_LIGHTING, GL_DEPTH_TEST, GL_CULL_FACE, GL_TEXTURE_1D, GL_TEXTURE_2D,
        GL_BLEND, GL_ALPHA_TEST, GL_FOG, GL_STENCIL_TEST, GL_SCISSOR_TEST,
        GL_COLOR_LOGIC_OP, GL_DITHER, GL_POLYGON_STIPPLE, GL_POLYGON_SMOOTH,
        GL_CLIP_PLANE0, GL_CLIP_PLANE1, GL_CLIP_PLANE2, GL_CLIP_PLANE3,
        GL_CLIP_PLANE4, GL_CLIP_PLANE5,
    };
    for (GLenum cap : kOff) {
        glDisable(cap);
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(0, 0, width, height);

    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    // One GL unit per window pixel, origin at the bottom-left.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void RestoreCallerState() {
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();  // also brings back the caller's matrix mode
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
    const int left = line.left;
    const int bottom = line.bottom;
    const int length = line.length;
    const char* text = line.text;

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    SetOverlayState(line.width, line.height);

    glColor3f(0.0f, 0.0f, 0.0f);
    glRecti(left, bottom, left + length * kGlyphWidth, bottom + kGlyphHeight);

    // The raster position takes the current colour when it is set. It is set
    // at the centre of the bottom-left pixel, which is always inside the
    // viewport (a position outside would be invalid and draw nothing), and
    // then moved with an empty bitmap, which may leave the window: text that
    // starts off screen still shows its visible part. The half-pixel offset
    // keeps every glyph exactly on its pixel grid.
    glColor3f(1.0f, 1.0f, 1.0f);
    glRasterPos2f(0.5f, 0.5f);
    glBitmap(0, 0, 0.0f, 0.0f, static_cast<GLfloat>(left), static_cast<GLfloat>(bottom), nullptr);
    for (int i = 0; i < length; ++i) {
        const bitmap_font::Glyph& glyph = bitmap_font::GlyphFor(text[i]);
        GLubyte bottomUp[kGlyphHeight];  // glBitmap reads the lowest row first
        for (int row = 0; row < kGlyphHeight; ++row) {
            bottomUp[row] = glyph.rows[kGlyphHeight - 1 - row];
        }
        glBitmap(kGlyphWidth, kGlyphHeight, 0.0f, 0.0f, static_cast<GLfloat>(kGlyphWidth), 0.0f, bottomUp);
    }

    RestoreCallerState();
}
