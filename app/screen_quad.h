#pragma once
// The demo's full-screen pictures: the matrices that make the quad cover the
// viewport, the quad itself, and the bodies of the two kinds of 2D frame the
// script draws. None of them clears to black, binds a picture or swaps; the
// script keeps those steps so that its loops read as the phases they are.

class System;

// Projection identity, model-view identity scaled by 2, 2, 1 (leaves the
// model-view matrix selected).
void LoadScreenMatrices();

// Only the model-view part of LoadScreenMatrices, as each flicker frame
// starts.
void LoadScreenModelView();

// The quad of corners +-0.5 with texture coordinates 0..1, v up.
void DrawScreenQuad();

// Title and credits: the bound picture drawn opaque, full white.
void DrawPictureFrame();

// One flicker frame: on a flash row the screen is cleared to white (through
// `system`, which also clears depth) and the picture is blended over it at
// alpha 0.5; otherwise it is drawn opaque without a clear.
void DrawFlickerFrame(System& system, bool flash);
