// The camera: viewport and, per frame, view and projection.

#include "render/render_backend.h"
#include "scene/camera.h"
#include "scene/parent_chain.h"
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
    owner->Viewport(0, bandBottom, static_cast<int>(viewportWidth), viewportHeight);
    RenderBackend& gl = Backend();
    gl.SelectMatrix(MatrixStack::ModelView);
    gl.LoadIdentity();
}

void Camera::Animate(float time) {
    if (!channels[0]) return;
    position.Set(ValueAt(channels[0], time), ValueAt(channels[1], time), ValueAt(channels[2], time));
    if (target) {
        renderViewMatrix.MakeLookAt(Vec3{position.x, position.y, -position.z},
                                    Vec3{target->x, target->y, -target->z}, Vec3{0.0f, 1.0f, 0.0f});
        return;
    }
    rotation.Set(ValueAt(channels[3], time), ValueAt(channels[4], time), ValueAt(channels[5], time));
    renderViewMatrix.MakeTranslation(-position.x, -position.y, position.z);
    renderViewMatrix.RotateY(rotation.x);
    renderViewMatrix.RotateX(rotation.y);
    renderViewMatrix.RotateZ(-rotation.z);
}

void Camera::ApplyParentChain() {
    if (!parent.IsSet()) {
        worldRenderViewMatrix = renderViewMatrix;
        return;
    }
    // Place the camera in its parents' space, then look from there: the view
    // is the inverse of (ancestors * own placement).
    Matrix4 placement = renderViewMatrix;
    placement.InvertRigid();
    ApplyAncestors(placement, parent, parentKind);
    placement.InvertAffine();
    worldRenderViewMatrix = placement;
}

void Camera::LoadProjection() {
    RenderBackend& gl = Backend();
    gl.SelectMatrix(MatrixStack::Projection);
    gl.LoadIdentity();
    // A far argument of -1 leaves nothing clipped for distance while depth
    // still grows with it.
    gl.MultiplyPerspective(fieldOfView, aspect, 0.1f, -1.0);
    gl.MultiplyMatrix(worldRenderViewMatrix);
}
