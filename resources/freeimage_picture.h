#pragma once
// Pictures decoded by FreeImage: the native builds' decoder.

#include <cstdint>
#include <memory>

#include "resources/picture.h"

struct MemoryFile;

// A BMP, JPEG, PCX or PNG picture converted to 24 bits. Null for other or
// broken pictures, and for those the header shows too large
// (PictureSizeAllowed) or, for PCX, whose file cannot hold the rows it
// claims; both before the pixels are decoded.
std::unique_ptr<Picture> DecodeWithFreeImage(const MemoryFile& file, uint64_t maxPixels);
