#pragma once
// The start-up choices of the engine.

#include <cstdint>

struct Settings {
    uint32_t width;
    uint32_t height;
    uint32_t colorBits;
    uint32_t sampleRate;
    uint8_t sound16Bit;  // stored only
    uint8_t stereo;      // stored only
    uint8_t bilinear;    // stored only
    uint8_t mipmap;      // stored only
    uint8_t fullscreen;
    uint8_t noSound;
    uint8_t letterbox;
};
