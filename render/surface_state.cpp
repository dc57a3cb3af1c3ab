// A surface as GL state: texture, blending, alpha test, colour, material,
// sidedness.

#include <GL/gl.h>

#include "resources/texture.h"
#include "scene/surface.h"

namespace {

bool Textured(const Surface& s) { return s.layerCount >= 1 && s.layers[0] && s.layers[0]->texture; }

void EnableBlending() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace

void Surface::Animate(float time) {
    if (transparencyEnvelope) transparency = transparencyEnvelope->Evaluate(time);
    if (diffuseEnvelope) diffuse = diffuseEnvelope->Evaluate(time);
    for (uint32_t i = 0; i < layerCount && i < layers.size(); ++i) {
        TextureLayer* layer = layers[i].get();
        if (!layer) continue;
        // An axis without an envelope keeps the layer's own value.
        const auto axis = [time](const std::unique_ptr<Envelope>& envelope, float own) {
            return envelope ? envelope->Evaluate(time) : own;
        };
        if (layer->centerEnvelope[0])
            layer->center.Set(layer->centerEnvelope[0]->Evaluate(time), axis(layer->centerEnvelope[1], layer->center.y),
                              layer->centerEnvelope[2] ? -layer->centerEnvelope[2]->Evaluate(time) : layer->center.z);
        if (layer->rotationEnvelope[0])
            layer->rotation.Set(layer->rotationEnvelope[0]->Evaluate(time),
                                axis(layer->rotationEnvelope[1], layer->rotation.y),
                                axis(layer->rotationEnvelope[2], layer->rotation.z));
        if (layer->sizeEnvelope[0])
            layer->size.Set(layer->sizeEnvelope[0]->Evaluate(time), axis(layer->sizeEnvelope[1], layer->size.y),
                            axis(layer->sizeEnvelope[2], layer->size.z));
    }
}

void Surface::Apply() const {
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
    const bool textured = Textured(*this);
    if (textured) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, layers[0]->texture->glName);
        if (layerCount == 2) {
            EnableBlending();
            glEnable(GL_ALPHA_TEST);
            glAlphaFunc(GL_GREATER, 0.0f);
        }
    }
    const GLfloat rgba[4] = {textured ? diffuse : color[0] * diffuse, textured ? diffuse : color[1] * diffuse,
                             textured ? diffuse : color[2] * diffuse, 1.0f - transparency};
    glColor4f(rgba[0], rgba[1], rgba[2], rgba[3]);
    if (transparency > 0.0f && layerCount != 2) EnableBlending();
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, rgba);
    if (surfaceFlags & DoubleSided) {
        glLightModelf(GL_LIGHT_MODEL_TWO_SIDE, 1.0f);
        glDisable(GL_CULL_FACE);
    } else {
        glLightModelf(GL_LIGHT_MODEL_TWO_SIDE, 0.0f);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    }
}
