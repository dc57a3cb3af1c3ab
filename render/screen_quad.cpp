/*
 * Builds the four corners of a flat quad from a constant table and hands them to the active back
 * end, along with the matrices that spread it over the viewport.
 */
#include "render/screen_quad.h"

#include "render/render_backend.h"

namespace {

struct QuadCorner {
    float x, y;
    float s, tUp, tDown;
};

// Top left, bottom left, bottom right, top right.
constexpr QuadCorner Corners[4] = {
    {-0.5f, 0.5f, 0.0f, 1.0f, 0.0f},
    {-0.5f, -0.5f, 0.0f, 0.0f, 1.0f},
    {0.5f, -0.5f, 1.0f, 0.0f, 1.0f},
    {0.5f, 0.5f, 1.0f, 1.0f, 0.0f},
};

}  // namespace

void LoadScreenMatrices() {
    RenderBackend& gl = Backend();
    gl.SelectMatrix(MatrixStack::Projection);
    gl.LoadIdentity();
    LoadScreenModelView();
}

void LoadScreenModelView() {
    RenderBackend& gl = Backend();
    gl.SelectMatrix(MatrixStack::ModelView);
    gl.LoadIdentity();
    // Corners at -0.5 and 0.5 land on -1 and 1, the edges of clip space.
    gl.Scale(2.0f, 2.0f, 1.0f);
}

void DrawUnitQuad(QuadTexCoords coords) {
    Corner quad[4];
    for (int i = 0; i < 4; ++i) {
        const QuadCorner& c = Corners[i];
        // None picks tDown here too, but the parts passed to Draw keep it from being sent.
        quad[i] = Corner{c.s, coords == QuadTexCoords::TUp ? c.tUp : c.tDown, 0, 0, 1, c.x, c.y, 0.0f};
    }
    Backend().Draw(Primitive::Quads, quad, 4, coords == QuadTexCoords::None ? PositionsOnly : WithTexCoords);
}
