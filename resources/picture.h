#pragma once
// A decoded picture as textures take it, whichever decoder made it.

#include <cstdint>
#include <memory>
#include <vector>

// 24 bits per pixel in blue, green, red order, rows bottom up, each row
// padded to 4 bytes (GL's default unpack alignment).
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t pitch = 0;          // bytes from one row to the next
    std::vector<uint8_t> bytes;  // height rows of pitch bytes

    // A black picture of this size; null when the memory cannot be had.
    static std::unique_ptr<Picture> Black(int32_t width, int32_t height);
    // Row y, counted from the bottom.
    uint8_t* Row(int32_t y) { return bytes.data() + static_cast<size_t>(y) * pitch; }
};

// Larger pictures cannot become textures (GL's limit here is 16384 a side),
// and a header of a few bytes could otherwise make a decoder allocate
// gigabytes: both are refused from the header.
inline constexpr uint32_t kMaxPictureSide = 16384;
inline bool PictureSizeAllowed(uint64_t width, uint64_t height, uint64_t maxPixels) {
    return width <= kMaxPictureSide && height <= kMaxPictureSide && width * height <= maxPixels;
}
