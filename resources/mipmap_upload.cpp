/*
 * Sends a picture's mipmap chain to whichever texture is bound to GL_TEXTURE_2D, one level per
 * call of the lambda that BuildMipmapLevels runs.
 */
#include "resources/mipmap_upload.h"

#include <GL/gl.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "system/log/debug_system.h"

MipmapSize UploadMipmaps(const MipmapSource& source) {
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // the levels' rows are not padded
    MipmapSize base;
    std::vector<uint8_t> rgb;
    const bool built = BuildMipmapLevels(source, maxSide, [&](const MipmapLevel& level) {
        const uint8_t* bytes = level.bytes;
        GLenum format = GL_RGBA;
        if (level.channels == 3) {
            // The swap works on a copy because the level's bytes are const and the builder still
            // halves them to make the next level.
            rgb.assign(level.bytes, level.bytes + level.size);
            for (size_t i = 0; i < rgb.size(); i += 3) std::swap(rgb[i], rgb[i + 2]);
            bytes = rgb.data();
            format = GL_RGB;
        }
        if (level.level == 0) base = {level.width, level.height};
        glTexImage2D(GL_TEXTURE_2D, level.level, static_cast<GLint>(format), level.width, level.height, 0, format,
                     GL_UNSIGNED_BYTE, bytes);
    });
    // The alignment is context state that outlives this call, so it is put back before the failure
    // return as well as on success.
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    if (!built) {
        char line[512];
        std::snprintf(line, sizeof line, "TEXLDR(Load) - Error building the mipmaps of a %dx%d texture!",
                      source.width, source.height);
        debugSystem.Write(3, line);
        return {};
    }
    return base;
}
