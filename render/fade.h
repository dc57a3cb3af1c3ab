#pragma once
// A colour laid over the whole viewport at some opacity, on top of whatever
// the frame holds so far.

// Draws the unit quad over the viewport in `colour` (RGBA, alpha the
// opacity), blended, untextured and unlit, with the colour as the material's
// ambient and diffuse too. Leaves texturing off, blending on (source alpha),
// back faces culled, lighting on, the projection matrix as it was and
// selected, and the model-view matrix the screen's.
void DrawFade(const float colour[4]);
