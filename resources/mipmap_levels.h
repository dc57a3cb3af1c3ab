#pragma once
// The mipmap chain of a picture, built on the CPU so that textures need
// neither GLU nor a BGR upload format (OpenGL ES 2 and WebGL have neither).
// The levels are the ones GLU's gluBuild2DMipmaps makes from unsigned bytes,
// byte for byte, so that textures look as they always did: level 0 at the
// nearest power of two of each side (its rounding, not the next power up),
// halved together until both fit the GL size limit, rescaled by area
// sampling when the size changes, then each level the 2x2 average of the one
// above (rounded), down to 1x1, averaging pairs (truncated) once one side is 1.

#include <cstddef>
#include <cstdint>
#include <functional>

// Pixels of 3 or 4 bytes, rows pitch bytes apart (pitch >= width * channels).
// The channel order does not matter: each channel is sampled on its own.
struct MipmapSource {
    const uint8_t* bytes = nullptr;
    size_t size = 0;  // bytes readable from `bytes`
    int32_t width = 0;
    int32_t height = 0;
    uint32_t pitch = 0;
    int channels = 0;
};

// One level: width * height pixels in rows without padding.
struct MipmapLevel {
    int level = 0;
    int32_t width = 0;
    int32_t height = 0;
    int channels = 0;
    const uint8_t* bytes = nullptr;
    size_t size = 0;
};

struct MipmapSize {
    int32_t width = 0;
    int32_t height = 0;
    friend bool operator==(const MipmapSize&, const MipmapSize&) = default;
};

// The size of level 0 for a picture of width x height under a GL limit of
// maxSide texels a side (GL_MAX_TEXTURE_SIZE). {0, 0} for a side below 1 or
// a limit below 1.
MipmapSize MipmapBaseSize(int32_t width, int32_t height, int32_t maxSide);

// Calls take for every level, level 0 first, down to 1x1. False, without
// calling take, for a source that is not as described above (bad size,
// channel count or pitch, or fewer bytes than its rows need) or when the
// memory for the levels cannot be had.
bool BuildMipmapLevels(const MipmapSource& source, int32_t maxSide,
                       const std::function<void(const MipmapLevel&)>& take);
