/*
 * Walks a PNG from chunk to chunk by the length fields, checking CRCs on the way and decoding no
 * pixels. The signature is skipped without a look, so the caller must have matched it first.
 */
#include "resources/png_chunks.h"

#include <array>

namespace {

constexpr uint32_t kSignatureSize = 8;

uint32_t BigEndian(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 |
           static_cast<uint32_t>(at[2]) << 8 | at[3];
}

// The CRC-32 PNG uses (polynomial 0xEDB88320, reflected).
uint32_t Crc32(const uint8_t* data, uint32_t size) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// A chunk type's first letter is upper case for critical chunks.
bool Critical(const uint8_t* type) { return (type[0] & 0x20) == 0; }

}  // namespace

bool PngChunksWhole(const uint8_t* data, uint32_t size) {
    uint64_t at = kSignatureSize;
    // Twelve bytes are a chunk's length, type and CRC, the least one can take. The position has 64
    // bits, so adding a length cannot wrap.
    while (at + 12 <= size) {
        const uint32_t length = BigEndian(data + at);
        const uint8_t* type = data + at + 4;
        if (length > 0x7FFFFFFFu || at + 12 + length > size) return false;
        // The CRC covers the type and the data but not the length field, hence length + 4. The
        // bounds check above must come first.
        if (Critical(type) && Crc32(type, length + 4) != BigEndian(data + at + 8 + length)) return false;
        if (type[0] == 'I' && type[1] == 'E' && type[2] == 'N' && type[3] == 'D') return true;
        at += 12 + static_cast<uint64_t>(length);
    }
    return false;
}
