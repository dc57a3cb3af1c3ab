#pragma once
// JPEG pictures through libjpeg, read as FreeImage reads them by default
// (the fast integer transform, chroma widened by repeating samples), so
// that a build without FreeImage shows the very same pixels.

#include <cstdint>
#include <memory>

#include "resources/picture.h"

// Null for what FreeImage refuses too (not a JPEG, a colour space other
// than grey, YCbCr or RGB) and for a picture beyond PictureSizeAllowed.
std::unique_ptr<Picture> DecodeJpeg(const uint8_t* data, uint32_t size, uint64_t maxPixels);
