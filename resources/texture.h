#pragma once
// One picture as an OpenGL texture object.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "resources/picture.h"

struct MemoryFile;

class Texture {
public:
    Texture() = default;
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Decodes a BMP, JPEG, PCX or PNG picture (with the decoder the build
    // chose, ROROZ_PICTURE_DECODER) and uploads it with mipmaps
    // under glName (set by the caller). False, leaving the texture as it
    // was, for a missing file or a picture it cannot decode.
    bool Load(const MemoryFile* file);
    // The decoding half of Load, without GL: the picture decoded and
    // converted to 24 bits into bitmap, width, height and pixels. False,
    // leaving the texture as it was, as for Load, and for a picture wider or
    // taller than kMaxSide, holding more than maxPixels pixels, or a PCX
    // whose file cannot hold the rows it claims (refused from its header,
    // before its pixels are decoded).
    bool Decode(const MemoryFile* file, uint64_t maxPixels = kMaxPixels);

    static constexpr unsigned kMaxSide = kMaxPictureSide;
    static constexpr uint64_t kMaxPixels = uint64_t{1} << 26;
    // Called on the transparency picture: uploads the colour texture's
    // picture with this picture's brightness as alpha under the colour
    // texture's name. Both must hold bitmaps of the same size; otherwise
    // nothing happens.
    void CombineAlpha(Texture* color);
    void FreeBitmap();
    void FreeFileName();

    std::optional<std::string> fileName;
    uint32_t glName = 0;
    int32_t width = 0;
    int32_t height = 0;
    // Level 0 as uploaded under glName: the mipmap builder rescales sides that
    // are not powers of two (200 and 384 pixels may become 256 and 512), so
    // this, not the picture's size, bounds what may be copied into the texture.
    // 0 until an upload.
    int32_t uploadedWidth = 0;
    int32_t uploadedHeight = 0;
    std::unique_ptr<Picture> bitmap;  // the decoded picture, until FreeBitmap
    uint8_t* pixels = nullptr;        // its bottom row
    bool combined = false;
};
