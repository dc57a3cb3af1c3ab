// The camera: viewport and, per frame, view and projection.

#include <GL/gl.h>

#include "scene/camera.h"
#include "system/platform/platform.h"
#include "system/system.h"

namespace {
// Every camera sees 34.71 degrees vertically; no scene setting changes it.
constexpr float VerticalFieldOfView = 34.71f;
}  // namespace

void Camera::SetupViewport(System* owner) {
    system = owner;
    fieldOfView = VerticalFieldOfView;
    viewportWidth = owner->settings.width;
    int32_t bandBottom = 0;
    if (owner->settings.letterbox) {
        viewportHeight = owner->letterboxHeight;
        bandBottom = static_cast<int32_t>((owner->settings.height - static_cast<uint32_t>(viewportHeight)) >> 1);
    } else {
        viewportHeight = static_cast<int32_t>(owner->settings.height);
    }
    // A zero height would make the aspect infinite; such a camera keeps aspect 0.
    aspect = viewportHeight != 0 ? static_cast<float>(viewportWidth) / static_cast<float>(viewportHeight) : 0.0f;
    // Readers also run without a window (tools, tests): GL only when there is a context.
    if (!platform::HasCurrentGLContext()) return;
    glViewport(0, bandBottom, static_cast<GLsizei>(viewportWidth), viewportHeight);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
