// A picture through the build's decoder (Texture::Decode: type detection,
// decoding and the conversion to 24 bits that textures use, without the GL
// upload) and through the decoder without FreeImage (stb_image and our PCX
// reader). The rows of each result are read.
//
// Pictures are held to 2^16 pixels here: decoding time grows with the pixel
// count, and a few kilobytes of deflated PNG can hold millions of pixels,
// while the header, palette, run-length and row code is the same for small
// pictures. The refusal from the header is reached as with the engine's own
// limit.

#include <cstdlib>

#include "fuzz_support.h"
#include "fuzz_targets.h"
#include "resources/stb_picture.h"
#include "resources/texture.h"

namespace {
constexpr uint64_t kFuzzPixels = uint64_t{1} << 16;

// Aborts on a picture whose size and rows do not agree; reads both ends of
// up to 4096 rows spread over the picture (the last row included), a few
// kilobytes at each: enough to see a block smaller than its rows, without
// reading a huge picture whole.
void ReadRows(const Picture& picture) {
    if (picture.width <= 0 || picture.height <= 0) std::abort();
    const size_t rowBytes = static_cast<size_t>(picture.width) * 3;
    if (picture.pitch < rowBytes || picture.bytes.size() < static_cast<size_t>(picture.pitch) * picture.height)
        std::abort();
    unsigned sum = 0;
    const size_t window = rowBytes < 4096 ? rowBytes : 4096;
    const int32_t stride = picture.height / 4096 + 1;
    auto readRow = [&](int32_t row) {
        const uint8_t* line = picture.bytes.data() + static_cast<size_t>(row) * picture.pitch;
        for (size_t x = 0; x < window; ++x) sum += line[x] + line[rowBytes - 1 - x];
    };
    for (int32_t row = 0; row < picture.height; row += stride) readRow(row);
    readRow(picture.height - 1);
    volatile unsigned keep = sum;
    (void)keep;
}

}  // namespace

int FuzzPicture(const uint8_t* data, size_t size) {
    if (size > UINT32_MAX) return 0;
    fuzz::TheSystem();
    MemoryFile file;
    fuzz::Fill(&file, "fuzz.pic", data, size);
    Texture texture;
    if (texture.Decode(&file, kFuzzPixels)) {
        if (!texture.bitmap || texture.width != texture.bitmap->width || texture.height != texture.bitmap->height ||
            texture.pixels != texture.bitmap->bytes.data())
            std::abort();
        ReadRows(*texture.bitmap);
    }
    texture.FreeBitmap();
    if (const std::unique_ptr<Picture> picture = DecodeWithStb(file, kFuzzPixels)) ReadRows(*picture);
    return 0;
}
