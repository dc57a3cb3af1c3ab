#pragma once
// The unit quad every flat picture of the engine is drawn on (the demo's
// full-screen pictures, the colour fade, the frames of a sprite sequence)
// and the matrices that stretch it over the whole viewport.

// Projection identity, model-view identity scaled by 2, 2, 1 (leaves the
// model-view matrix selected): the unit quad then covers the viewport.
void LoadScreenMatrices();

// Only the model-view part of LoadScreenMatrices.
void LoadScreenModelView();

// Which texture coordinates the corners carry. The demo's pictures have t
// growing upwards, the sprite frames downwards; the fade sends none, so the
// current texture coordinate stays what it was.
enum class QuadTexCoords {
    None,
    TUp,    // t = 0 on the bottom edge, 1 on the top edge
    TDown,  // t = 0 on the top edge, 1 on the bottom edge
};

// One GL_QUADS quad of corners +-0.5 in the plane z = 0, counter-clockwise
// from the top left (front face towards +z), in the current colour.
void DrawUnitQuad(QuadTexCoords coords);
