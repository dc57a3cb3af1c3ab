/*
 * Draws into a grid of float colours, encodes the result as an image and supplies the noise and
 * random numbers used for texturing. Shapes, lines and text all end in Blend, which clips to the
 * picture and mixes by alpha, so later calls cover earlier ones. Paint and PaintOver instead run a
 * caller's shading function over every pixel with supersampling. Colours may leave the range 0 to
 * 1 while drawing; Encode clamps them. The noise depends only on its arguments, while Random
 * carries state from draw to draw.
 */
#include "content/raster.h"

#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "system/bitmap_font.h"

namespace content {

// t is not clamped, so values outside 0 to 1 run past a or b; Blend clamps before calling.
Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Color Scale(Color c, float factor) { return {c.r * factor, c.g * factor, c.b * factor}; }
Color Add(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Color Invert(Color c) { return {1.0f - c.r, 1.0f - c.g, 1.0f - c.b}; }
Color Hex(uint32_t rgb) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f};
}

// Negative sizes become 0. pixels_ is sized from the clamped members, so the class must declare
// width_ and height_ before it.
Raster::Raster(int width, int height, Color fill)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill) {}

Color Raster::Get(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    return pixels_[static_cast<size_t>(y) * width_ + x];
}

void Raster::Set(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * width_ + x] = c;
}

void Raster::Blend(int x, int y, Color c, float alpha) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    Color& pixel = pixels_[static_cast<size_t>(y) * width_ + x];
    pixel = Mix(pixel, c, std::clamp(alpha, 0.0f, 1.0f));
}

void Raster::Fill(Color c) { std::fill(pixels_.begin(), pixels_.end(), c); }

void Raster::VerticalGradient(Color top, Color bottom) {
    for (int y = 0; y < height_; ++y) {
        // Dividing by height_ - 1 lets the last row reach t = 1: five rows give 0, 0.25, 0.5,
        // 0.75, 1. A single row would divide by zero, so it takes top.
        const Color c = Mix(top, bottom, height_ > 1 ? static_cast<float>(y) / static_cast<float>(height_ - 1) : 0.0f);
        for (int x = 0; x < width_; ++x) Set(x, y, c);
    }
}

void Raster::FillRect(int x, int y, int w, int h, Color c, float alpha) {
    // Clipping before the loops skips off-picture pixels: x = -3 with w = 10 covers columns 0 to
    // 6. A zero or negative size leaves an empty range.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, width_), y1 = std::min(y + h, height_);
    for (int py = y0; py < y1; ++py)
        for (int px = x0; px < x1; ++px) Blend(px, py, c, alpha);
}

void Raster::Frame(int x, int y, int w, int h, int thickness, Color c, float alpha) {
    FillRect(x, y, w, thickness, c, alpha);
    FillRect(x, y + h - thickness, w, thickness, c, alpha);
    // The side bars leave out the corners, which the top and bottom bars have already painted; a
    // translucent colour would otherwise be blended twice there.
    FillRect(x, y + thickness, thickness, h - 2 * thickness, c, alpha);
    FillRect(x + w - thickness, y + thickness, thickness, h - 2 * thickness, c, alpha);
}

void Raster::FillCircle(float cx, float cy, float radius, Color c, float alpha) {
    const int x0 = static_cast<int>(std::floor(cx - radius - 1)), x1 = static_cast<int>(std::ceil(cx + radius + 1));
    const int y0 = static_cast<int>(std::floor(cy - radius - 1)), y1 = static_cast<int>(std::ceil(cy + radius + 1));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
            // The soft edge is one pixel wide and centred on the radius. With radius 10, a pixel
            // centre 9.5 away is fully covered, one at 10 half covered and one at 10.5 not at all.
            const float coverage = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
            if (coverage > 0.0f) Blend(x, y, c, alpha * coverage);
        }
}

void Raster::Line(float x0, float y0, float x1, float y1, float width, Color c, float alpha) {
    const float half = width * 0.5f;
    // The box grows by half the width plus one pixel, so the soft edge is not cut off.
    const int left = static_cast<int>(std::floor(std::min(x0, x1) - half - 1));
    const int right = static_cast<int>(std::ceil(std::max(x0, x1) + half + 1));
    const int top = static_cast<int>(std::floor(std::min(y0, y1) - half - 1));
    const int bottom = static_cast<int>(std::ceil(std::max(y0, y1) + half + 1));
    const float dx = x1 - x0, dy = y1 - y0;
    const float lengthSquared = dx * dx + dy * dy;
    for (int y = std::max(top, 0); y <= std::min(bottom, height_ - 1); ++y)
        for (int x = std::max(left, 0); x <= std::min(right, width_ - 1); ++x) {
            const float px = static_cast<float>(x) + 0.5f - x0, py = static_cast<float>(y) + 0.5f - y0;
            // The nearest point on the segment, as a fraction of its length; clamping it rounds
            // the ends. For a line from (0, 0.5) to (10, 0.5), the pixel centre (12.5, 0.5) gives
            // 1.25, clamped to 1, so its distance is 2.5. Coinciding ends give 0 and draw a dot.
            const float t = lengthSquared > 0 ? std::clamp((px * dx + py * dy) / lengthSquared, 0.0f, 1.0f) : 0.0f;
            const float d = std::hypot(px - t * dx, py - t * dy);
            const float coverage = std::clamp(half - d + 0.5f, 0.0f, 1.0f);
            if (coverage > 0.0f) Blend(x, y, c, alpha * coverage);
        }
}

// Averages samples x samples points per pixel, each at the centre of its sub-cell and in pixel
// coordinates. With 2 samples, pixel 3 is shaded at 3.25 and 3.75. The old pixel is replaced.
void Raster::Paint(const std::function<Color(float x, float y)>& shade, int samples) {
    samples = std::max(samples, 1);
    const float step = 1.0f / static_cast<float>(samples);
    const float weight = 1.0f / static_cast<float>(samples * samples);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            // The sum relies on Color defaulting to black.
            Color sum;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx)
                    sum = Add(sum, shade(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) * step,
                                         static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) * step));
            Set(x, y, Scale(sum, weight));
        }
}

void Raster::PaintOver(const std::function<float(float x, float y, Color* c)>& shade, int samples) {
    samples = std::max(samples, 1);
    const float step = 1.0f / static_cast<float>(samples);
    const float weight = 1.0f / static_cast<float>(samples * samples);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            // Read once before the pixel is written, so that each sample mixes over the old
            // colour, not over a partial result.
            Color under = Get(x, y);
            Color sum;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    Color over;
                    const float alpha = std::clamp(shade(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) * step,
                                                         static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) * step,
                                                         &over),
                                                   0.0f, 1.0f);
                    sum = Add(sum, Mix(under, over, alpha));
                }
            Set(x, y, Scale(sum, weight));
        }
}

int Raster::Text(int x, int y, std::string_view text, int scale, Color top, Color bottom) {
    scale = std::max(scale, 1);
    // Passing scale twice selects the overload with separate x and y scales; outline 0 skips the
    // outline pass, so its colour is never used.
    OutlinedText(x, y, text, scale, scale, top, bottom, {}, 0);
    return static_cast<int>(text.size()) * bitmap_font::kGlyphWidth * scale;
}

void Raster::OutlinedText(int x, int y, std::string_view text, int scale, Color top, Color bottom,
                          Color outlineColor, int outline) {
    scale = std::max(scale, 1);
    OutlinedText(x, y, text, scale, scale, top, bottom, outlineColor, outline);
}

void Raster::OutlinedText(int x, int y, std::string_view text, int scaleX, int scaleY, Color top, Color bottom,
                          Color outlineColor, int outline) {
    scaleX = std::max(scaleX, 1);
    scaleY = std::max(scaleY, 1);
    // Outline first, under every stroke, then the letters.
    for (int pass = outline > 0 ? 0 : 1; pass < 2; ++pass) {
        // Restarts in each pass so that both cover the same cells. Outlining the whole string
        // first keeps a letter's outline from covering its left neighbour.
        int cellX = x;
        for (char c : text) {
            for (int gy = 0; gy < bitmap_font::kGlyphHeight; ++gy) {
                // The colour runs over the capital height (rows 2 to 8).
                const Color row = Mix(top, bottom, std::clamp(static_cast<float>(gy - 2) / 6.0f, 0.0f, 1.0f));
                for (int gx = 0; gx < bitmap_font::kGlyphWidth; ++gx) {
                    if (!bitmap_font::GlyphPixel(c, gx, gy)) continue;
                    const int px = cellX + gx * scaleX, py = y + gy * scaleY;
                    // Each font pixel grows by outline on all sides: scaleX 3 with outline 2 gives
                    // a block 3 + 4 = 7 wide.
                    if (pass == 0)
                        FillRect(px - outline, py - outline, scaleX + 2 * outline, scaleY + 2 * outline, outlineColor);
                    else
                        FillRect(px, py, scaleX, scaleY, row);
                }
            }
            cellX += bitmap_font::kGlyphWidth * scaleX;
        }
    }
}

void Raster::CenteredText(int centerX, int y, std::string_view text, int scale, Color top, Color bottom,
                          Color outlineColor, int outline) {
    OutlinedText(centerX - TextWidth(text, scale) / 2, y, text, scale, top, bottom, outlineColor, outline);
}

int Raster::TextWidth(std::string_view text, int scale) {
    if (text.empty()) return 0;
    // Leaves out the last glyph column, unlike the advance returned by Text, so it does not count
    // when centring. Without the check above, empty text would give a negative width.
    return (static_cast<int>(text.size()) * bitmap_font::kGlyphWidth - 1) * std::max(scale, 1);
}

namespace {

// Clamping comes first because an overbright value would not fit a byte; 0.5 rounds to 128.
uint8_t ToByte(float value) { return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

std::vector<uint8_t> Encode(const Raster& raster, PictureFormat format) {
    FIBITMAP* bitmap = FreeImage_Allocate(raster.width(), raster.height(), 24);
    if (!bitmap) throw std::runtime_error("cannot allocate a picture to encode");
    for (int y = 0; y < raster.height(); ++y) {
        // FreeImage keeps the bottom row first.
        BYTE* line = FreeImage_GetScanLine(bitmap, raster.height() - 1 - y);
        for (int x = 0; x < raster.width(); ++x) {
            const Color c = raster.Get(x, y);
            // FreeImage's channel order depends on the platform, so the byte offsets come from its
            // constants.
            line[x * 3 + FI_RGBA_RED] = ToByte(c.r);
            line[x * 3 + FI_RGBA_GREEN] = ToByte(c.g);
            line[x * 3 + FI_RGBA_BLUE] = ToByte(c.b);
        }
    }
    FREE_IMAGE_FORMAT type = FIF_PNG;
    int flags = PNG_DEFAULT;
    if (format == PictureFormat::Jpeg) {
        type = FIF_JPEG;
        flags = JPEG_QUALITYSUPERB;
    } else if (format == PictureFormat::Bmp) {
        type = FIF_BMP;
        flags = BMP_DEFAULT;
    }
    FIMEMORY* memory = FreeImage_OpenMemory();
    const bool saved = memory && FreeImage_SaveToMemory(type, bitmap, memory, flags);
    std::vector<uint8_t> bytes;
    if (saved) {
        // The acquired buffer belongs to the memory stream, so it is copied before the stream is
        // closed.
        BYTE* data = nullptr;
        DWORD size = 0;
        if (FreeImage_AcquireMemory(memory, &data, &size) && data) bytes.assign(data, data + size);
    }
    if (memory) FreeImage_CloseMemory(memory);
    FreeImage_Unload(bitmap);
    // Failed saves end up here with no bytes, after both handles have been released.
    if (bytes.empty()) throw std::runtime_error("FreeImage could not encode the picture");
    return bytes;
}

namespace {

uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
    // The mixing relies on unsigned overflow wrapping. The shifts below bring high bits down into
    // the low 24 that Lattice keeps.
    uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return h;
}

float Lattice(int x, int y, int periodX, int periodY, uint32_t seed) {
    const int px = std::max(periodX, 1), py = std::max(periodY, 1);
    // C++ remainders keep the sign of the dividend, so the period is added back: x = -1 with
    // period 4 gives 3. This wrapping is what makes the noise tile.
    const uint32_t wx = static_cast<uint32_t>(((x % px) + px) % px);
    const uint32_t wy = static_cast<uint32_t>(((y % py) + py) % py);
    return static_cast<float>(Hash(wx, wy, seed) & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
}

// The slope is zero at 0 and 1, which avoids creases along the lattice lines.
float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }

}  // namespace

float ValueNoise(float x, float y, int periodX, int periodY, uint32_t seed) {
    // A plain cast rounds towards zero; floor puts x = -0.25 in cell -1 with fraction 0.75.
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const float tx = Smooth(x - fx), ty = Smooth(y - fy);
    const float a = Lattice(ix, iy, periodX, periodY, seed), b = Lattice(ix + 1, iy, periodX, periodY, seed);
    const float c = Lattice(ix, iy + 1, periodX, periodY, seed), d = Lattice(ix + 1, iy + 1, periodX, periodY, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float FractalNoise(float x, float y, int periodX, int periodY, int octaves, uint32_t seed) {
    float sum = 0.0f, weight = 1.0f, total = 0.0f;
    for (int octave = 0; octave < octaves; ++octave) {
        // A separate seed per octave keeps the layers from being scaled copies of one pattern.
        sum += ValueNoise(x, y, periodX, periodY, seed + static_cast<uint32_t>(octave) * 7919u) * weight;
        total += weight;
        x *= 2.0f;
        y *= 2.0f;
        // Periods double along with the coordinates, so every octave still repeats over the
        // caller's original distance.
        periodX *= 2;
        periodY *= 2;
        weight *= 0.5f;
    }
    // Dividing by the summed weights, 1.75 for three octaves, brings the result back to 0 to 1.
    return total > 0.0f ? sum / total : 0.0f;
}

// The state must not be 0, since these steps would then return 0 for ever.
uint32_t Random::Next() {
    // xorshift32
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

float Random::Uniform(float low, float high) {
    // Both ends can occur. Each call advances the state once, so an added or reordered call
    // changes the values that follow.
    return low + (high - low) * static_cast<float>(Next() & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
}

}  // namespace content
