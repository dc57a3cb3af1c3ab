#include "render/fade.h"

#include "render/render_backend.h"
#include "render/screen_quad.h"

void DrawFade(const float colour[4]) {
    RenderBackend& gl = Backend();
    gl.SetTexturing(false);
    gl.SetLighting(false);
    gl.SetBlending(true);

    // The scene's projection comes back afterwards, for what the frame still
    // draws after the fade.
    gl.SelectMatrix(MatrixStack::Projection);
    gl.PushMatrix();
    gl.LoadIdentity();
    LoadScreenModelView();

    gl.SetColour(colour);
    gl.SetMaterial(colour);

    gl.SetCulling(true);
    DrawUnitQuad(QuadTexCoords::None);

    gl.SetLighting(true);
    gl.SelectMatrix(MatrixStack::Projection);
    gl.PopMatrix();
}
