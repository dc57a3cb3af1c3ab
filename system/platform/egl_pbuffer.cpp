#include "system/platform/egl_pbuffer.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <cstdio>
#include <cstring>

namespace offscreen {

namespace {

bool HasExtension(const char* list, const char* name) {
    if (list == nullptr) {
        return false;
    }
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name)) {
        const bool starts = at == list || at[-1] == ' ';
        const bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends) {
            return true;
        }
    }
    return false;
}

std::string EglErrorText() {
    char text[32];
    std::snprintf(text, sizeof text, "EGL error 0x%04X", static_cast<unsigned>(eglGetError()));
    return text;
}

EGLint ConfigValue(EGLDisplay display, EGLConfig config, EGLint attribute) {
    EGLint value = 0;
    eglGetConfigAttrib(display, config, attribute, &value);
    return value;
}

}  // namespace

EglPbuffer::EglPbuffer(int width, int height) : width_(width), height_(height) {
    if (width <= 0 || height <= 0) {
        Fail("checking the requested size (must be positive)");
        return;
    }
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasExtension(clientExtensions, "EGL_EXT_platform_base") ||
        !HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        Fail(
            "finding EGL_EXT_platform_base and EGL_MESA_platform_surfaceless among the EGL client extensions "
            "(is Mesa's libEGL installed?)");
        return;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        Fail("eglGetProcAddress(eglGetPlatformDisplayEXT)");
        return;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        Fail("eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA)");
        return;
    }
    EGLint major = 0;
    EGLint minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        Fail("eglInitialize");
        return;
    }
    display_ = display;

    const EGLint wanted[] = {
        EGL_SURFACE_TYPE,
        EGL_PBUFFER_BIT,
        EGL_RENDERABLE_TYPE,
        EGL_OPENGL_BIT,
        EGL_RED_SIZE,
        8,
        EGL_GREEN_SIZE,
        8,
        EGL_BLUE_SIZE,
        8,
        EGL_ALPHA_SIZE,
        8,
        EGL_DEPTH_SIZE,
        16,
        EGL_NONE,
    };
    EGLConfig configs[64];
    EGLint count = 0;
    if (!eglChooseConfig(display, wanted, configs, 64, &count) || count == 0) {
        Fail("eglChooseConfig (no pbuffer config with RGBA8, 16-bit depth and desktop OpenGL)");
        return;
    }
    // The matches may have wider channels or a deeper depth buffer; take an
    // exact RGBA8, preferring an exact 16-bit depth.
    EGLConfig chosen = nullptr;
    for (EGLint i = 0; i < count; ++i) {
        const bool rgba8 = ConfigValue(display, configs[i], EGL_RED_SIZE) == 8 &&
                           ConfigValue(display, configs[i], EGL_GREEN_SIZE) == 8 &&
                           ConfigValue(display, configs[i], EGL_BLUE_SIZE) == 8 &&
                           ConfigValue(display, configs[i], EGL_ALPHA_SIZE) == 8;
        if (!rgba8) {
            continue;
        }
        if (ConfigValue(display, configs[i], EGL_DEPTH_SIZE) == 16) {
            chosen = configs[i];
            break;
        }
        if (chosen == nullptr) {
            chosen = configs[i];
        }
    }
    if (chosen == nullptr) {
        Fail("eglChooseConfig (no config with exactly 8 bits per channel)");
        return;
    }

    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, chosen, surfaceAttributes);
    if (surface == EGL_NO_SURFACE) {
        Fail("eglCreatePbufferSurface");
        return;
    }
    surface_ = surface;

    if (!eglBindAPI(EGL_OPENGL_API)) {
        Fail("eglBindAPI(EGL_OPENGL_API)");
        return;
    }
    // No version or profile asked: Mesa then gives its compatibility profile.
    EGLContext context = eglCreateContext(display, chosen, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT) {
        Fail("eglCreateContext");
        return;
    }
    if (!eglMakeCurrent(display, surface, surface, context)) {
        eglDestroyContext(display, context);
        Fail("eglMakeCurrent");
        return;
    }
    context_ = context;

    // Everything drawn here is fixed function: a core-profile context would reject it.
    while (glGetError() != GL_NO_ERROR) {
    }
    glMatrixMode(GL_MODELVIEW);
    if (glGetError() != GL_NO_ERROR) {
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        error_ = std::string("GL context without fixed function (GL_VERSION ") + (version ? version : "?") + ")";
        Release();
        return;
    }
    glViewport(0, 0, width, height);
}

EglPbuffer::~EglPbuffer() { Release(); }

bool EglPbuffer::Fail(const std::string& step) {
    error_ = "offscreen GL context: " + step + " failed (" + EglErrorText() + ")";
    Release();
    return false;
}

void EglPbuffer::Release() {
    EGLDisplay display = display_;
    if (display == nullptr) {
        return;
    }
    // The display stays initialised for the rest of the process: terminating
    // it unloads Mesa's driver, whose remaining allocations would then show
    // up as leaks of an unknown module, and a later eglInitialize just
    // reloads it.
    if (context_ != nullptr && eglGetCurrentContext() == static_cast<EGLContext>(context_)) {
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglReleaseThread();
    }
    if (context_ != nullptr) {
        eglDestroyContext(display, static_cast<EGLContext>(context_));
    }
    if (surface_ != nullptr) {
        eglDestroySurface(display, static_cast<EGLSurface>(surface_));
    }
    context_ = nullptr;
    surface_ = nullptr;
    display_ = nullptr;
}

void EglPbuffer::ReadRgbaBottomUp(uint8_t* out) const {
    if (!ok()) return;
    glFinish();
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out);
    glPopClientAttrib();
}

std::vector<uint8_t> EglPbuffer::ReadRgba() const {
    if (!ok()) {
        return {};
    }
    const size_t rowBytes = static_cast<size_t>(width_) * 4;
    std::vector<uint8_t> bottomUp(rowBytes * static_cast<size_t>(height_));
    ReadRgbaBottomUp(bottomUp.data());
    // GL counts rows from the bottom; callers want the picture as it is seen.
    std::vector<uint8_t> topDown(bottomUp.size());
    for (int y = 0; y < height_; ++y) {
        std::memcpy(&topDown[static_cast<size_t>(y) * rowBytes],
                    &bottomUp[static_cast<size_t>(height_ - 1 - y) * rowBytes], rowBytes);
    }
    return topDown;
}

void EglPbuffer::Swap() const {
    if (ok()) {
        eglSwapBuffers(static_cast<EGLDisplay>(display_), static_cast<EGLSurface>(surface_));
    }
}

}  // namespace offscreen
