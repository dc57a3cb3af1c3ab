#pragma once
// Full-screen pictures, as the demo's title, flicker and credits phases show
// them: a bound picture on the unit quad over the viewport, unlit. The
// caller clears, binds and swaps, so that its loops read as its phases.

#include <cstdint>

class System;

// Lighting off, the screen matrices (render/screen_quad.h), texturing on.
void SetUpPictureScreen();

// Lighting on again for the scenes after the pictures.
void EndPictureScreen();

// A GL texture name of its own for a picture loaded at run time (never one
// of the demo's fixed names), and its release.
uint32_t NewPictureName();
void DeletePictureName(uint32_t glName);

// Binds the picture under the GL name `glName` to GL_TEXTURE_2D.
void BindPicture(uint32_t glName);

// Clear colour black (alpha 0), then `system` clears colour and depth.
void ClearScreenToBlack(System& system);

// Title and credits: the bound picture drawn opaque, full white.
void DrawPictureFrame();

// One flicker frame: on a flash row the screen is cleared to white (through
// `system`, which also clears depth) and the picture is blended over it at
// alpha 0.5; otherwise it is drawn opaque without a clear.
void DrawFlickerFrame(System& system, bool flash);
