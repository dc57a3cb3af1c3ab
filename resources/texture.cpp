#include "resources/texture.h"

#include <FreeImage.h>
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdlib>
#include <vector>

#include "resources/memory_file_io.h"
#include "resources/pcx_rows.h"
#include "system/log/debug_system.h"
#include "vfs/memory_file.h"

#ifndef GL_BGR_EXT
#define GL_BGR_EXT 0x80E0
#endif

namespace {

bool SizeAllowed(FIBITMAP* picture, uint64_t maxPixels) {
    const unsigned w = FreeImage_GetWidth(picture);
    const unsigned h = FreeImage_GetHeight(picture);
    return w <= Texture::kMaxSide && h <= Texture::kMaxSide && static_cast<uint64_t>(w) * h <= maxPixels;
}

FIBITMAP* DecodePicture(const MemoryFile* file, uint64_t maxPixels) {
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
    if (!SizeAllowed(probe, maxPixels) || (format == FIF_PCX && !PcxRowsFit(*file, FreeImage_GetHeight(probe)))) {
        FreeImage_Unload(probe);
        return nullptr;
    }
    if (FreeImage_HasPixels(probe)) return probe;
    FreeImage_Unload(probe);
    MemoryFileReader pictureReader{file, 0};
    return FreeImage_LoadFromHandle(format, &io, &pictureReader, 0);
}

void SetFilters() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

// The size GLU gave level 0 of the bound texture.
void ReadUploadedSize(Texture& texture) {
    GLint width = 0;
    GLint height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    texture.uploadedWidth = width;
    texture.uploadedHeight = height;
}

}  // namespace

Texture::~Texture() { FreeBitmap(); }

bool Texture::Decode(const MemoryFile* file, uint64_t maxPixels) {
    if (!file || !file->present) return false;
    FIBITMAP* decoded = DecodePicture(file, maxPixels);
    if (!decoded) {
        char line[512];
        std::snprintf(line, sizeof line, "TEXLDR(Load) - Error loading texture \"%s\"!", file->name.c_str());
        debugSystem.Write(3, line);
        return false;
    }
    if (FreeImage_GetBPP(decoded) != 24) {
        FIBITMAP* converted = FreeImage_ConvertTo24Bits(decoded);
        FreeImage_Unload(decoded);
        if (!converted) return false;
        decoded = converted;
    }
    FreeBitmap();
    bitmap = decoded;
    width = static_cast<int32_t>(FreeImage_GetWidth(bitmap));
    height = std::abs(static_cast<int32_t>(FreeImage_GetHeight(bitmap)));
    pixels = FreeImage_GetBits(bitmap);
    return true;
}

bool Texture::Load(const MemoryFile* file) {
    if (!Decode(file)) return false;
    glBindTexture(GL_TEXTURE_2D, glName);
    SetFilters();
    // FreeImage pads rows to 4 bytes, the same as GL's default unpack alignment.
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, width, height, GL_BGR_EXT, GL_UNSIGNED_BYTE, pixels);
    ReadUploadedSize(*this);
    return true;
}

void Texture::CombineAlpha(Texture* color) {
    if (!color || !bitmap || !color->bitmap || width != color->width || height != color->height) return;
    // Row by row, so widths whose rows carry padding bytes work too.
    const unsigned colorPitch = FreeImage_GetPitch(color->bitmap);
    const unsigned alphaPitch = FreeImage_GetPitch(bitmap);
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    uint8_t* out = rgba.data();
    for (int32_t row = 0; row < height; ++row) {
        const uint8_t* c = color->pixels + static_cast<size_t>(row) * colorPitch;
        const uint8_t* t = pixels + static_cast<size_t>(row) * alphaPitch;
        for (int32_t x = 0; x < width; ++x, c += 3, t += 3, out += 4) {
            out[0] = c[2];
            out[1] = c[1];
            out[2] = c[0];
            out[3] = static_cast<uint8_t>((t[0] + t[1] + t[2]) / 3);
        }
    }
    glBindTexture(GL_TEXTURE_2D, color->glName);
    SetFilters();
    gluBuild2DMipmaps(GL_TEXTURE_2D, 4, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    ReadUploadedSize(*color);
    combined = true;
    color->combined = true;
}

void Texture::FreeBitmap() {
    if (bitmap) FreeImage_Unload(bitmap);
    bitmap = nullptr;
    pixels = nullptr;
}

void Texture::FreeFileName() { fileName.reset(); }
