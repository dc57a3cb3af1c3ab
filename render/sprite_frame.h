#pragma once
// One frame of a sprite sequence: a picture with transparency on a square
// facing the camera, in the scene.

#include <cstdint>

#include "anim/vec3.h"

// The unit quad scaled by `size` at `position` (z mirrored like every scene
// position sent to GL), the texture `glName` (0: none) with t growing
// downwards, blended by its alpha, texels of alpha 0 dropped, full white,
// unlit. Replaces the model-view matrix; leaves texturing, blending and the
// alpha test on and lighting on.
void DrawSpriteFrame(const Vec3& position, float size, uint32_t glName);
