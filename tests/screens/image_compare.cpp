/*
 * Measures how far two pictures differ, judges the result against fixed limits, and moves pictures
 * to and from files through FreeImage. Compare only produces numbers and WithinTolerance gives the
 * verdict, so a caller can also report the figures. Saving and loading both flip the row order,
 * which keeps row 0 at the top in memory.
 */
#include "image_compare.h"

#include <FreeImage.h>

#include <cstdlib>

namespace screens {

ImageDifference Compare(const PixelImage& actual, const PixelImage& expected) {
    ImageDifference difference;
    const size_t count = actual.pixels.size();
    // Both pixel vectors must also match width * height, because the loop below indexes the two
    // with one counter.
    difference.sameSize = actual.width == expected.width && actual.height == expected.height &&
                          count == static_cast<size_t>(actual.width) * actual.height &&
                          expected.pixels.size() == count;
    // Stopping at zero pixels avoids dividing 0 by 0 further down. Two empty pictures therefore
    // count as the same size with no difference.
    if (!difference.sameSize || count == 0) return difference;
    double sum = 0.0;
    size_t far = 0;
    for (size_t i = 0; i < count; ++i) {
        const Rgba a = actual.pixels[i], e = expected.pixels[i];
        const int dr = std::abs(a.r - e.r), dg = std::abs(a.g - e.g), db = std::abs(a.b - e.b);
        sum += dr + dg + db;
        // Adds 0 or 1, so a pixel counts once however many channels are off. The limit itself is
        // not far: 32 adds nothing, 33 adds one.
        far += dr > kFarChannel || dg > kFarChannel || db > kFarChannel;
    }
    difference.meanAbsolute = sum / (3.0 * static_cast<double>(count));
    difference.farShare = static_cast<double>(far) / static_cast<double>(count);
    return difference;
}

// sameSize has to be tested too, since pictures of different sizes come back with both measures at
// 0. Both limits are inclusive.
bool WithinTolerance(const ImageDifference& difference) {
    return difference.sameSize && difference.meanAbsolute <= kMaxMeanAbsolute && difference.farShare <= kMaxFarShare;
}

bool SavePng(const PixelImage& image, const std::string& path) {
    if (image.width <= 0 || image.height <= 0) return false;
    FIBITMAP* bitmap = FreeImage_Allocate(image.width, image.height, 24);
    if (!bitmap) return false;
    for (int y = 0; y < image.height; ++y) {
        // FreeImage keeps rows bottom up.
        BYTE* row = FreeImage_GetScanLine(bitmap, image.height - 1 - y);
        for (int x = 0; x < image.width; ++x) {
            const Rgba p = image.At(x, y);
            // The FI_RGBA constants give each colour's byte offset within the pixel, which depends
            // on the platform's byte order.
            row[x * 3 + FI_RGBA_RED] = p.r;
            row[x * 3 + FI_RGBA_GREEN] = p.g;
            row[x * 3 + FI_RGBA_BLUE] = p.b;
        }
    }
    // The result is held so that the bitmap is released whether or not saving worked.
    const bool saved = FreeImage_Save(FIF_PNG, bitmap, path.c_str(), PNG_Z_BEST_COMPRESSION) != 0;
    FreeImage_Unload(bitmap);
    return saved;
}

std::optional<PixelImage> LoadPng(const std::string& path) {
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
    if (format == FIF_UNKNOWN) return std::nullopt;
    FIBITMAP* loaded = FreeImage_Load(format, path.c_str(), 0);
    if (!loaded) return std::nullopt;
    // The conversion makes a new bitmap, so the loaded one can be freed at once, even when the
    // conversion failed. Three bytes per pixel is what the loop below relies on.
    FIBITMAP* rgb = FreeImage_ConvertTo24Bits(loaded);
    FreeImage_Unload(loaded);
    if (!rgb) return std::nullopt;
    PixelImage image;
    image.width = static_cast<int>(FreeImage_GetWidth(rgb));
    image.height = static_cast<int>(FreeImage_GetHeight(rgb));
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y) {
        const BYTE* row = FreeImage_GetScanLine(rgb, image.height - 1 - y);
        for (int x = 0; x < image.width; ++x)
            image.pixels[static_cast<size_t>(y) * image.width + x] =
                Rgba{row[x * 3 + FI_RGBA_RED], row[x * 3 + FI_RGBA_GREEN], row[x * 3 + FI_RGBA_BLUE], 255};
    }
    FreeImage_Unload(rgb);
    return image;
}

}  // namespace screens
