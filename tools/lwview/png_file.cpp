/*
 * Writes one RGBA frame as a PNG through FreeImage and makes the numbered file name that goes with
 * it.
 */
#include "lwview/png_file.h"

#include <FreeImage.h>

#include <cstdio>

namespace lwview {

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string* error) {
    // The copy below indexes the buffer unchecked and relies on this test: 640x480 must bring
    // exactly 1228800 bytes. Widening to size_t first keeps the product from overflowing int.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        *error = "pixel buffer does not match the size " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    FIBITMAP* bitmap = FreeImage_Allocate(width, height, 24);
    if (!bitmap) {
        *error = "cannot allocate a " + std::to_string(width) + "x" + std::to_string(height) + " picture";
        return false;
    }
    for (int y = 0; y < height; ++y) {
        // FreeImage keeps the bottom row first.
        BYTE* line = FreeImage_GetScanLine(bitmap, height - 1 - y);
        const uint8_t* source = &rgba[static_cast<size_t>(y) * static_cast<size_t>(width) * 4];
        for (int x = 0; x < width; ++x) {
            // The byte order within a FreeImage pixel depends on the platform, so the channels go
            // by its constants. source[3], the alpha, is skipped.
            line[FI_RGBA_RED] = source[0];
            line[FI_RGBA_GREEN] = source[1];
            line[FI_RGBA_BLUE] = source[2];
            line += 3;
            source += 4;
        }
    }
    // The result is kept so that the bitmap is freed whether or not saving worked.
    const bool saved = FreeImage_Save(FIF_PNG, bitmap, path.c_str(), PNG_DEFAULT) != 0;
    FreeImage_Unload(bitmap);
    if (!saved) *error = "cannot write " + path;
    return saved;
}

// Padding is a minimum, so 12345 gives frame_12345.png.
std::string FrameFileName(int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%04d.png", frame);
    return name;
}

}  // namespace lwview
