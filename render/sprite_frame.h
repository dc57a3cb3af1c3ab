#pragma once
// One frame of a sprite sequence: a picture with transparency on a square
// that always faces the camera.

#include <cstdint>

#include "anim/vec3.h"

// The unit quad scaled by `size` at `position` from the camera (the
// model-view matrix is replaced, so the camera's view does not apply; z is
// mirrored like every position sent to GL), the texture `glName` (0: none)
// with t growing downwards, blended by its alpha, texels of alpha 0 dropped,
// full white, unlit. Leaves texturing, blending and the alpha test on and
// lighting on.
void DrawSpriteFrame(const Vec3& position, float size, uint32_t glName);
