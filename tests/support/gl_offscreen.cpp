#include "gl_offscreen.h"

#include <cstring>
#include <ostream>

static_assert(sizeof(Rgba) == 4, "Rgba is read back as packed RGBA bytes");

std::ostream& operator<<(std::ostream& out, const Rgba& pixel) {
    return out << "rgba(" << int(pixel.r) << ", " << int(pixel.g) << ", " << int(pixel.b) << ", " << int(pixel.a)
               << ")";
}

PixelImage GlOffscreen::ReadPixels() const {
    PixelImage image;
    const std::vector<uint8_t> rgba = context_.ReadRgba();
    if (rgba.empty()) {
        return image;
    }
    image.width = context_.width();
    image.height = context_.height();
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    std::memcpy(image.pixels.data(), rgba.data(), rgba.size());
    return image;
}
