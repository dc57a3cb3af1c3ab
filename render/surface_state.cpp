// A surface as GL state: texture, blending, alpha test, colour, material,
// sidedness.

#include "render/render_backend.h"
#include "resources/texture.h"
#include "scene/surface.h"

namespace {

// Checked from the outside in: the layer slot may be null, and so may its texture.
bool Textured(const Surface& s) { return s.layerCount >= 1 && s.layers[0] && s.layers[0]->texture; }

}  // namespace

// Overwrites the surface's own fields with the envelopes' values at `time`; Apply reads
// transparency and diffuse from there, so it has to run afterwards to show them.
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
        // The x envelope decides for the whole vector: without it the other two are not evaluated.
        // An envelope's z is mirrored, so 5 is stored as -5, while the layer's own z stays as it
        // is.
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
    RenderBackend& gl = Backend();
    // Switched off first because the branches below only switch these on; otherwise the previous
    // surface's state would remain.
    gl.SetBlending(false);
    gl.SetAlphaTest(false);
    gl.SetTexturing(false);
    const bool textured = Textured(*this);
    if (textured) {
        gl.SetTexturing(true);
        gl.BindTexture(layers[0]->texture->glName);
        if (layerCount == 2) {
            gl.SetBlending(true);
            gl.SetAlphaTest(true);
        }
    }
    // A texture replaces the surface colour, leaving only the diffuse level to dim it. With
    // color[0] 0.5 and diffuse 0.8, red is 0.4 untextured and 0.8 textured; transparency 0.25
    // gives alpha 0.75.
    const float rgba[4] = {textured ? diffuse : color[0] * diffuse, textured ? diffuse : color[1] * diffuse,
                           textured ? diffuse : color[2] * diffuse, 1.0f - transparency};
    gl.SetColour(rgba);
    if (transparency > 0.0f && layerCount != 2) gl.SetBlending(true);
    gl.SetMaterial(rgba);
    const bool doubleSided = (surfaceFlags & DoubleSided) != 0;
    gl.SetTwoSidedLighting(doubleSided);
    // Back faces of a double-sided surface must reach the screen, so culling is its opposite.
    gl.SetCulling(!doubleSided);
}
