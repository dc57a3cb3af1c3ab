// A picture through the memory-file I/O procedures: type detection,
// decoding and the conversion to 24 bits that textures use, without the GL
// upload. The rows of the result are read.
//
// Pictures are held to 2^16 pixels here: decoding time grows with the pixel
// count, and a few kilobytes of deflated PNG can hold millions of pixels,
// while the header, palette, run-length and row code is the same for small
// pictures. The refusal from the header is reached as with the engine's own
// limit.

#include <FreeImage.h>

#include <cstdlib>

#include "fuzz_support.h"
#include "fuzz_targets.h"
#include "resources/texture.h"

namespace {
constexpr uint64_t kFuzzPixels = uint64_t{1} << 16;
}  // namespace

int FuzzPicture(const uint8_t* data, size_t size) {
    if (size > UINT32_MAX) return 0;
    fuzz::TheSystem();
    MemoryFile file;
    fuzz::Fill(&file, "fuzz.pic", data, size);
    Texture texture;
    if (texture.Decode(&file, kFuzzPixels)) {
        if (FreeImage_GetBPP(texture.bitmap) != 24 || texture.width <= 0 || texture.height <= 0) std::abort();
        const unsigned pitch = FreeImage_GetPitch(texture.bitmap);
        if (pitch < static_cast<size_t>(texture.width) * 3) std::abort();
        // Both ends of up to 4096 rows spread over the picture (the last row
        // included), a few kilobytes at each: enough to see a block smaller
        // than its rows, without reading a huge picture whole.
        unsigned sum = 0;
        const size_t rowBytes = static_cast<size_t>(texture.width) * 3;
        const size_t window = rowBytes < 4096 ? rowBytes : 4096;
        const int32_t stride = texture.height / 4096 + 1;
        auto readRow = [&](int32_t row) {
            const uint8_t* line = texture.pixels + static_cast<size_t>(row) * pitch;
            for (size_t x = 0; x < window; ++x) sum += line[x] + line[rowBytes - 1 - x];
        };
        for (int32_t row = 0; row < texture.height; row += stride) readRow(row);
        readRow(texture.height - 1);
        volatile unsigned keep = sum;
        (void)keep;
    }
    texture.FreeBitmap();
    return 0;
}
