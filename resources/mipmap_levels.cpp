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

    int lowyInt = 0;
    float lowyFloat = 0;
    int highyInt = convyInt;
    float highyFloat = convyFloat;
    for (int32_t i = 0; i < heightOut; ++i) {
        if (highyInt >= in.height) highyInt = in.height - 1;
        int lowxInt = 0;
        float lowxFloat = 0;
        int highxInt = convxInt;
        float highxFloat = convxFloat;
        for (int32_t j = 0; j < widthOut; ++j) {
            float totals[4] = {0, 0, 0, 0};
            auto add = [&](int32_t x, int32_t y, float weight) {
                for (int k = 0; k < channels; ++k) totals[k] += at(x, y, k) * weight;
            };
            // One row of the box: its partly covered ends and the pixels between.
            auto addRow = [&](int32_t y, float yWeight) {
                add(lowxInt, y, yWeight * (1 - lowxFloat));
                for (int l = lowxInt + 1; l < highxInt; ++l) add(l, y, yWeight);
                add(highxInt, y, yWeight * highxFloat);
            };
            if (highyInt > lowyInt && highxInt > lowxInt) {
                // First row, last row, then the first and last columns between.
                addRow(lowyInt, 1 - lowyFloat);
                addRow(highyInt, highyFloat);
                for (int m = lowyInt + 1; m < highyInt; ++m)
                    for (int k = 0; k < channels; ++k)
                        totals[k] += at(lowxInt, m, k) * (1 - lowxFloat) + at(highxInt, m, k) * highxFloat;
            } else if (highyInt > lowyInt) {
                // One column, partly covered.
                const float xPercent = highxFloat - lowxFloat;
                add(lowxInt, lowyInt, (1 - lowyFloat) * xPercent);
                for (int m = lowyInt + 1; m < highyInt; ++m) add(lowxInt, m, xPercent);
                add(lowxInt, highyInt, xPercent * highyFloat);
            } else if (highxInt > lowxInt) {
                addRow(lowyInt, highyFloat - lowyFloat);  // one row, partly covered
            } else {
                add(lowxInt, lowyInt, (highyFloat - lowyFloat) * (highxFloat - lowxFloat));
            }

            // The pixels wholly inside the box.
            for (int m = lowyInt + 1; m < highyInt; ++m)
                for (int l = lowxInt + 1; l < highxInt; ++l)
                    for (int k = 0; k < channels; ++k) totals[k] += at(l, m, k);

            for (int k = 0; k < channels; ++k) *out++ = static_cast<uint8_t>(totals[k] / area);
            lowxInt = highxInt;
            lowxFloat = highxFloat;
            highxInt += convxInt;
            highxFloat += convxFloat;
            if (highxFloat > 1) {
                highxFloat -= 1.0;
                highxInt++;
            }
        }
        lowyInt = highyInt;
        lowyFloat = highyFloat;
        highyInt += convyInt;
        highyFloat += convyFloat;
        if (highyFloat > 1) {
            highyFloat -= 1.0;
            highyInt++;
        }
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
