#pragma once
// An offscreen OpenGL context for tests that draw: EGL on Mesa's surfaceless
// platform with a pbuffer (RGBA 8 bits per channel, 16-bit depth) and a
// compatibility-profile context, so fixed function and GLU work without a
// display (offscreen::EglPbuffer, shared with the tools). The context is made
// current on the constructing thread; the Mesa display stays initialised
// until the process ends.
// Construction never throws; a test checks
//     ASSERT_TRUE(gl.ok()) << gl.error();
// so that a machine without a usable context fails the test with the reason.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "system/platform/egl_pbuffer.h"

struct Rgba {
    uint8_t r, g, b, a;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};
std::ostream& operator<<(std::ostream& out, const Rgba& pixel);

// Pixels read back from the framebuffer, row 0 at the top.
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;  // width * height, row by row

    Rgba At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

class GlOffscreen {
public:
    explicit GlOffscreen(int width = 640, int height = 480) : context_(width, height) {}
    GlOffscreen(const GlOffscreen&) = delete;
    GlOffscreen& operator=(const GlOffscreen&) = delete;

    // True when the context exists and is current; otherwise error() says
    // which step failed and with which EGL error.
    bool ok() const { return context_.ok(); }
    const std::string& error() const { return context_.error(); }
    int width() const { return context_.width(); }
    int height() const { return context_.height(); }

    // Finishes drawing and reads the colour buffer. Leaves the GL state as it
    // was (pixel pack settings included).
    PixelImage ReadPixels() const;

private:
    offscreen::EglPbuffer context_;
};
