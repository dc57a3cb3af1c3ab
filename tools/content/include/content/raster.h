#pragma once
// A small RGB canvas for the demo's pictures and textures: fills, shapes,
// patterns sampled per pixel, text in the engine's bitmap font, and
// encoding to JPEG, BMP or PNG through FreeImage.
//
// Row 0 is the top of the picture; colours are floats, nominally 0 to 1,
// clamped when encoded.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace content {

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

Color Mix(Color a, Color b, float t);  // a at t = 0, b at t = 1
Color Scale(Color c, float factor);
Color Add(Color a, Color b);
Color Invert(Color c);  // 1 - c per channel
// From 0xRRGGBB.
Color Hex(uint32_t rgb);

class Raster {
public:
    Raster(int width, int height, Color fill = {});

    int width() const { return width_; }
    int height() const { return height_; }

    // Outside the canvas Get returns black and Set/Blend do nothing.
    Color Get(int x, int y) const;
    void Set(int x, int y, Color c);
    void Blend(int x, int y, Color c, float alpha);

    void Fill(Color c);
    void VerticalGradient(Color top, Color bottom);
    void FillRect(int x, int y, int w, int h, Color c, float alpha = 1.0f);
    // Outline of a rectangle `thickness` pixels wide, inside the rectangle.
    void Frame(int x, int y, int w, int h, int thickness, Color c, float alpha = 1.0f);
    // Disc with an antialiased edge.
    void FillCircle(float cx, float cy, float radius, Color c, float alpha = 1.0f);
    // Line of the given width with round-ish antialiased edges.
    void Line(float x0, float y0, float x1, float y1, float width, Color c, float alpha = 1.0f);

    // Every pixel from a function of the pixel's centre coordinates (x, y in
    // pixels), averaged over samples x samples points per pixel.
    void Paint(const std::function<Color(float x, float y)>& shade, int samples = 1);
    // The same, blended over what is there with the returned alpha.
    void PaintOver(const std::function<float(float x, float y, Color* c)>& shade, int samples = 1);

    // Text in the engine's 6 x 12 bitmap font, each font pixel drawn as a
    // scale x scale block; (x, y) is the top-left of the first cell. The
    // colour runs from `top` at the cell's top to `bottom` at its foot.
    // Returns the advance in pixels.
    int Text(int x, int y, std::string_view text, int scale, Color top, Color bottom);
    int Text(int x, int y, std::string_view text, int scale, Color c) { return Text(x, y, text, scale, c, c); }
    // Text with a dark outline `outline` pixels thick around every stroke.
    void OutlinedText(int x, int y, std::string_view text, int scale, Color top, Color bottom, Color outlineColor,
                      int outline);
    // The same with separate horizontal and vertical block sizes, for text
    // on a picture that will be shown stretched.
    void OutlinedText(int x, int y, std::string_view text, int scaleX, int scaleY, Color top, Color bottom,
                      Color outlineColor, int outline);
    // Horizontally centred on `centerX`.
    void CenteredText(int centerX, int y, std::string_view text, int scale, Color top, Color bottom,
                      Color outlineColor, int outline);

    // Pixel width of the inked part of a line of text (the last cell's blank
    // column left out).
    static int TextWidth(std::string_view text, int scale);

    const std::vector<Color>& pixels() const { return pixels_; }

private:
    int width_;
    int height_;
    std::vector<Color> pixels_;
};

enum class PictureFormat { Jpeg, Bmp, Png };

// The picture as a file of that format (24 bits per pixel). Throws
// std::runtime_error if FreeImage cannot encode it.
std::vector<uint8_t> Encode(const Raster& raster, PictureFormat format);

// Deterministic value noise that tiles with the given period (in lattice
// cells) in x and y; results in 0..1.
float ValueNoise(float x, float y, int periodX, int periodY, uint32_t seed);
// Sum of `octaves` noise layers, each twice the frequency and half the
// weight of the previous one; normalised to 0..1.
float FractalNoise(float x, float y, int periodX, int periodY, int octaves, uint32_t seed);

// A small deterministic generator so that content is the same on every run.
class Random {
public:
    explicit Random(uint32_t seed) : state_(seed ? seed : 1u) {}
    uint32_t Next();
    float Uniform(float low, float high);

private:
    uint32_t state_;
};

}  // namespace content
