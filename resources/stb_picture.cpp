/*
 * Decodes a picture held in memory, choosing the decoder by the first bytes. PCX and JPEG go to
 * their own decoders, while BMP and PNG go through stb_image and are then copied into a Picture.
 * Null stands for a refusal as well as for a failure.
 */
#include "resources/stb_picture.h"

#include <stb_image.h>

#include <climits>
#include <cstring>
#include <vector>

#include "resources/jpeg_picture.h"
#include "resources/pcx_picture.h"
#include "resources/png_chunks.h"
#include "vfs/memory_file.h"

namespace {

enum class Format { Bmp, Jpeg, Pcx, Png, Other };

// The signatures FreeImage tells these formats by.
Format Sniff(const uint8_t* data, uint32_t size) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') return Format::Bmp;
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) return Format::Jpeg;
    if (size >= 8 && std::memcmp(data, kPng, 8) == 0) return Format::Png;
    if (PcxSignature(data, size)) return Format::Pcx;
    return Format::Other;
}

// FreeImage keeps 16-bit grey PNGs as 16-bit integers, which have no 24-bit
// conversion: it refuses them, and so does this decoder.
bool PngOfSixteenBitGrey(const uint8_t* data, uint32_t size) {
    // Offsets from the file's start: 8 signature bytes, 4 of length, 4 of type, 4 of width and 4
    // of height come before the bit depth.
    constexpr uint32_t kBitDepth = 24, kColourType = 25;  // inside IHDR, the first chunk
    return size > kColourType && data[kBitDepth] == 16 && data[kColourType] == 0;
}

}  // namespace

std::unique_ptr<Picture> DecodeWithStb(const MemoryFile& file, uint64_t maxPixels) {
    const uint8_t* data = file.bytes.data();
    // A buffer shorter than the stated size counts as empty, which Sniff reports as Other, so the
    // result is null.
    const uint32_t size = file.bytes.size() < file.size ? 0 : file.size;
    const Format format = Sniff(data, size);
    if (format == Format::Pcx) return DecodePcx(file, maxPixels);
    if (format == Format::Other || size > INT_MAX - 2) return nullptr;
    if (format == Format::Png && (PngOfSixteenBitGrey(data, size) || !PngChunksWhole(data, size))) return nullptr;
    if (format == Format::Jpeg) return DecodeJpeg(data, size, maxPixels);
    const int length = static_cast<int>(size);
    int width = 0, height = 0, channels = 0;
    // Reads only the header's facts, so that too large a picture is refused before stb_image
    // allocates its pixels.
    if (!stbi_info_from_memory(data, length, &width, &height, &channels)) return nullptr;
    if (width <= 0 || height <= 0 || !PictureSizeAllowed(width, height, maxPixels)) return nullptr;
    stbi_uc* rgb = stbi_load_from_memory(data, length, &width, &height, &channels, 3);
    if (!rgb) return nullptr;
    // When this fails the copy is skipped, but stb_image's buffer is still freed below and null is
    // returned.
    std::unique_ptr<Picture> picture = Picture::Black(width, height);
    if (picture) {
        // stb_image gives red, green, blue rows top down without padding.
        for (int32_t y = 0; y < height; ++y) {
            // Row y counts from the bottom: with a height of 4, row 0 takes stb_image's row 3.
            const stbi_uc* in = rgb + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) * 3;
            uint8_t* out = picture->Row(y);
            for (int32_t x = 0; x < width; ++x, in += 3, out += 3) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
        }
    }
    stbi_image_free(rgb);
    return picture;
}
