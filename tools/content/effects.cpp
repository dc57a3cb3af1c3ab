/*
 * Computes sound effects and burst pictures from formulas and wraps them as named files. Each
 * sound mixes filtered noise with envelopes, and two of them add a sine whose pitch falls. The
 * colour and mask pictures evaluate the same Burst function for a given frame, so their shapes
 * line up, and BurstPictures names both series through SequenceName. Noise generators, filters and
 * phases are local to each call and the seeds are fixed, so no state carries over from one effect
 * to the next.
 */
#include "content/effects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "content/wav.h"
#include "music/synth.h"

namespace content {

namespace {

constexpr double kPi = 3.14159265358979;
constexpr double kRate = kEffectRate;

size_t Frames(double seconds) { return static_cast<size_t>(seconds * kRate); }

// 0 -> 1 over `attack` seconds, then down to 0 at `length` (curved by `shape`).
double Swell(double t, double attack, double length, double shape) {
    if (t < attack) return t / attack;
    // Clamping at 0 keeps the base from going negative past the end, where a fractional shape
    // would give NaN.
    return std::pow(std::max(0.0, 1.0 - (t - attack) / (length - attack)), shape);
}

}  // namespace

std::vector<float> Whoosh() {
    constexpr double kLength = 1.4;
    music::synth::Noise noise(0xC0FFEEu);
    music::synth::Svf filter;
    std::vector<float> pcm(Frames(kLength));
    for (size_t i = 0; i < pcm.size(); ++i) {
        // Falls from 3450 Hz at the start to about 634 Hz at the end (3200 * 0.12 + 250).
        const double t = static_cast<double>(i) / kRate;
        // The band sweeps down as the comet passes and moves away.
        const double cutoff = 3200.0 * std::pow(0.12, t / kLength) + 250.0;
        // Set again for every sample because the cutoff moves; Hiss and Boom keep theirs fixed and
        // set it once.
        filter.Set(cutoff, 2.5, kRate);
        pcm[i] = static_cast<float>(filter.Process(noise.Next()).band * Swell(t, 0.45, kLength, 1.6));
    }
    return pcm;
}

std::vector<float> Hiss() {
    constexpr double kLength = 0.8;
    music::synth::Noise noise(0x5EEDu);
    music::synth::Svf filter;
    filter.Set(2600.0, 0.8, kRate);
    std::vector<float> pcm(Frames(kLength));
    double phase = 0.0;
    for (size_t i = 0; i < pcm.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Adding up the phase step by step lets the pitch glide from 95 to 55 Hz without jumps in
        // the wave.
        phase += 2.0 * kPi * (95.0 - 40.0 * t / kLength) / kRate;
        const double thump = std::sin(phase) * std::exp(-t * 30.0);
        const double hiss = filter.Process(noise.Next()).high * Swell(t, 0.02, kLength, 2.0) * 0.6;
        pcm[i] = static_cast<float>(thump + hiss);
    }
    return pcm;
}

std::vector<float> Boom() {
    constexpr double kLength = 1.6;
    music::synth::Noise noise(0xB00Bu);
    music::synth::Svf filter;
    filter.Set(900.0, 0.7, kRate);
    std::vector<float> pcm(Frames(kLength));
    double phase = 0.0;
    for (size_t i = 0; i < pcm.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Starts at 140 Hz and sinks towards 30 Hz.
        phase += 2.0 * kPi * (30.0 + 110.0 * std::exp(-t * 6.0)) / kRate;
        // At 1.6 s this envelope is down to exp(-4), about 0.02, so the cut at the end is barely a
        // step.
        const double tone = std::sin(phase) * std::exp(-t * 2.5);
        const double crackle = filter.Process(noise.Next()).low * std::exp(-t * 5.0) * 0.8;
        pcm[i] = static_cast<float>(tone + crackle);
    }
    return pcm;
}

NamedFile EffectSample(std::string name, const std::vector<float>& pcm) {
    return {std::move(name), WavFile(music::synth::ToPcm16(pcm, 0.9f), kEffectRate)};
}

std::string SequenceName(std::string_view pattern, int number) {
    const size_t hashes = pattern.find("###");
    if (hashes == std::string_view::npos) throw std::invalid_argument("no ### in " + std::string(pattern));
    if (number < 0 || number > 999) throw std::invalid_argument("sequence number out of range");
    // Room for three digits and the terminator, which the range check above guarantees is enough.
    char digits[4];
    std::snprintf(digits, sizeof digits, "%03d", number);
    return std::string(pattern.substr(0, hashes)) + digits + std::string(pattern.substr(hashes + 3));
}

namespace {

// Brightness of the burst at a point (distances in units of half the
// picture) and how hot it is there (1 at the core, 0 at the ring).
struct BurstSample {
    float glow;
    float heat;
};

BurstSample Burst(float x, float y, int frame, int frames, int side) {
    const float half = static_cast<float>(side) * 0.5f;
    const float dx = (x - half) / half, dy = (y - half) / half;
    const float d = std::hypot(dx, dy);
    // Takes the middle of the frame's time slot: with 10 frames t runs from 0.05 to 0.95, so fade
    // never reaches 0 and the last picture still shows something.
    const float t = (static_cast<float>(frame) + 0.5f) / static_cast<float>(frames);
    const float fade = 1.0f - t;
    const float core = std::exp(-d * d / (0.02f + 0.05f * t)) * fade * fade * 1.4f;
    const float ringRadius = 0.15f + 0.7f * t;
    const float ringWidth = 0.05f + 0.06f * t;
    const float ring = std::exp(-std::pow((d - ringRadius) / ringWidth, 2.0f)) * std::pow(fade, 0.7f);
    const float angle = std::atan2(dy, dx);
    // The absolute cosine of four times the angle peaks eight times around the circle, and the
    // power of 24 narrows the peaks to thin rays. The t term turns them slowly. A whole multiple
    // of the angle also hides the jump of atan2 at the left side.
    const float rays = std::pow(std::fabs(std::cos(angle * 4.0f + t * 1.5f)), 24.0f) *
                       std::exp(-d / (0.15f + 0.5f * t)) * fade;
    // Nothing reaches the border, so the quad's edges never show.
    const float border = std::clamp((0.97f - d) / 0.1f, 0.0f, 1.0f);
    // The border factor is 1 up to d = 0.87 and 0 from d = 0.97 on.
    const float glow = std::min(1.0f, core + ring + rays) * border;
    const float heat = std::clamp(core + rays * 0.5f, 0.0f, 1.0f);
    return {glow, heat};
}

}  // namespace

Raster BurstColor(int frame, int frames, int side) {
    Raster r(side, side);
    r.Paint([&](float x, float y) {
        const BurstSample s = Burst(x, y, frame, frames, side);
        // Covers heat from 0 to 0.5, pink to orange, so 0.25 is halfway. Hotter points discard
        // this value and use the second blend, where 0.75 is halfway to white.
        const Color outer = Mix(Hex(0xFF3DBE), Hex(0xFF8A00), s.heat * 2.0f);
        const Color color = s.heat > 0.5f ? Mix(Hex(0xFFB347), Hex(0xFFFFFF), (s.heat - 0.5f) * 2.0f) : outer;
        // Full colour wherever the mask lets anything through.
        return s.glow > 0.001f ? color : Color{};
    }, 2);
    return r;
}

Raster BurstMask(int frame, int frames, int side) {
    Raster r(side, side);
    r.Paint([&](float x, float y) {
        const float glow = Burst(x, y, frame, frames, side).glow;
        return Color{glow, glow, glow};
    }, 2);
    return r;
}

std::vector<NamedFile> BurstPictures(std::string_view colorPattern, std::string_view maskPattern, int frames,
                                     int side) {
    std::vector<NamedFile> files;
    // Frames count from 0 but file names from 1. More than 999 frames makes SequenceName throw.
    for (int i = 0; i < frames; ++i)
        files.push_back({SequenceName(colorPattern, i + 1), Encode(BurstColor(i, frames, side), PictureFormat::Png)});
    for (int i = 0; i < frames; ++i)
        files.push_back({SequenceName(maskPattern, i + 1), Encode(BurstMask(i, frames, side), PictureFormat::Png)});
    return files;
}

}  // namespace content
