// The two picture decoders side by side: FreeImage (the native engine's)
// and stb_image with libjpeg and our PCX reader (for builds without
// FreeImage) must decode the same pictures to the same pixels and refuse
// the same ones.

#include <gtest/gtest.h>

#include <FreeImage.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "content/demo_data.h"
#include "fixture_files.h"
#include "resources/freeimage_picture.h"
#include "resources/stb_picture.h"
#include "resources/texture.h"
#include "vfs/memory_file.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

MemoryFile FromBytes(const Bytes& bytes, const std::string& name = "picture") {
    MemoryFile file;
    file.name = name;
    file.bytes.Allocate(bytes.size() + 600);  // as from a data file: zeros behind the content
    if (!bytes.empty()) std::memcpy(file.bytes.data(), bytes.data(), bytes.size());
    file.size = static_cast<uint32_t>(bytes.size());
    file.present = true;
    return file;
}

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool IsJpeg(const std::string& name) { return EndsWith(name, ".jpg") || EndsWith(name, ".jpeg"); }

// The first pixel (x, y from the bottom) where two pictures of one size
// differ, for the failure message.
std::string FirstDifference(const Picture& a, const Picture& b) {
    for (int32_t y = 0; y < a.height; ++y)
        for (int32_t x = 0; x < a.width; ++x) {
            const uint8_t* p = a.bytes.data() + static_cast<size_t>(y) * a.pitch + 3 * x;
            const uint8_t* q = b.bytes.data() + static_cast<size_t>(y) * b.pitch + 3 * x;
            if (std::memcmp(p, q, 3) != 0)
                return "first at (" + std::to_string(x) + ", " + std::to_string(y) + "): FreeImage " +
                       std::to_string(p[2]) + "," + std::to_string(p[1]) + "," + std::to_string(p[0]) + " stb " +
                       std::to_string(q[2]) + "," + std::to_string(q[1]) + "," + std::to_string(q[0]);
        }
    return "none";
}

// Decodes with both; expects the same refusal or the same picture, pixel for
// pixel. Returns whether both decoded it.
bool ExpectSameDecoding(const std::string& what, const Bytes& bytes, uint64_t maxPixels = Texture::kMaxPixels) {
    const MemoryFile file = FromBytes(bytes);
    const std::unique_ptr<Picture> reference = DecodeWithFreeImage(file, maxPixels);
    const std::unique_ptr<Picture> ours = DecodeWithStb(file, maxPixels);
    EXPECT_EQ(ours != nullptr, reference != nullptr)
        << what << ": " << (reference ? "FreeImage decodes it, stb refuses it" : "FreeImage refuses it, stb decodes it");
    if (!reference || !ours) return false;
    EXPECT_EQ(ours->width, reference->width) << what;
    EXPECT_EQ(ours->height, reference->height) << what;
    EXPECT_EQ(ours->pitch, reference->pitch) << what;
    if (ours->width != reference->width || ours->height != reference->height || ours->pitch != reference->pitch)
        return false;
    EXPECT_TRUE(ours->bytes == reference->bytes) << what << ": pixels differ, " << FirstDifference(*reference, *ours);
    return true;
}


TEST(PictureDecoders, DecodeTheDefaultContentAlike) {
    int pictures = 0, jpegs = 0;
    for (const content::NamedFile& file : content::DemoFiles(true)) {
        const std::string& name = file.name;
        if (!IsJpeg(name) && !EndsWith(name, ".bmp") && !EndsWith(name, ".png") && !EndsWith(name, ".pcx")) continue;
        EXPECT_TRUE(ExpectSameDecoding(name, file.bytes)) << name;
        jpegs += IsJpeg(name);
        ++pictures;
    }
    EXPECT_GT(jpegs, 0) << "the demo's pictures include JPEG";
    EXPECT_GT(pictures, jpegs) << "and BMP or PNG";
}

// The shared fixtures' pictures, the fuzz target's seeds and regression
// inputs (oversized headers, PCX rows the file cannot hold) and the
// pictures its fixed file system holds.
TEST(PictureDecoders, DecodeFixturesAndFuzzInputsAlike) {
    std::vector<std::pair<std::string, Bytes>> inputs;
    const std::vector<fs::path> folders = {fs::path(ROROZ_FIXTURES), fs::path(ROROZ_FUZZ_DIR) / "corpus" / "picture",
                                           fs::path(ROROZ_FUZZ_DIR) / "regressions" / "picture"};
    for (const fs::path& folder : folders) {
        ASSERT_TRUE(fs::is_directory(folder)) << folder;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && (IsJpeg(name) || EndsWith(name, ".bmp") || EndsWith(name, ".png") ||
                                            EndsWith(name, ".pcx")))
                inputs.emplace_back(entry.path().string(), ReadFile(entry.path()));
        }
    }
    inputs.emplace_back("fuzz PNG", fuzz::PngPicture(16, 16, 3));
    inputs.emplace_back("fuzz JPEG", fuzz::JpegPicture(24, 20));
    inputs.emplace_back("fuzz PCX", fuzz::PcxPicture(8, 4));
    inputs.emplace_back("fuzz PCX, odd width", fuzz::PcxPicture(7, 5));
    for (int bits : {8, 24, 32}) inputs.emplace_back("fuzz BMP " + std::to_string(bits), fuzz::BmpPicture(13, 9, bits));
    int decoded = 0;
    for (const auto& [name, bytes] : inputs) decoded += ExpectSameDecoding(name, bytes);
    EXPECT_GE(decoded, 10) << "of " << inputs.size();
}

// A PCX picture of indices or colour bytes made up per row, in every layout
// FreeImage reads, stored raw or run-length encoded.
struct PcxCase {
    const char* name;
    uint8_t encoding, bitsPerPlane, planes;
    int width, height;
    int extraBytesPerLine;    // beyond what the width needs (the format wants even)
    uint16_t paletteInfo;     // 2: grey when no palette follows
    bool palette;             // 256 colours after a 0x0C at the end
    bool runsAcrossRows;      // one run carries on into the next row
    bool zeroCount;           // a count byte of 0xC0
    int cutTo;                // when > 0, the file cut to this length
};

Bytes Pcx(const PcxCase& c) {
    const int needed = (c.width * c.bitsPerPlane + 7) / 8;
    const int bytesPerLine = needed + (needed & 1) + c.extraBytesPerLine;
    Bytes out(128, 0);
    auto put16 = [&](size_t at, int v) {
        out[at] = static_cast<uint8_t>(v & 0xFF);
        out[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    out[0] = 0x0A, out[1] = 5, out[2] = c.encoding, out[3] = c.bitsPerPlane;
    put16(4, 3), put16(6, 1);  // a window away from the origin
    put16(8, 3 + c.width - 1), put16(10, 1 + c.height - 1);
    for (int i = 0; i < 48; ++i) out[16 + i] = static_cast<uint8_t>(i * 37 + 11);  // 16 colours
    out[65] = c.planes;
    put16(66, bytesPerLine);
    put16(68, c.paletteInfo);
    uint32_t seed = 12345;
    auto next = [&] { return static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16); };
    std::vector<uint8_t> all;
    for (int row = 0; row < c.height * c.planes; ++row)
        for (int i = 0; i < bytesPerLine; ++i) all.push_back(i % 5 == 0 ? all.empty() ? 7 : all.back() : next());
    if (c.encoding == 0) {
        out.insert(out.end(), all.begin(), all.end());
    } else {
        const size_t line = static_cast<size_t>(bytesPerLine) * c.planes;
        for (size_t at = 0; at < all.size();) {
            size_t run = 1;
            const size_t rowEnd = (at / line + 1) * line;
            while (at + run < all.size() && run < 63 && all[at + run] == all[at] && (c.runsAcrossRows || at + run < rowEnd))
                ++run;
            if (run > 1 || (all[at] & 0xC0) == 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | run));
            out.push_back(all[at]);
            at += run;
        }
        if (c.zeroCount) out[128] = 0xC0, out[129] = 0x55;
    }
    if (c.palette) {
        out.push_back(0x0C);
        for (int i = 0; i < 768; ++i) out.push_back(static_cast<uint8_t>(i * 7 + 3));
    }
    if (c.cutTo > 0) out.resize(static_cast<size_t>(c.cutTo));
    return out;
}

TEST(PictureDecoders, DecodePcxLikeFreeImage) {
    const PcxCase cases[] = {
        // name                       enc bpp pl   w   h  ex  pi  pal    across zero  cut
        {"1 bit, run-length",          1, 1, 1, 21, 6, 0, 1, false, false, false, 0},
        {"1 bit, raw",                 0, 1, 1, 21, 6, 0, 1, false, false, false, 0},
        {"16 colours, run-length",     1, 1, 4, 13, 5, 0, 1, false, false, false, 0},
        {"16 colours, even width",     1, 1, 4, 16, 5, 2, 1, false, false, false, 0},
        {"16 colours, raw",            0, 1, 4, 13, 5, 0, 1, false, false, false, 0},
        {"256 colours",                1, 8, 1, 30, 7, 0, 1, true, false, false, 0},
        {"256 colours, raw",           0, 8, 1, 30, 7, 0, 1, true, false, false, 0},
        {"256 greys",                  1, 8, 1, 30, 7, 0, 2, false, false, false, 0},
        {"8 bits without a palette",   1, 8, 1, 30, 7, 0, 1, false, false, false, 0},
        {"8 bits, long rows",          1, 8, 1, 9, 40, 6, 1, true, false, false, 0},
        {"true colour",                1, 8, 3, 17, 9, 0, 1, false, false, false, 0},
        {"true colour, raw",           0, 8, 3, 17, 9, 0, 1, false, false, false, 0},
        {"true colour, long rows",     1, 8, 3, 17, 9, 4, 1, false, false, false, 0},
        {"a run across rows",          1, 8, 3, 60, 30, 0, 1, false, true, false, 0},
        {"a count of 0xC0",            1, 8, 3, 12, 9, 0, 1, false, false, true, 0},
        {"true colour wider than a buffer", 1, 8, 3, 900, 3, 0, 1, false, false, false, 0},
        {"cut inside its rows",        1, 8, 3, 60, 30, 0, 1, false, false, false, 3000},
        {"256 colours, cut",           1, 8, 1, 100, 60, 0, 1, false, false, false, 3000},
        {"1 pixel wide: refused",      1, 8, 3, 1, 5, 0, 1, false, false, false, 0},
        {"1 pixel high: refused",      1, 8, 3, 5, 1, 0, 1, false, false, false, 0},
        {"2 planes: refused",          1, 8, 2, 8, 4, 0, 1, false, false, false, 0},
        {"8 planes of 1 bit: refused", 1, 1, 8, 8, 4, 0, 1, false, false, false, 0},
        {"header cut short: refused",  1, 8, 3, 8, 4, 0, 1, false, false, false, 100},
    };
    int decoded = 0;
    for (const PcxCase& c : cases) decoded += ExpectSameDecoding(c.name, Pcx(c));
    EXPECT_EQ(decoded, 18);
}

// A picture cut short: both decoders take it or refuse it alike, and what
// they take they decode alike (a cut JPEG's missing blocks included).
TEST(PictureDecoders, RefuseOrDecodeCutPicturesAlike) {
    const std::vector<std::pair<std::string, Bytes>> pictures = {
        {"PNG", fuzz::PngPicture(40, 30, 5)},
        {"BMP 24", fuzz::BmpPicture(40, 30, 24)},
        {"BMP 32", fuzz::BmpPicture(40, 30, 32)},
        {"JPEG", fuzz::JpegPicture(40, 30)},
    };
    for (const auto& [format, whole] : pictures)
        for (size_t cut : {size_t{0}, size_t{1}, size_t{8}, size_t{30}, size_t{60}, whole.size() / 3,
                           whole.size() / 2, whole.size() - 40, whole.size() - 1}) {
            const Bytes bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
            ExpectSameDecoding(format + " cut to " + std::to_string(cut), bytes);
        }
}

// The pixel limit a caller sets is held from the header by both.
TEST(PictureDecoders, HoldACallersPixelLimitAlike) {
    for (const Bytes& bytes : {fuzz::PngPicture(64, 17, 1), fuzz::BmpPicture(64, 17, 24), fuzz::JpegPicture(64, 17),
                               fuzz::PcxPicture(64, 17)}) {
        EXPECT_FALSE(ExpectSameDecoding("64x17 under 1024", bytes, 1024));
        EXPECT_TRUE(ExpectSameDecoding("64x17 under 1088", bytes, 1088));
    }
}

// A JPEG written by FreeImage (libjpeg) with the given flags, of a picture
// with colour edges and smooth parts.
Bytes Jpeg(int flags) {
    FIBITMAP* bitmap = FreeImage_Allocate(64, 48, 24);
    for (int y = 0; y < 48; ++y) {
        BYTE* row = FreeImage_GetScanLine(bitmap, y);
        for (int x = 0; x < 64; ++x) {
            const bool edge = ((x / 8) + (y / 8)) % 2 == 0;
            row[3 * x + 0] = static_cast<BYTE>(edge ? 230 : x * 3);
            row[3 * x + 1] = static_cast<BYTE>(y * 5);
            row[3 * x + 2] = static_cast<BYTE>(edge ? 20 : 255 - x * 2);
        }
    }
    FIMEMORY* memory = FreeImage_OpenMemory();
    FreeImage_SaveToMemory(FIF_JPEG, bitmap, memory, flags);
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory, &data, &size);
    Bytes bytes(data, data + size);
    FreeImage_CloseMemory(memory);
    FreeImage_Unload(bitmap);
    return bytes;
}

// JPEGs with and without chroma subsampling, at two qualities: the same
// pixels (libjpeg's fast transform and repeated chroma samples, as
// FreeImage asks for them).
TEST(PictureDecoders, JpegPixelsAreFreeImagesWithAndWithoutSubsampling) {
    for (const int flags : {JPEG_QUALITYSUPERB | JPEG_SUBSAMPLING_444, JPEG_QUALITYNORMAL | JPEG_SUBSAMPLING_444,
                            JPEG_QUALITYSUPERB | JPEG_SUBSAMPLING_420, JPEG_QUALITYNORMAL | JPEG_SUBSAMPLING_420,
                            JPEG_QUALITYNORMAL | JPEG_SUBSAMPLING_422 | JPEG_PROGRESSIVE})
        EXPECT_TRUE(ExpectSameDecoding("JPEG flags " + std::to_string(flags), Jpeg(flags)));
}

}  // namespace
