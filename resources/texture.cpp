/*
 * Turns a picture file into an OpenGL texture in two steps: decoding to a 24-bit bitmap in memory,
 * then uploading it with mipmaps under the name the caller set. The bitmap stays after the upload
 * because combining needs the pixels of two textures to build one RGBA image. FreeBitmap therefore
 * belongs after the last combine; the GL texture and the recorded sizes outlive it.
 */
#include "resources/texture.h"

#include <GL/gl.h>

#include <cstdio>
#include <vector>

#if ROROZ_PICTURE_DECODER_STB
#include "resources/stb_picture.h"
#else
#include "resources/freeimage_picture.h"
#endif
#include "resources/mipmap_upload.h"
#include "resources/texture_binding.h"
#include "system/log/debug_system.h"
#include "vfs/memory_file.h"

namespace {

// The build picks the decoder: FreeImage natively, our own (stb_image and a
// PCX reader) where FreeImage cannot go, such as WebAssembly.
std::unique_ptr<Picture> DecodePicture(const MemoryFile& file, uint64_t maxPixels) {
#if ROROZ_PICTURE_DECODER_STB
    return DecodeWithStb(file, maxPixels);
#else
    return DecodeWithFreeImage(file, maxPixels);
#endif
}

// Acts on whatever texture is bound to GL_TEXTURE_2D, so it must follow BindTexture2D. The
// minifying filter reads the mipmaps uploaded right afterwards.
void SetFilters() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

}  // namespace

Texture::~Texture() { FreeBitmap(); }

bool Texture::Decode(const MemoryFile* file, uint64_t maxPixels) {
    if (!file || !file->present) return false;
    std::unique_ptr<Picture> decoded = DecodePicture(*file, maxPixels);
    if (!decoded) {
        char line[512];
        std::snprintf(line, sizeof line, "TEXLDR(Load) - Error loading texture \"%s\"!", file->name.c_str());
        debugSystem.Write(3, line);
        return false;
    }
    // Members change only from here on, so a failed decode keeps the earlier picture. pixels
    // points into the bitmap's own buffer and must be renewed whenever bitmap is replaced.
    bitmap = std::move(decoded);
    width = bitmap->width;
    height = bitmap->height;
    pixels = bitmap->bytes.data();
    return true;
}

bool Texture::Load(const MemoryFile* file) {
    if (!Decode(file)) return false;
    BindTexture2D(glName);
    SetFilters();
    const MipmapSize uploaded =
        UploadMipmaps(MipmapSource{pixels, bitmap->bytes.size(), width, height, bitmap->pitch, 3});
    uploadedWidth = uploaded.width;
    uploadedHeight = uploaded.height;
    return true;
}

void Texture::CombineAlpha(Texture* color) {
    if (!color || !bitmap || !color->bitmap || width != color->width || height != color->height) return;
    // Row by row, so widths whose rows carry padding bytes work too.
    const unsigned colorPitch = color->bitmap->pitch;
    const unsigned alphaPitch = bitmap->pitch;
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    uint8_t* out = rgba.data();
    for (int32_t row = 0; row < height; ++row) {
        const uint8_t* c = color->pixels + static_cast<size_t>(row) * colorPitch;
        const uint8_t* t = pixels + static_cast<size_t>(row) * alphaPitch;
        for (int32_t x = 0; x < width; ++x, c += 3, t += 3, out += 4) {
            // The bitmaps hold blue first, so the outer channels swap places for RGBA.
            out[0] = c[2];
            out[1] = c[1];
            out[2] = c[0];
            // The sum is an int, so three bytes cannot overflow it: 200, 100 and 30 give 330 / 3 =
            // 110.
            out[3] = static_cast<uint8_t>((t[0] + t[1] + t[2]) / 3);
        }
    }
    // Replaces the colour texture's earlier upload; this texture's own upload stays as it is.
    BindTexture2D(color->glName);
    SetFilters();
    const MipmapSize uploaded =
        UploadMipmaps(MipmapSource{rgba.data(), rgba.size(), width, height, static_cast<uint32_t>(width) * 4, 4});
    color->uploadedWidth = uploaded.width;
    color->uploadedHeight = uploaded.height;
    combined = true;
    color->combined = true;
}

void Texture::FreeBitmap() {
    bitmap.reset();
    pixels = nullptr;
}

void Texture::FreeFileName() { fileName.reset(); }
