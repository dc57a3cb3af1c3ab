// Scene lights as fixed-function GL lights (or the shader path's copy of them).

#include "render/render_backend.h"
#include "scene/light.h"

namespace {

// Light 0 of the scene drives GL_LIGHT1; GL_LIGHT0 stays unused.
constexpr int FirstSlot = 1;
constexpr uint32_t SlotCount = 7;

Attenuation AttenuationOf(int32_t falloff, float range) {
    // A range of 0 would divide by zero: such a light keeps no falloff.
    if (range == 0.0f) return {1, 0, 0};
    switch (falloff) {
    case 1:
        return {0, 1.0f / (range * 0.5f), 0};
    case 2:
    case 3:
        return {0, 0, 1.0f / range};
    default:
        return {1, 0, 0};
    }
}

}  // namespace

void Light::Animate(float time) {
    if (!channels[0]) return;
    position.Set(ValueAt(channels[0], time), ValueAt(channels[1], time), ValueAt(channels[2], time));
    renderMatrix.MakeTranslation(position.x, position.y, -position.z);
}

void Light::Apply() {
    if (id >= SlotCount) return;
    RenderBackend& gl = Backend();
    gl.SelectMatrix(MatrixStack::ModelView);
    gl.LoadMatrix(renderMatrix);
    const float diffuse[4] = {color[0], color[1], color[2], 1.0f};
    if (lightType == Directional) {
        gl.LoadIdentity();
        const float direction[4] = {position.x, position.y, -position.z, 0.0f};
        gl.SetLight(FirstSlot + static_cast<int>(id), direction, diffuse, AttenuationOf(falloff, range));
    } else {
        const float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        gl.SetLight(FirstSlot + static_cast<int>(id), origin, diffuse, AttenuationOf(falloff, range));
    }
}
