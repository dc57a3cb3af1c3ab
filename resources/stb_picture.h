#pragma once
// Pictures decoded without FreeImage: BMP and PNG by stb_image, JPEG by
// libjpeg (jpeg_picture.h), PCX by our own reader. For builds FreeImage
// cannot go into (WebAssembly); the result is the one DecodeWithFreeImage
// gives, pixel for pixel.

#include <cstdint>
#include <memory>

#include "resources/picture.h"

struct MemoryFile;

// As DecodeWithFreeImage: a BMP, JPEG, PCX or PNG picture converted to 24
// bits; null for other or broken pictures, and, from the header, for those
// too large or a PCX whose file cannot hold its rows.
std::unique_ptr<Picture> DecodeWithStb(const MemoryFile& file, uint64_t maxPixels);
