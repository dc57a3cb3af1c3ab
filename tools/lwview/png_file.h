#pragma once
// Frames written out as pictures.

#include <cstdint>
#include <string>
#include <vector>

namespace lwview {

// Writes width x height RGBA pixels (row 0 at the top, 4 bytes each) as a
// 24-bit PNG: the alpha a blended frame leaves in the colour buffer is not
// part of what the screen shows, so it is dropped. False with the reason in
// *error.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string* error);

// "frame_0007.png": four digits at least.
std::string FrameFileName(int frame);

}  // namespace lwview
