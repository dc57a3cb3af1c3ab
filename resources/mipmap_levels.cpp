#include "resources/mipmap_levels.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

// The rescaling below must round exactly as GLU's single-precision code does:
// no fused multiply-adds. Clang would otherwise fuse within an expression;
// GCC does not fuse in standard (-std=c++20) mode.
#ifdef __clang__
#pragma STDC FP_CONTRACT OFF
#endif

namespace {

// Above this, the sampling positions are no longer exact in single precision
// and the power-of-two rounding could overflow.
constexpr int32_t kMaxSide = int32_t{1} << 24;

// GLU's rounding to a power of two: shift until the value is 1 or 3; a 3
// rounds up. So 5 becomes 4, 6 becomes 8, 11 becomes 8 and 12 becomes 16.
int32_t NearestPower(uint32_t value) {
    int32_t power = 1;
    for (;;) {
        if (value == 1) return power;
        if (value == 3) return power * 4;
        value >>= 1;
        power *= 2;
    }
}

// Pixel rows in memory, `pitch` bytes apart.
struct Rows {
    const uint8_t* bytes;
    int32_t width;
    int32_t height;
    size_t pitch;
};

// One level down from a power-of-two level: 2x2 averages rounded to nearest,
// or, once a side is 1, pairs averaged and truncated.
void Halve(const Rows& in, int channels, uint8_t* out) {
    const size_t group = static_cast<size_t>(channels);
    if (in.width == 1 || in.height == 1) {
        const bool row = in.height == 1;
        const int32_t count = (row ? in.width : in.height) / 2;
        const size_t step = row ? group : in.pitch;
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t* a = in.bytes + 2 * static_cast<size_t>(i) * step;
            for (size_t k = 0; k < group; ++k) *out++ = static_cast<uint8_t>((a[k] + a[k + step]) / 2);
        }
        return;
    }
    for (int32_t y = 0; y < in.height / 2; ++y) {
        const uint8_t* top = in.bytes + 2 * static_cast<size_t>(y) * in.pitch;
        const uint8_t* bottom = top + in.pitch;
        for (int32_t x = 0; x < in.width / 2; ++x, top += 2 * group, bottom += 2 * group)
            for (size_t k = 0; k < group; ++k)
                *out++ = static_cast<uint8_t>((top[k] + top[k + group] + bottom[k] + bottom[k + group] + 2) / 4);
    }
}

// One side of an output pixel's box in the input, in whole pixels and a
// fraction, stepped as GLU steps it: the fraction carries only past 1, so an
// edge may sit at a fraction of exactly 1.
struct BoxSide {
    BoxSide(int stepInt, float stepFloat) : highInt(stepInt), highFloat(stepFloat) {}
    void Advance(int stepInt, float stepFloat) {
        lowInt = highInt;
        lowFloat = highFloat;
        highInt += stepInt;
        highFloat += stepFloat;
        if (highFloat > 1) {
            highFloat -= 1.0;
            highInt++;
        }
    }
    int lowInt = 0;
    float lowFloat = 0;
    int highInt;
    float highFloat;
};

// GLU's area-sampling rescale for unsigned bytes, step for step: the box of
// each output pixel walks the input in single precision, partly covered edge
// pixels weighted by their cover. Its last column may end exactly on the
// right edge, where GLU reads one pixel past the row with weight 0; that
// pixel reads as 0 here, which weighs the same and stays inside the buffer.
void Rescale(const Rows& in, int channels, int32_t widthOut, int32_t heightOut, uint8_t* out) {
    if (in.width == widthOut * 2 && in.height == heightOut * 2) {
        Halve(in, channels, out);
        return;
    }
    auto at = [&](int32_t x, int32_t y, int k) -> int {
        if (x >= in.width) return 0;
        return in.bytes[static_cast<size_t>(y) * in.pitch + static_cast<size_t>(x) * channels + k];
    };
    const float convy = static_cast<float>(in.height) / heightOut;
    const float convx = static_cast<float>(in.width) / widthOut;
    const int convyInt = static_cast<int>(std::floor(convy));
    const float convyFloat = convy - convyInt;
    const int convxInt = static_cast<int>(std::floor(convx));
    const float convxFloat = convx - convxInt;
    const float area = convx * convy;

    BoxSide boxY(convyInt, convyFloat);
    for (int32_t i = 0; i < heightOut; ++i) {
        if (boxY.highInt >= in.height) boxY.highInt = in.height - 1;
        BoxSide boxX(convxInt, convxFloat);
        for (int32_t j = 0; j < widthOut; ++j) {
            float totals[4] = {0, 0, 0, 0};
            auto add = [&](int32_t x, int32_t y, float weight) {
                for (int k = 0; k < channels; ++k) totals[k] += at(x, y, k) * weight;
            };
            // One row of the box: its partly covered ends and the pixels between.
            auto addRow = [&](int32_t y, float yWeight) {
                add(boxX.lowInt, y, yWeight * (1 - boxX.lowFloat));
                for (int l = boxX.lowInt + 1; l < boxX.highInt; ++l) add(l, y, yWeight);
                add(boxX.highInt, y, yWeight * boxX.highFloat);
            };
            if (boxY.highInt > boxY.lowInt && boxX.highInt > boxX.lowInt) {
                // First row, last row, then the first and last columns between.
                addRow(boxY.lowInt, 1 - boxY.lowFloat);
                addRow(boxY.highInt, boxY.highFloat);
                for (int m = boxY.lowInt + 1; m < boxY.highInt; ++m)
                    for (int k = 0; k < channels; ++k)
                        totals[k] += at(boxX.lowInt, m, k) * (1 - boxX.lowFloat) +
                                     at(boxX.highInt, m, k) * boxX.highFloat;
            } else if (boxY.highInt > boxY.lowInt) {
                // One column, partly covered.
                const float xPercent = boxX.highFloat - boxX.lowFloat;
                add(boxX.lowInt, boxY.lowInt, (1 - boxY.lowFloat) * xPercent);
                for (int m = boxY.lowInt + 1; m < boxY.highInt; ++m) add(boxX.lowInt, m, xPercent);
                add(boxX.lowInt, boxY.highInt, xPercent * boxY.highFloat);
            } else if (boxX.highInt > boxX.lowInt) {
                addRow(boxY.lowInt, boxY.highFloat - boxY.lowFloat);  // one row, partly covered
            } else {
                add(boxX.lowInt, boxY.lowInt, (boxY.highFloat - boxY.lowFloat) * (boxX.highFloat - boxX.lowFloat));
            }

            // The pixels wholly inside the box.
            for (int m = boxY.lowInt + 1; m < boxY.highInt; ++m)
                for (int l = boxX.lowInt + 1; l < boxX.highInt; ++l)
                    for (int k = 0; k < channels; ++k) totals[k] += at(l, m, k);

            for (int k = 0; k < channels; ++k) *out++ = static_cast<uint8_t>(totals[k] / area);
            boxX.Advance(convxInt, convxFloat);
        }
        boxY.Advance(convyInt, convyFloat);
    }
}

bool Valid(const MipmapSource& s) {
    if (!s.bytes || (s.channels != 3 && s.channels != 4)) return false;
    if (s.width < 1 || s.height < 1 || s.width > kMaxSide || s.height > kMaxSide) return false;
    const size_t rowBytes = static_cast<size_t>(s.width) * static_cast<size_t>(s.channels);
    if (s.pitch < rowBytes || s.size < rowBytes) return false;
    // The last row needs only its pixels, not its padding.
    return (s.size - rowBytes) / s.pitch >= static_cast<size_t>(s.height - 1);
}

}  // namespace

MipmapSize MipmapBaseSize(int32_t width, int32_t height, int32_t maxSide) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || maxSide < 1) return {};
    int32_t w = NearestPower(static_cast<uint32_t>(width));
    int32_t h = NearestPower(static_cast<uint32_t>(height));
    // GLU asks GL (with a proxy texture) whether the chain fits and halves
    // both sides together until it does.
    while (w > maxSide || h > maxSide) {
        if (w > 1) w /= 2;
        if (h > 1) h /= 2;
    }
    return {w, h};
}

bool BuildMipmapLevels(const MipmapSource& source, int32_t maxSide,
                       const std::function<void(const MipmapLevel&)>& take) {
    if (!Valid(source)) return false;
    const MipmapSize base = MipmapBaseSize(source.width, source.height, maxSide);
    if (base.width < 1) return false;
    const int channels = source.channels;
    const size_t levelBytes = static_cast<size_t>(base.width) * static_cast<size_t>(base.height) * channels;
    std::vector<uint8_t> current;
    std::vector<uint8_t> next;
    try {
        current.resize(levelBytes);
        next.resize(levelBytes > 1 ? levelBytes / 2 : 1);
    } catch (const std::bad_alloc&) {
        return false;
    }

    const Rows in{source.bytes, source.width, source.height, source.pitch};
    if (source.width == base.width && source.height == base.height) {
        const size_t rowBytes = static_cast<size_t>(source.width) * channels;
        for (int32_t y = 0; y < source.height; ++y)
            std::copy_n(source.bytes + static_cast<size_t>(y) * source.pitch, rowBytes,
                        current.data() + static_cast<size_t>(y) * rowBytes);
    } else {
        Rescale(in, channels, base.width, base.height, current.data());
    }

    int32_t width = base.width;
    int32_t height = base.height;
    for (int level = 0;; ++level) {
        const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * channels;
        take(MipmapLevel{level, width, height, channels, current.data(), size});
        if (width == 1 && height == 1) return true;
        Halve(Rows{current.data(), width, height, static_cast<size_t>(width) * channels}, channels, next.data());
        std::swap(current, next);
        if (width > 1) width /= 2;
        if (height > 1) height /= 2;
    }
}
