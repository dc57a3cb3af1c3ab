// The script's full-screen pictures: title, the two flicker pairs, credits.

#include <algorithm>
#include <cmath>

#include "content/pictures.h"

#include "app/demo_files.h"

namespace content {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kCenterX = kScreenWidth * 0.5f;
constexpr float kCenterY = kScreenHeight * 0.5f;

// Stays within 0 to 1 for negative x too: -0.25 gives 0.75. The floor grid needs this left of the
// centre.
float Fraction(float x) { return x - std::floor(x); }

// A scatter of small stars above `horizon`.
void Stars(Raster& r, int count, int horizon, uint32_t seed) {
    Random random(seed);
    for (int i = 0; i < count; ++i) {
        const float x = random.Uniform(0, kScreenWidth), y = random.Uniform(0, static_cast<float>(horizon - 40));
        const float size = random.Uniform(0.4f, 1.3f);
        const float fade = 1.0f - y / static_cast<float>(horizon);  // fainter towards the glow of the horizon
        r.FillCircle(x, y, size, {1, 1, 1}, random.Uniform(0.3f, 0.9f) * fade);
    }
}

}  // namespace

// Works from back to front: sky, sun and floor pixel by pixel, then stars, horizon glow and
// lettering over them.
Raster DrawTitle() {
    Raster r(kScreenWidth, kScreenHeight);
    const int horizon = 330;
    const Color night = Hex(0x07021A), dusk = Hex(0x3A0A56), glow = Hex(0xFF3D7F);
    const Color ground = Hex(0x120028), grid = Hex(0xFF4FD8), gridFar = Hex(0x7A2BFF);
    const float sunX = kCenterX, sunY = 292.0f, sunRadius = 118.0f;

    r.Paint([&](float x, float y) {
        if (y < horizon) {
            const float t = y / horizon;
            Color sky = t < 0.55f ? Mix(night, dusk, t / 0.55f) : Mix(dusk, glow, (t - 0.55f) / 0.45f);
            // The sun: yellow at the top to magenta, cut by widening bands.
            const float d = std::hypot(x - sunX, y - sunY);
            if (d < sunRadius) {
                // 0 at the sun's top and 1 at its bottom; with the factor 1.6 the colour is fully
                // magenta from 0.625 on. The disc reaches down to y 410, so the horizon at 330
                // cuts it off.
                const float v = (y - (sunY - sunRadius)) / (2.0f * sunRadius);
                const Color sun = Mix(Hex(0xFFE35A), Hex(0xFF2D95), std::clamp(v * 1.6f, 0.0f, 1.0f));
                const float bandTop = sunY - 30.0f;
                bool gap = false;
                if (y > bandTop) {
                    // Periods of 12 pixels from y 262 down. The gap takes 0.15 of the first, 0.23
                    // of the second and 0.55 of the sixth, where the horizon comes.
                    const float k = (y - bandTop) / 12.0f;
                    gap = Fraction(k) < 0.15f + 0.08f * std::floor(k);
                }
                // Fades the last pixel inside the rim, which smooths the edge.
                if (!gap) sky = Mix(sky, sun, std::clamp(sunRadius - d, 0.0f, 1.0f));
            }
            // A soft halo around the sun.
            const float halo = std::exp(-std::max(d - sunRadius, 0.0f) / 60.0f) * 0.35f;
            return Add(sky, Scale(Hex(0xFF5AA0), d >= sunRadius ? halo : 0.0f));
        }
        // The floor: a grid running to the vanishing point on the horizon.
        const float depth = (y - horizon) / (kScreenHeight - horizon);  // 0 far .. 1 near
        Color c = Mix(Hex(0x2A0440), ground, std::sqrt(depth));
        // Lines a fixed number of pixels wide: distances along the floor
        // are turned into pixels with the rate at which they change.
        const float z = 1.0f / std::max(depth, 0.01f);
        const float zPerPixel = z * z / (kScreenHeight - horizon);
        // Fraction(v + 0.5) - 0.5 is the signed distance to the nearest whole number: 2.9 gives
        // -0.1. Dividing by the rate of change turns it into pixels, so lines keep their width
        // near and far.
        const float rowPixels = std::fabs(Fraction(z * 0.9f + 0.5f) - 0.5f) / (0.9f * zPerPixel);
        // Columns stand (y - horizon + 1) / 1.2 pixels apart: 100 at 119 rows below the horizon,
        // under one pixel right at it.
        const float acrossPerPixel = 1.2f / (y - horizon + 1.0f);
        const float across = (x - kCenterX) * acrossPerPixel;
        const float columnPixels = std::fabs(Fraction(across + 0.5f) - 0.5f) / acrossPerPixel;
        const float fade = std::clamp(depth * 3.0f, 0.0f, 1.0f);
        const Color line = Mix(gridFar, grid, depth);
        if (rowPixels < 1.1f || columnPixels < 1.1f) c = Mix(c, line, 0.35f + 0.65f * fade);
        return c;
    }, 3);
    Stars(r, 140, horizon, 7);
    // The horizon glows.
    for (int y = horizon - 3; y <= horizon + 3; ++y)
        for (int x = 0; x < kScreenWidth; ++x) r.Blend(x, y, Hex(0xFFB0E8), 0.55f - 0.15f * std::abs(y - horizon));

    // The name: chrome letters with a dark outline and a drop shadow.
    const int scale = 13;
    const int left = static_cast<int>(kCenterX) - Raster::TextWidth("ROROZ", scale) / 2;
    // The shadow, 9 pixels right and down, has to come before the letters so that they cover it.
    r.OutlinedText(left + 9, 34 + 9, "ROROZ", scale, {}, {}, {}, 0);
    r.OutlinedText(left, 34, "ROROZ", scale, Hex(0xF4FBFF), Hex(0x39D5FF), Hex(0x14002A), 5);
    r.CenteredText(static_cast<int>(kCenterX), 388, "a real-time demo", 3, Hex(0xFFFFFF), Hex(0xFFC6F0),
                   Hex(0x14002A), 3);
    r.CenteredText(static_cast<int>(kCenterX), 440, "by the Roroz team", 2, Hex(0x9EF3FF), Hex(0x9EF3FF),
                   Hex(0x14002A), 2);
    return r;
}

Raster DrawCredits() {
    Raster r(kScreenWidth, kScreenHeight);
    r.Paint([](float x, float y) {
        const Color top = Hex(0x0A1235), bottom = Hex(0x1C0632);
        Color c = Mix(top, bottom, y / kScreenHeight);
        // Faint diagonal bands.
        if (Fraction((x + y) / 48.0f) < 0.5f) c = Add(c, Scale(Hex(0x1A2A55), 0.25f));
        return c;
    }, 2);
    r.Frame(14, 14, kScreenWidth - 28, kScreenHeight - 28, 3, Hex(0x3FD0FF));
    r.Frame(22, 22, kScreenWidth - 44, kScreenHeight - 44, 1, Hex(0xFF4FD8), 0.8f);

    const int center = kScreenWidth / 2;
    r.CenteredText(center, 28, "CREDITS", 7, Hex(0xFFF3B0), Hex(0xFF9F1C), Hex(0x05040F), 4);
    for (int x = 80; x < kScreenWidth - 80; ++x)
        r.FillRect(x, 128, 1, 3, Mix(Hex(0x3FD0FF), Hex(0xFF4FD8), static_cast<float>(x - 80) / (kScreenWidth - 160)));

    struct Entry {
        const char* role;
        const char* who;
    };
    const Entry entries[] = {
        {"CODE", "the Roroz team"},
        {"MUSIC", "composed in code"},
        {"GRAPHICS", "drawn in code"},
        {"SCENES", "built in code"},
    };
    const int scale = 3;
    int y = 152;
    for (const Entry& entry : entries) {
        // Roles end at x 284 and names start at 308, so a gap of 24 pixels runs down the page
        // whatever the length of a role.
        r.OutlinedText(284 - Raster::TextWidth(entry.role, scale), y, entry.role, scale, Hex(0xFFD23F), Hex(0xFF8C1A),
                       Hex(0x05040F), 2);
        r.OutlinedText(308, y, entry.who, scale, Hex(0xFFFFFF), Hex(0xBFEFFF), Hex(0x05040F), 2);
        // The four rows start at 152, 198, 244 and 290; a fifth would start at 336, close to the
        // line at 356.
        y += 46;
    }
    r.CenteredText(center, 356, "made in code by the Roroz team", 2, Hex(0x9EF3FF), Hex(0x9EF3FF), Hex(0x05040F), 2);
    r.CenteredText(center, 404, "thanks for watching", 3, Hex(0xFF8FE0), Hex(0xFF4FD8), Hex(0x05040F), 2);
    return r;
}

Raster DrawFlickerA(bool inverse) {
    // A polar chequerboard: rings shrinking towards the centre like a
    // tunnel, crossed by 24 spokes. The second picture swaps every colour.
    const Color a = Hex(0xFF8A00), b = Hex(0x0B0B0B);
    Raster r(kScreenWidth, kScreenHeight);
    r.Paint([&](float x, float y) {
        const float dx = x - kCenterX, dy = y - kCenterY;
        const float radius = std::hypot(dx, dy);
        const float angle = std::atan2(dy, dx) + kPi;
        // The logarithm makes each ring about 1.22 times (e to the 0.2) as wide as the one inside
        // it; radius 99 gives ring 23. Adding 1 avoids the logarithm of zero.
        const int ring = static_cast<int>(std::floor(std::log(radius + 1.0f) * 5.0f));
        // The spoke count must stay even: spoke 23 then differs in parity from spoke 0, and the
        // chequer closes without a seam.
        const int spoke = static_cast<int>(std::floor(angle / (2.0f * kPi) * 24.0f));
        Color c = ((ring + spoke) & 1) ? a : b;
        if (radius < 22.0f) c = a;
        // Inverting last changes the centre disc too, so both pictures share their edges and
        // differ only in colour.
        return inverse ? Invert(c) : c;
    }, 3);
    return r;
}

Raster DrawFlickerB(bool inverse) {
    // A square tunnel: nested squares shrinking towards the centre, cut by
    // sixteen sectors that twist as they go in. The second picture swaps
    // every colour.
    const Color a = Hex(0xFF1E8C), b = Hex(0x101010);
    Raster r(kScreenWidth, kScreenHeight);
    r.Paint([&](float x, float y) {
        const float dx = x - kCenterX, dy = y - kCenterY;
        // Counting dy by 4/3 makes the level lines wider than tall: 100 pixels sideways weigh as
        // much as 75 up or down.
        const float box = std::max(std::fabs(dx), std::fabs(dy) * 4.0f / 3.0f);
        const float depth = std::log(box + 1.0f);
        const int ring = static_cast<int>(std::floor(depth * 4.0f));
        // Adding depth turns the sectors further the larger the box. The sum may pass 2 pi; as 16
        // is even, sector 16 simply carries on the alternation.
        const float angle = std::atan2(dy, dx) + kPi + depth * 0.6f;
        const int sector = static_cast<int>(std::floor(angle / (2.0f * kPi) * 16.0f));
        Color c = ((ring + sector) & 1) ? a : b;
        if (box < 16.0f) c = a;
        return inverse ? Invert(c) : c;
    }, 3);
    return r;
}

// Each name is looked up by slot in the demo's own table. The inverse drawings go into the Second
// slots, and only the credits are stored as BMP.
std::vector<NamedFile> ScriptPictures() {
    return {
        {demo::kPictureFiles[demo::kFlickerAFirst], Encode(DrawFlickerA(false), PictureFormat::Jpeg)},
        {demo::kPictureFiles[demo::kFlickerASecond], Encode(DrawFlickerA(true), PictureFormat::Jpeg)},
        {demo::kPictureFiles[demo::kFlickerBSecond], Encode(DrawFlickerB(true), PictureFormat::Jpeg)},
        {demo::kPictureFiles[demo::kFlickerBFirst], Encode(DrawFlickerB(false), PictureFormat::Jpeg)},
        {demo::kPictureFiles[demo::kTitlePicture], Encode(DrawTitle(), PictureFormat::Jpeg)},
        {demo::kPictureFiles[demo::kCreditsPicture], Encode(DrawCredits(), PictureFormat::Bmp)},
    };
}

}  // namespace content
