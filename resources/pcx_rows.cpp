/*
 * Weighs a PCX header's claims against the picture's width and the file's length by arithmetic
 * alone, without reading a row.
 */
#include "resources/pcx_rows.h"

#include "vfs/memory_file.h"

namespace {

constexpr uint32_t kHeaderSize = 128;
constexpr uint32_t kRunLengthEncoding = 1;
constexpr uint64_t kLongestRun = 63;  // a count byte holds six bits

}  // namespace

bool PcxRowsFit(const MemoryFile& file, uint32_t width, uint32_t height) {
    if (file.size < kHeaderSize || file.bytes.size() < kHeaderSize) return false;
    const uint8_t* header = file.bytes.data();
    const uint32_t encoding = header[2];
    const uint32_t bitsPerPlane = header[3];
    const uint32_t planes = header[65];
    const uint32_t bytesPerLine = header[66] | static_cast<uint32_t>(header[67]) << 8;
    if (static_cast<uint64_t>(width) * bitsPerPlane > static_cast<uint64_t>(bytesPerLine) * 8) return false;
    const uint64_t rowBytes = static_cast<uint64_t>(bytesPerLine) * planes * height;
    // Rounds up to whole two-byte runs over all rows together: 100 row bytes need (100 + 62) / 63
    // = 2 runs, so 4 bytes.
    const uint64_t needed = encoding == kRunLengthEncoding ? (rowBytes + kLongestRun - 1) / kLongestRun * 2 : rowBytes;
    return needed <= file.size - kHeaderSize;
}
