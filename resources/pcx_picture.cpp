#include "resources/pcx_picture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "resources/pcx_rows.h"
#include "vfs/memory_file.h"

namespace {

constexpr uint32_t kHeaderSize = 128;
constexpr uint32_t kPaletteSize = 768;
constexpr uint8_t kPaletteMark = 0x0C;
constexpr uint32_t kChunk = 2048;  // how much the run-length reader buffers

struct Rgb {
    uint8_t r, g, b;
};

uint32_t Word(const uint8_t* at) { return at[0] | static_cast<uint32_t>(at[1]) << 8; }

// Reads the file from a position that may pass its end; reads there copy
// nothing and leave the destination as it was, as FreeImage's reads from
// our memory files do. The run-length decoding reads through a buffer of
// kChunk bytes refilled the same way, so a file that ends inside its rows
// repeats the same stale bytes FreeImage's decoding does.
class PcxReader {
public:
    explicit PcxReader(const MemoryFile& file) : file_(file) {}

    // Copies what of [position, position + count) lies in the file; true
    // when all of it did.
    bool Read(uint8_t* out, uint32_t count) {
        uint64_t copied = 0;
        if (position_ < file_.size) {
            copied = std::min<uint64_t>(count, file_.size - position_);
            std::memcpy(out, file_.bytes.data() + position_, copied);
        }
        position_ += count;
        return copied == count;
    }
    void Skip(uint64_t count) { position_ += count; }

    // One row of `length` bytes; returns how many the row's reading counts
    // as written (raw rows count one for the whole row, or none when the
    // file ends inside it).
    uint32_t Row(uint8_t* line, uint32_t length, bool runLength) {
        if (!runLength) return Read(line, length) ? 1 : 0;
        // A run never carries into the next row.
        uint8_t count = 0, value = 0;
        for (uint32_t i = 0; i < length; ++i) {
            if (count == 0) {
                if (chunkPosition_ >= kChunk - 1) Refill();
                value = chunk_[chunkPosition_++];
                if ((value & 0xC0) == 0xC0) {
                    count = value & 0x3F;  // 0 runs 256 times: the count wraps
                    value = chunk_[chunkPosition_++];
                } else {
                    count = 1;
                }
            }
            --count;
            line[i] = value;
        }
        return length;
    }

private:
    // A count byte is never the buffer's last: it moves to the front first.
    void Refill() {
        if (chunkPosition_ == kChunk - 1) {
            chunk_[0] = chunk_[kChunk - 1];
            Read(chunk_.data() + 1, kChunk - 1);
        } else {
            Read(chunk_.data(), kChunk);
        }
        chunkPosition_ = 0;
    }

    const MemoryFile& file_;
    uint64_t position_ = kHeaderSize;
    std::array<uint8_t, kChunk> chunk_{};
    uint32_t chunkPosition_ = kChunk;
};

struct Header {
    uint32_t encoding, bitsPerPlane, planes, bytesPerLine;
    uint32_t width, height;
    Rgb colorMap[16];
};

// Palette of an 8-bit picture: grey unless the file ends in one (FreeImage
// starts every 8-bit picture grey).
std::array<Rgb, 256> ReadPalette(const MemoryFile& file) {
    std::array<Rgb, 256> palette{};
    for (uint32_t i = 0; i < 256; ++i) palette[i] = {uint8_t(i), uint8_t(i), uint8_t(i)};
    if (file.size >= kPaletteSize + 1 && file.bytes[file.size - kPaletteSize - 1] == kPaletteMark) {
        const uint8_t* at = file.bytes.data() + file.size - kPaletteSize;
        for (Rgb& c : palette) c = {at[0], at[1], at[2]}, at += 3;
    }
    return palette;
}

void Put(uint8_t* out, Rgb c) {
    out[0] = c.b;
    out[1] = c.g;
    out[2] = c.r;
}

}  // namespace

bool PcxSignature(const uint8_t* data, uint32_t size) {
    return size >= 4 && data[0] == 0x0A && data[1] <= 5 && data[2] <= 1 && (data[3] == 1 || data[3] == 8);
}

std::unique_ptr<Picture> DecodePcx(const MemoryFile& file, uint64_t maxPixels) {
    if (file.size < kHeaderSize || file.bytes.size() < kHeaderSize || !PcxSignature(file.bytes.data(), file.size))
        return nullptr;
    const uint8_t* h = file.bytes.data();
    Header header{};
    header.encoding = h[2];
    header.bitsPerPlane = h[3];
    const uint32_t left = Word(h + 4), top = Word(h + 6), right = Word(h + 8), bottom = Word(h + 10);
    for (uint32_t i = 0; i < 16; ++i) header.colorMap[i] = {h[16 + 3 * i], h[17 + 3 * i], h[18 + 3 * i]};
    header.planes = h[65];
    header.bytesPerLine = Word(h + 66);
    if (left >= right || top >= bottom) return nullptr;
    header.width = right - left + 1;
    header.height = bottom - top + 1;
    const uint32_t bits = header.bitsPerPlane * header.planes;
    const bool oneIndexedPlane = header.planes == 1;  // 1 or 8 bits
    const bool sixteenColours = header.planes == 4 && header.bitsPerPlane == 1;
    const bool trueColour = header.planes == 3 && header.bitsPerPlane == 8;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return nullptr;
    if (!PictureSizeAllowed(header.width, header.height, maxPixels) || !PcxRowsFit(file, header.width, header.height)) return nullptr;
    if (!oneIndexedPlane && !sixteenColours && !trueColour) return nullptr;

    std::unique_ptr<Picture> picture = Picture::Black(static_cast<int32_t>(header.width),
                                                      static_cast<int32_t>(header.height));
    if (!picture) return nullptr;
    const uint32_t width = header.width;
    const uint32_t lineLength = header.bytesPerLine * header.planes;
    // The row buffer outlives each row: a row the file holds only in part
    // keeps the bytes of the row before.
    std::vector<uint8_t> line(std::max(lineLength, width * header.bitsPerPlane));
    // The indices of an indexed row, as many bytes as a FreeImage row of
    // that depth (4-byte aligned), of which the file fills at most a line.
    const uint32_t indexPitch = (width * bits + 31) / 32 * 4;
    std::vector<uint8_t> indices(indexPitch);
    std::array<Rgb, 256> palette{};
    if (bits == 1) palette[1] = {255, 255, 255};
    if (bits == 4) std::copy(std::begin(header.colorMap), std::end(header.colorMap), palette.begin());
    if (bits == 8) palette = ReadPalette(file);

    PcxReader reader(file);
    const bool runLength = header.encoding == 1;
    for (uint32_t y = 0; y < header.height; ++y) {
        uint8_t* out = picture->Row(static_cast<int32_t>(header.height - 1 - y));  // the file's first row is the top
        const uint32_t written = reader.Row(line.data(), lineLength, runLength);
        if (trueColour) {
            const uint8_t* r = line.data();
            const uint8_t* g = r + header.bytesPerLine;
            const uint8_t* b = g + header.bytesPerLine;
            for (uint32_t x = 0; x < width; ++x) Put(out + 3 * x, {r[x], g[x], b[x]});
            continue;
        }
        std::fill(indices.begin(), indices.end(), 0);
        if (oneIndexedPlane) {
            std::memcpy(indices.data(), line.data(), std::min(indexPitch, lineLength));
        } else {
            // Each pixel's four bits from the four planes; an odd last
            // pixel is left at colour 0, as FreeImage leaves it.
            for (uint32_t x = 0; x < width / 2 * 2; ++x) {
                uint8_t nibble = 0;
                for (uint32_t plane = 0; plane < 4; ++plane)
                    if (line[x / 8 + plane * header.bytesPerLine] & (0x80 >> (x & 7))) nibble |= 1 << plane;
                indices[x / 2] |= (x & 1) ? nibble : nibble << 4;
            }
        }
        // FreeImage counts a raw row read whole as one byte written and
        // passes over the rest of the row's length once more: the next row
        // starts there.
        if (written < lineLength) reader.Skip(lineLength - written);
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t index = indices[x * bits / 8];
            if (bits == 1) index = index >> (7 - (x & 7)) & 1;
            if (bits == 4) index = (x & 1) ? index & 0x0F : index >> 4;
            Put(out + 3 * x, palette[index]);
        }
    }
    return picture;
}
