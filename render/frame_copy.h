#pragma once
// Picture in picture: a second view of a scene drawn into a square of the
// frame and copied from there into a texture, so that the faces that carry
// the texture show that view.

#include <cstdint>

struct Scene;
struct Camera;

// A square of the frame in window pixels: its lower left pixel and its edge.
struct FrameSquare {
    int left = 0;
    int bottom = 0;
    int size = 0;
};

// Draws `scene` through `camera` at `time` into `square` and copies the
// square into level 0 of the texture `glName` from its corner (0, 0); the
// texture filters linearly from then on. The square must fit level 0.
// Leaves the viewport on the square and the texture bound.
void RenderIntoTexture(Scene& scene, Camera* camera, float time, const FrameSquare& square, uint32_t glName);

// Clears colour and depth (within the scissor box, if any), so that the
// frame's own view is drawn over nothing of the copied one.
void ClearColourAndDepth();
