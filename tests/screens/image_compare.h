#pragma once
// Screenshots against reference pictures: the difference measure, its
// tolerance, and PNG reading and writing (RGB, row 0 at the top).

#include <optional>
#include <string>

#include "gl_offscreen.h"

namespace screens {

struct ImageDifference {
    bool sameSize = false;
    double meanAbsolute = 0.0;  // per colour channel, over every pixel, 0..255
    double farShare = 0.0;      // share of pixels with some channel off by more than kFarChannel
};

// Software GL renders the same frame the same way on one machine; these
// leave room for another Mesa version's rounding (a level or two on edges and
// filtered texels) but not for a changed picture, blend or pose.
constexpr double kMaxMeanAbsolute = 2.0;
constexpr int kFarChannel = 32;
constexpr double kMaxFarShare = 0.01;

// Alpha is not compared: the screen shows colour only.
ImageDifference Compare(const PixelImage& actual, const PixelImage& expected);
bool WithinTolerance(const ImageDifference& difference);

// 24-bit PNG; false when the file cannot be written.
bool SavePng(const PixelImage& image, const std::string& path);
// Any picture FreeImage reads, as opaque RGB; nothing when it cannot.
std::optional<PixelImage> LoadPng(const std::string& path);

}  // namespace screens
