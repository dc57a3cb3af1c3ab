#pragma once
// The drawn picture to the video frame: GL's rows come bottom first, the
// video's top first, and a supersampled picture is `factor` times larger on
// each side. Each output pixel is the rounded mean of its factor x factor
// block (a box filter), alpha included.

#include <cstdint>

// `in`: (width * factor) x (height * factor) RGBA pixels, bottom row first.
// `out`: width x height RGBA pixels, top row first.
void BoxFilterFlip(const uint8_t* in, int width, int height, int factor, uint8_t* out);
