// Kept apart from the rest of the platform code: the X11 headers that GLX
// brings define names (None, Window) that clash with ours.

#include "system/platform/platform.h"

#include <EGL/egl.h>
#include <GL/glx.h>

namespace platform {

bool HasCurrentGLContext() {
    // Asked of GLX and EGL directly, so contexts that SDL did not make (the
    // tests' offscreen ones) count too.
    return glXGetCurrentContext() != nullptr || eglGetCurrentContext() != EGL_NO_CONTEXT;
}

// GLX and EGL may give a new context a deleted one's address.
uint64_t CurrentGLContextSerial() { return 0; }

}  // namespace platform
