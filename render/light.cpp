// Scene lights as fixed-function GL lights.

#include <GL/gl.h>

#include "scene/light.h"

namespace {

// Light 0 of the scene drives GL_LIGHT1; GL_LIGHT0 stays unused.
const GLenum Slots[7] = {GL_LIGHT1, GL_LIGHT2, GL_LIGHT3, GL_LIGHT4, GL_LIGHT5, GL_LIGHT6, GL_LIGHT7};

struct Attenuation {
    float constant, linear, quadratic;
};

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
    if (id >= sizeof Slots / sizeof Slots[0]) return;
    const GLenum slot = Slots[id];
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(renderMatrix.m);
    const Attenuation a = AttenuationOf(falloff, range);
    glLightf(slot, GL_CONSTANT_ATTENUATION, a.constant);
    glLightf(slot, GL_LINEAR_ATTENUATION, a.linear);
    glLightf(slot, GL_QUADRATIC_ATTENUATION, a.quadratic);
    if (lightType == Directional) {
        glLoadIdentity();
        const GLfloat direction[4] = {position.x, position.y, -position.z, 0.0f};
        glLightfv(slot, GL_POSITION, direction);
    } else {
        const GLfloat origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        glLightfv(slot, GL_POSITION, origin);
    }
    const GLfloat diffuse[4] = {color[0], color[1], color[2], 1.0f};
    glLightfv(slot, GL_DIFFUSE, diffuse);
    glEnable(slot);
}
