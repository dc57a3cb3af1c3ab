/*
 * Decodes a picture held in memory into the engine's 24-bit Picture. DecodeBitmap recognises the
 * format, checks the size from the header and only then loads the pixels; DecodeWithFreeImage
 * converts the bitmap to 24 bits, copies it and unloads it.
 */
#include "resources/freeimage_picture.h"

#include <FreeImage.h>

#include <cstring>

#include "resources/memory_file_io.h"
#include "resources/pcx_rows.h"
#include "vfs/memory_file.h"

namespace {

bool SizeAllowed(FIBITMAP* picture, uint64_t maxPixels) {
    return PictureSizeAllowed(FreeImage_GetWidth(picture), FreeImage_GetHeight(picture), maxPixels);
}

// The caller owns the bitmap returned and must unload it. Each pass gets its own reader, because
// the one before has moved its position.
FIBITMAP* DecodeBitmap(const MemoryFile* file, uint64_t maxPixels) {
    MemoryFileReader reader{file, 0};
    FreeImageIO io = MemoryFileIO::Procedures();
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromHandle(&io, &reader, 16);
    switch (format) {
    case FIF_BMP:
    case FIF_JPEG:
    case FIF_PCX:
    case FIF_PNG:
        break;
    default:
        return nullptr;  // other pictures are recognised but not decoded
    }
    // The header first; a decoder that cannot stop there hands back the
    // whole picture, which is then used as it is.
    MemoryFileReader probeReader{file, 0};
    FIBITMAP* probe = FreeImage_LoadFromHandle(format, &io, &probeReader, FIF_LOAD_NOPIXELS);
    if (!probe) return nullptr;
    // The PCX row check needs the width and height from the header, so it follows the probe.
    if (!SizeAllowed(probe, maxPixels) || (format == FIF_PCX && !PcxRowsFit(*file, FreeImage_GetWidth(probe), FreeImage_GetHeight(probe)))) {
        FreeImage_Unload(probe);
        return nullptr;
    }
    // The pixels are already there, so a second decode would be wasted.
    if (FreeImage_HasPixels(probe)) return probe;
    FreeImage_Unload(probe);
    MemoryFileReader pictureReader{file, 0};
    return FreeImage_LoadFromHandle(format, &io, &pictureReader, 0);
}

}  // namespace

std::unique_ptr<Picture> DecodeWithFreeImage(const MemoryFile& file, uint64_t maxPixels) {
    FIBITMAP* decoded = DecodeBitmap(&file, maxPixels);
    if (!decoded) return nullptr;
    if (FreeImage_GetBPP(decoded) != 24) {
        FIBITMAP* converted = FreeImage_ConvertTo24Bits(decoded);
        // The conversion makes a new bitmap, so the old one goes whether or not it succeeded.
        FreeImage_Unload(decoded);
        if (!converted) return nullptr;
        decoded = converted;
    }
    // FreeImage pads 24-bit rows to 4 bytes as Picture does: one copy.
    auto picture = Picture::Black(static_cast<int32_t>(FreeImage_GetWidth(decoded)),
                                  static_cast<int32_t>(FreeImage_GetHeight(decoded)));
    // The copy takes all rows at once, so the pitches must agree: a width of 5 is 15 bytes, padded
    // to 16.
    if (picture && FreeImage_GetPitch(decoded) == picture->pitch)
        std::memcpy(picture->bytes.data(), FreeImage_GetBits(decoded), picture->bytes.size());
    else
        picture.reset();
    FreeImage_Unload(decoded);
    return picture;
}
