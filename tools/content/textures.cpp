// Pictures the scenes' surfaces use. Sides are powers of two so the engine
// uploads them unscaled; pictures that tile repeat seamlessly.

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "content/pictures.h"

namespace content {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kSide = 256;

float Fraction(float x) { return x - std::floor(x); }
float Smoothstep(float a, float b, float x) {
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// The cube: a navy panel in a golden frame with the demo's name.
Raster Cube() {
    Raster r(kSide, kSide);
    r.Paint([](float x, float y) {
        const float d = std::hypot(x - 128.0f, y - 128.0f) / 181.0f;
        Color c = Mix(Hex(0x1E3A8A), Hex(0x060A22), d);
        // Thin circuit lines.
        const float gx = std::fabs(Fraction(x / 32.0f) - 0.5f), gy = std::fabs(Fraction(y / 32.0f) - 0.5f);
        if (std::min(gx, gy) < 0.03f) c = Add(c, Scale(Hex(0x2F6BFF), 0.25f));
        return c;
    }, 2);
    // Bevelled frame: light on top and left, dark on bottom and right.
    r.Frame(0, 0, kSide, kSide, 14, Hex(0xD99A2B));
    r.FillRect(0, 0, kSide, 4, Hex(0xFFE08A));
    r.FillRect(0, 0, 4, kSide, Hex(0xFFE08A));
    r.FillRect(0, kSide - 4, kSide, 4, Hex(0x7A4A0C));
    r.FillRect(kSide - 4, 0, 4, kSide, Hex(0x7A4A0C));
    r.Frame(14, 14, kSide - 28, kSide - 28, 2, Hex(0x3A2406));
    for (float cx : {26.0f, 230.0f})
        for (float cy : {26.0f, 230.0f}) {
            r.FillCircle(cx, cy, 6.0f, Hex(0x9C6A1C));
            r.FillCircle(cx - 1.5f, cy - 1.5f, 3.0f, Hex(0xFFE7A8));
        }
    r.CenteredText(128, 84, "ROROZ", 7, Hex(0xFFFFFF), Hex(0x7FD8FF), Hex(0x000000), 3);
    r.CenteredText(128, 160, "WUERFEL", 3, Hex(0xFFD26A), Hex(0xE08A1E), Hex(0x000000), 2);
    return r;
}

// Floor tiles, two by two, with grout lines; tiles seamlessly.
Raster Floor() {
    Raster r(kSide, kSide);
    r.Paint([](float x, float y) {
        const int tx = static_cast<int>(x / 128.0f), ty = static_cast<int>(y / 128.0f);
        const float lx = Fraction(x / 128.0f) * 128.0f, ly = Fraction(y / 128.0f) * 128.0f;
        const float noise = FractalNoise(x / 32.0f, y / 32.0f, 8, 8, 4, 11);
        Color c = ((tx + ty) & 1) ? Hex(0x3C4658) : Hex(0x2E3646);
        c = Scale(c, 0.8f + 0.4f * noise);
        const float edge = std::min({lx, ly, 128.0f - lx, 128.0f - ly});
        if (edge < 3.0f) return Hex(0x101218);
        if (edge < 7.0f) c = Add(c, Scale(Hex(0x8090B0), 0.25f * (7.0f - edge) / 4.0f));  // bevel
        // A small inlay in the middle of each tile.
        const float d = std::hypot(lx - 64.0f, ly - 64.0f);
        if (std::fabs(d - 22.0f) < 2.0f) c = Mix(c, Hex(0x5FA8FF), 0.5f);
        return c;
    }, 2);
    return r;
}

// The sun: boiling orange; wraps around in x.
Raster Sun() {
    Raster r(kSide, kSide);
    r.Paint([](float x, float y) {
        const float n = FractalNoise(x / 32.0f, y / 32.0f, 8, 8, 5, 23);
        const float m = FractalNoise(x / 16.0f + 3.0f, y / 16.0f, 16, 16, 3, 29);
        Color c = Mix(Hex(0xE83A00), Hex(0xFFD04A), Smoothstep(0.3f, 0.75f, n));
        return Mix(c, Hex(0xFFF6C0), Smoothstep(0.68f, 0.9f, m) * 0.8f);
    });
    return r;
}

// Bands of a cold gas giant; wraps around in x.
Raster Planet(Color a, Color b, Color c, uint32_t seed, bool spot) {
    Raster r(kSide, kSide);
    r.Paint([=](float x, float y) {
        const float warp = FractalNoise(x / 32.0f, y / 16.0f, 8, 16, 4, seed) - 0.5f;
        const float band = 0.5f + 0.5f * std::sin((y / kSide * 9.0f + warp * 0.9f) * 2.0f * kPi * 0.5f);
        const float fine = 0.5f + 0.5f * std::sin((y / kSide * 31.0f + warp * 2.0f) * 2.0f * kPi * 0.5f);
        Color col = Mix(a, b, band);
        col = Mix(col, c, fine * 0.35f);
        if (spot) {
            const float dx = (x - 170.0f) / 26.0f, dy = (y - 150.0f) / 13.0f;
            const float d = dx * dx + dy * dy;
            if (d < 1.0f) col = Mix(col, Hex(0xB8452A), (1.0f - d) * 0.85f);
        }
        return col;
    }, 2);
    return r;
}

// The ring: colour across its width (u), the same all around.
Raster RingColor() {
    Raster r(kSide, kSide);
    r.Paint([](float x, float) {
        const float u = x / kSide;
        const float bands = 0.5f + 0.5f * std::sin(u * 2.0f * kPi * 7.0f);
        return Mix(Mix(Hex(0x8A6A44), Hex(0xF2DDB0), bands), Hex(0xD7B98A), 0.3f * std::sin(u * 23.0f) + 0.3f);
    });
    return r;
}

// The ring's opacity: solid bands, a wide gap, thin dark ringlets, soft edges.
Raster RingAlpha() {
    Raster r(kSide, kSide);
    r.Paint([](float x, float) {
        const float u = x / kSide;
        float a = Smoothstep(0.0f, 0.08f, u) * (1.0f - Smoothstep(0.9f, 1.0f, u));
        if (u > 0.56f && u < 0.63f) a = 0.0f;                                   // the wide gap
        if (std::fabs(u - 0.30f) < 0.012f || std::fabs(u - 0.80f) < 0.008f) a = 0.0f;  // thin gaps
        a *= 0.75f + 0.25f * std::sin(u * 2.0f * kPi * 13.0f);                 // ringlets
        return Color{a, a, a};
    });
    return r;
}

// A faint nebula on deep blue-black, twice as wide as high; wraps around
// in x. (The stars in front of it are geometry, sharp at any distance.)
Raster Nebula() {
    Raster r(2 * kSide, kSide);
    r.Paint([](float x, float y) {
        const float n = FractalNoise(x / 64.0f, y / 64.0f, 8, 4, 5, 41);
        const float m = FractalNoise(x / 64.0f + 5.0f, y / 64.0f, 8, 4, 4, 43);
        Color c = Hex(0x02030A);
        c = Add(c, Scale(Hex(0x3A1466), Smoothstep(0.45f, 0.8f, n) * 0.8f));
        c = Add(c, Scale(Hex(0x0E4D6E), Smoothstep(0.5f, 0.85f, m) * 0.7f));
        return c;
    }, 2);
    return r;
}

// Corridor wall: steel panels with seams, rivets, a lit strip and a hazard
// band along the foot. Tiles left to right; the picture spans the wall's
// height.
Raster Wall() {
    Raster r(kSide, kSide);
    r.Paint([](float x, float y) {
        const float n = FractalNoise(x / 32.0f, y / 32.0f, 8, 8, 4, 53);
        Color c = Scale(Hex(0x4A5564), 0.75f + 0.45f * n);
        const float lx = Fraction(x / 128.0f) * 128.0f;
        if (lx < 3.0f || lx > 125.0f) c = Hex(0x1A1F27);                     // panel seams
        if (std::fabs(y - 96.0f) < 2.0f || std::fabs(y - 200.0f) < 2.0f) c = Hex(0x1A1F27);
        if (y > 112.0f && y < 126.0f) c = Mix(Hex(0x7FE8FF), Hex(0xE6FCFF), 1.0f - std::fabs(y - 119.0f) / 7.0f);
        if (y > 226.0f) {                                                       // hazard stripes at the foot
            const bool yellow = Fraction((x + y) / 32.0f) < 0.5f;
            c = yellow ? Hex(0xF2C230) : Hex(0x15151A);
            if (y > 250.0f) c = Hex(0x101014);
        }
        return c;
    }, 2);
    for (float x : {12.0f, 116.0f, 140.0f, 244.0f})
        for (float y : {14.0f, 82.0f, 140.0f, 186.0f}) {
            r.FillCircle(x, y, 3.0f, Hex(0x2A3038));
            r.FillCircle(x - 0.8f, y - 0.8f, 1.5f, Hex(0xA8B4C4));
        }
    return r;
}

// Corridor ceiling: dark grid with a lamp panel down the middle.
Raster Ceiling() {
    Raster r(kSide, kSide);
    r.Paint([](float x, float y) {
        Color c = Scale(Hex(0x2B303A), 0.8f + 0.3f * FractalNoise(x / 32.0f, y / 32.0f, 8, 8, 3, 61));
        const float gx = Fraction(x / 64.0f) * 64.0f, gy = Fraction(y / 64.0f) * 64.0f;
        if (gx < 3.0f || gy < 3.0f) c = Hex(0x12151B);
        if (std::fabs(x - 128.0f) < 26.0f && Fraction(y / 128.0f) > 0.15f && Fraction(y / 128.0f) < 0.85f) {
            const float edge = 26.0f - std::fabs(x - 128.0f);
            c = Mix(Hex(0xBFEFFF), Hex(0xFFFFFF), std::clamp(edge / 12.0f, 0.0f, 1.0f));
        }
        return c;
    }, 2);
    return r;
}

// The gate is half as wide again as high (6 by 4), so its pictures are
// laid out in the gate's own units: `GateUnits` maps a pixel to them.
constexpr float kGateWidth = 6.0f, kGateHeight = 4.0f, kGateFrame = 0.28f;
void GateUnits(float x, float y, float* u, float* v) {
    *u = x / kSide * kGateWidth;
    *v = y / kSide * kGateHeight;
}
bool OnGateFrame(float u, float v) {
    return std::min({u, v, kGateWidth - u, kGateHeight - v}) < kGateFrame;
}

// Grate colour: rusted steel inside a frame of hazard stripes.
Raster GrateColor() {
    Raster r(kSide, kSide);
    r.Paint([](float x, float y) {
        float u, v;
        GateUnits(x, y, &u, &v);
        const float n = FractalNoise(x / 32.0f, y / 32.0f, 8, 8, 5, 71);
        if (OnGateFrame(u, v)) return Fraction((u + v) / 0.5f) < 0.5f ? Hex(0xF2C230) : Hex(0x1A1A1A);
        return Mix(Hex(0x6B2E12), Hex(0xD0702A), n);
    }, 2);
    return r;
}

// Grate opacity: a solid frame around a plate drilled with round holes
// (round on the gate, whatever the picture's proportions).
Raster GrateAlpha() {
    Raster r(kSide, kSide);
    r.Paint([](float x, float y) {
        float u, v;
        GateUnits(x, y, &u, &v);
        if (OnGateFrame(u, v)) return Color{1, 1, 1};
        const float cell = (kGateHeight - 2 * kGateFrame) / 8.0f;
        const float cu = Fraction((u - kGateFrame) / cell) - 0.5f, cv = Fraction((v - kGateFrame) / cell) - 0.5f;
        return std::hypot(cu, cv) < 0.36f ? Color{0, 0, 0} : Color{1, 1, 1};
    }, 3);
    return r;
}

// The end wall: the name in a glowing ring. The wall is half as wide again
// as high, so the letters are drawn narrow to look right once stretched.
Raster Emblem() {
    Raster r(kSide, kSide);
    r.Paint([](float x, float y) {
        // Distances in the wall's proportions (x stretched by 1.5).
        const float dx = (x - 128.0f) * 1.5f, dy = y - 128.0f;
        const float d = std::hypot(dx, dy);
        Color c = Mix(Hex(0x141A2A), Hex(0x05060C), std::clamp(d / 200.0f, 0.0f, 1.0f));
        const float ring = std::fabs(d - 96.0f);
        c = Add(c, Scale(Hex(0x29D8FF), std::exp(-ring / 4.0f)));
        c = Add(c, Scale(Hex(0xFF3DBE), std::exp(-std::fabs(d - 110.0f) / 2.0f) * 0.8f));
        return c;
    }, 2);
    const int scaleX = 4, scaleY = 6;
    const int width = (5 * 6 - 1) * scaleX;
    r.OutlinedText(128 - width / 2, 128 - 33, "ROROZ", scaleX, scaleY, Hex(0xFFFFFF), Hex(0x9BE8FF), Hex(0x000000),
                   2);
    return r;
}

// Hot colour bands along v, periodic so that a scrolling projection wraps.
Raster Gradient() {
    Raster r(kSide, kSide);
    const Color stops[] = {Hex(0xFFD23F), Hex(0xFF6B35), Hex(0xF72585), Hex(0x7209B7), Hex(0x3A86FF), Hex(0xFFD23F)};
    r.Paint([&](float, float y) {
        const float t = Fraction(y / kSide) * 5.0f;
        const int i = static_cast<int>(t);
        return Mix(stops[i], stops[i + 1], Smoothstep(0.0f, 1.0f, t - static_cast<float>(i)));
    });
    return r;
}

// A dark sunburst for the backdrop disc.
Raster Rays() {
    Raster r(kSide, kSide);
    r.Paint([](float x, float y) {
        const float dx = x - 128.0f, dy = y - 128.0f;
        const float d = std::hypot(dx, dy) / 128.0f;
        const float angle = std::atan2(dy, dx);
        const bool ray = Fraction(angle / (2.0f * kPi) * 20.0f) < 0.5f;
        Color c = ray ? Hex(0x4A1680) : Hex(0x1C0636);
        c = Mix(c, Hex(0x05020C), Smoothstep(0.55f, 1.0f, d));
        return Add(c, Scale(Hex(0xFF5FD2), std::exp(-d * 6.0f) * 0.9f));
    }, 3);
    return r;
}

// The monitor's own picture, seen only until the picture-in-picture item
// first renders into its texture: colour bars and a caption.
Raster ScreenPicture() {
    Raster r(kSide, kSide);
    const Color bars[] = {Hex(0xC0C0C0), Hex(0xC0C000), Hex(0x00C0C0), Hex(0x00C000),
                          Hex(0xC000C0), Hex(0xC00000), Hex(0x0000C0)};
    r.Paint([&](float x, float y) {
        if (y > 176.0f) return Mix(Hex(0x101010), Hex(0x303030), x / kSide);
        return bars[std::min(6, static_cast<int>(x / kSide * 7.0f))];
    });
    r.CenteredText(128, 196, "KEIN SIGNAL", 2, Hex(0xFFFFFF), Hex(0xBFEFFF), Hex(0x000000), 2);
    return r;
}

// The banner: four times as wide as high, like the cloth; crimson with a
// gold border and the demo's name.
Raster Banner() {
    Raster r(kSide, kSide / 4);
    r.Paint([](float x, float y) {
        const float stripe = 0.5f + 0.5f * std::sin(x / kSide * 2.0f * kPi * 8.0f);
        return Mix(Hex(0x7A0A2E), Hex(0xA8123F), stripe * Smoothstep(0.0f, 64.0f, y));
    }, 2);
    r.Frame(0, 0, kSide, kSide / 4, 4, Hex(0xFFD23F));
    const int width = Raster::TextWidth("ROROZ", 4);
    r.OutlinedText(128 - width / 2, 32 - 24, "ROROZ", 4, Hex(0xFFF1C1), Hex(0xFFD23F), Hex(0x2A0010), 2);
    return r;
}

using Drawer = std::function<Raster()>;

const std::map<std::string, Drawer, std::less<>>& Drawers() {
    static const std::map<std::string, Drawer, std::less<>> drawers = {
        {"wuerfel.png", Cube},
        {"boden.png", Floor},
        {"sonne.png", Sun},
        {"planet.png", [] { return Planet(Hex(0x0B3D91), Hex(0x38B6D8), Hex(0xE0F4FF), 31, false); }},
        {"gasriese.png", [] { return Planet(Hex(0x8A5A2B), Hex(0xE8C990), Hex(0xFFF1D6), 37, true); }},
        {"ring_farbe.png", RingColor},
        {"ring_alpha.png", RingAlpha},
        {"nebel.png", Nebula},
        {"wand.png", Wall},
        {"decke.png", Ceiling},
        {"gitter_farbe.png", GrateColor},
        {"gitter_alpha.png", GrateAlpha},
        {"emblem.png", Emblem},
        {"verlauf.png", Gradient},
        {"strahlen.png", Rays},
        {"schirm.png", ScreenPicture},
        {"fahne.png", Banner},
    };
    return drawers;
}

}  // namespace

Raster DrawScenePicture(std::string_view name) {
    const auto& drawers = Drawers();
    auto found = drawers.find(name);
    if (found == drawers.end()) throw std::invalid_argument("no scene picture named " + std::string(name));
    return found->second();
}

NamedFile ScenePicture(std::string_view name) {
    return {std::string(name), Encode(DrawScenePicture(name), PictureFormat::Png)};
}

std::vector<std::string> ScenePictureNames() {
    std::vector<std::string> names;
    for (const auto& [name, drawer] : Drawers()) names.push_back(name);
    return names;
}

}  // namespace content
