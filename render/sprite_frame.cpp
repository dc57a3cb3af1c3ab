/*
 * Draws one textured quad through the backend with lighting switched off, then switches lighting
 * back on.
 */
#include "render/sprite_frame.h"

#include "render/render_backend.h"
#include "render/screen_quad.h"

void DrawSpriteFrame(const Vec3& position, float size, uint32_t glName) {
    RenderBackend& gl = Backend();
    gl.SetLighting(false);
    gl.SelectMatrix(MatrixStack::ModelView);
    gl.LoadIdentity();
    // Moved before it is scaled, so `size` stretches the quad and not its distance.
    gl.Translate(position.x, position.y, -position.z);
    gl.Scale(size, size, size);
    gl.SetTexturing(true);
    gl.BindTexture(glName);
    gl.SetBlending(true);
    gl.SetAlphaTest(true);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    gl.SetColour(white);
    DrawUnitQuad(QuadTexCoords::TDown);
    gl.SetLighting(true);
}
