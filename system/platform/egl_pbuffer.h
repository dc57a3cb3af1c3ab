#pragma once
// An offscreen OpenGL context: EGL on Mesa's surfaceless platform with a
// pbuffer (RGBA 8 bits per channel, 16-bit depth, as the demo's window asks
// for) and a compatibility-profile context, so fixed function and GLU work
// without a display. The context is made current on the constructing thread;
// the Mesa display stays initialised until the process ends.
// Construction never throws: ok() tells whether the context exists, error()
// says which step failed and with which EGL error.

#include <cstdint>
#include <string>
#include <vector>

namespace offscreen {

class EglPbuffer {
public:
    EglPbuffer(int width, int height);
    ~EglPbuffer();
    EglPbuffer(const EglPbuffer&) = delete;
    EglPbuffer& operator=(const EglPbuffer&) = delete;

    bool ok() const { return context_ != nullptr; }
    const std::string& error() const { return error_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Finishes drawing and returns the colour buffer as RGBA bytes, row 0 at
    // the top; empty when there is no context. The GL state (pixel pack
    // settings included) is left as it was.
    std::vector<uint8_t> ReadRgba() const;
    // The same into `out` (width * height * 4 bytes), row 0 at the bottom as
    // GL keeps it: for callers that read every frame into one buffer.
    void ReadRgbaBottomUp(uint8_t* out) const;
    // eglSwapBuffers on the pbuffer. A pbuffer has a single buffer, so this
    // only ends the frame the way a window's swap would (a flush); frame loops
    // call it where a window would present.
    void Swap() const;

private:
    bool Fail(const std::string& step);
    void Release();

    int width_;
    int height_;
    std::string error_;
    // EGLDisplay, EGLSurface, EGLContext (kept out of the header so users
    // need no EGL or X11 headers).
    void* display_ = nullptr;
    void* surface_ = nullptr;
    void* context_ = nullptr;
};

}  // namespace offscreen
