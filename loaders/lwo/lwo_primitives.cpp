// Big-endian primitive readers of the object loader. Every read is checked
// against the end of the memory file's content: a read that does not fit is
// not performed, yields zeros, leaves the cursor at the end and marks the
// load as failed.

#include <cstring>

#include "loaders/lwo/lwo_loader.h"

namespace {

inline uint16_t BigEndian16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

inline uint32_t BigEndian32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

}  // namespace

bool LwoLoader::Need(uint64_t n) {
    if (n <= Remaining()) return true;
    outOfContent = true;
    cursor = end;
    return false;
}

void LwoLoader::Seek(const uint8_t* base, uint64_t offset) {
    if (base >= begin && base <= end && offset <= static_cast<uint64_t>(end - base)) {
        cursor = base + offset;
        return;
    }
    outOfContent = true;
    cursor = end;
}

uint32_t LwoLoader::ReadBytes(void* out, uint32_t n) {
    if (n == 0) return 0;
    if (Need(n)) {
        std::memcpy(out, cursor, n);
        cursor += n;
    } else {
        std::memset(out, 0, n);
    }
    return n;
}

uint32_t LwoLoader::ReadU2(uint16_t* out, uint32_t n) {
    if (Need(2ull * n)) {
        for (uint32_t i = 0; i < n; ++i, cursor += 2) out[i] = BigEndian16(cursor);
    } else {
        for (uint32_t i = 0; i < n; ++i) out[i] = 0;
    }
    return 2 * n;
}

uint32_t LwoLoader::ReadU4(uint32_t* out, uint32_t n) {
    if (Need(4ull * n)) {
        for (uint32_t i = 0; i < n; ++i, cursor += 4) out[i] = BigEndian32(cursor);
    } else {
        for (uint32_t i = 0; i < n; ++i) out[i] = 0;
    }
    return 4 * n;
}

uint32_t LwoLoader::ReadF4(float* out) {
    uint32_t bits = 0;
    ReadU4(&bits);
    std::memcpy(out, &bits, sizeof bits);
    return 4;
}

uint32_t LwoLoader::ReadVEC12(Vec3* out) {
    ReadF4(&out->x);
    ReadF4(&out->y);
    ReadF4(&out->z);
    return 12;
}

uint32_t LwoLoader::ReadID4(uint32_t* id) { return ReadU4(id); }

uint32_t LwoLoader::ReadVX(uint32_t* index) {
    *index = 0;
    if (!Need(1)) return 2;
    if (cursor[0] == 0xFF) {
        if (!Need(4)) return 4;
        *index = BigEndian32(cursor) & 0x00FFFFFFu;
        cursor += 4;
        return 4;
    }
    if (!Need(2)) return 2;
    *index = BigEndian16(cursor);
    cursor += 2;
    return 2;
}

uint32_t LwoLoader::ReadS0(char* buffer, uint32_t bufferSize) {
    const size_t available = Remaining();
    const auto* nul = available ? static_cast<const uint8_t*>(std::memchr(cursor, 0, available)) : nullptr;
    const size_t length = nul ? static_cast<size_t>(nul - cursor) : available;
    if (buffer && bufferSize > 0) {
        const size_t kept = length < bufferSize - 1 ? length : bufferSize - 1;
        if (kept) std::memcpy(buffer, cursor, kept);
        buffer[kept] = '\0';
    }
    if (!nul) {
        // No terminator inside the content: the string runs past it.
        cursor = end;
        outOfContent = true;
        return static_cast<uint32_t>(available);
    }
    size_t consumed = length + 1;
    if (consumed & 1) ++consumed;
    // A pad byte missing at the very end of the content is only skipped.
    cursor = consumed <= available ? cursor + consumed : end;
    return static_cast<uint32_t>(consumed);
}

void LwoLoader::ReadIgnored(const char* format, uint32_t size) {
    // One letter per field: u U2, l U4, f F4, v VEC12, x VX, s S0, i ID4,
    // b one byte. Upper-case F, U and X repeat the field until `size` bytes
    // are used (F4 and U2 values by count, VX indices by bytes).
    uint32_t used = 0;
    for (const char* field = format; *field && !outOfContent; ++field) {
        uint16_t u2 = 0;
        uint32_t u4 = 0;
        float f4 = 0.0f;
        Vec3 vector;
        uint8_t byte = 0;
        switch (*field) {
            case 'u': used += ReadU2(&u2); break;
            case 'l': used += ReadU4(&u4); break;
            case 'f': used += ReadF4(&f4); break;
            case 'v': used += ReadVEC12(&vector); break;
            case 'x': used += ReadVX(&u4); break;
            case 's': used += ReadS0(nullptr, 0); break;
            case 'i': used += ReadID4(&u4); break;
            case 'b': used += ReadBytes(&byte, 1); break;
            case 'F':
                for (uint32_t i = 0; i < size / 4 && !outOfContent; ++i) used += ReadF4(&f4);
                break;
            case 'U':
                for (uint32_t i = 0; i < size / 2 && !outOfContent; ++i) used += ReadU2(&u2);
                break;
            case 'X':
                while (used < size && !outOfContent) used += ReadVX(&u4);
                break;
            default: break;
        }
    }
}
