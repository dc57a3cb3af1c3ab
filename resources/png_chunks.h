#pragma once
// Whether a PNG file is whole in the way libpng insists on.

#include <cstdint>

// libpng (FreeImage's PNG reader) refuses a file whose chunks end before
// IEND or whose critical chunks (IHDR, PLTE, IDAT, IEND) fail their CRC,
// where stb_image reads on. True when every chunk from the signature up to
// and including IEND lies whole in the file and each critical one's CRC
// holds.
bool PngChunksWhole(const uint8_t* data, uint32_t size);
