#pragma once
// How much audio belongs to each video frame: frame k covers the samples
// [k * rate / fps, (k + 1) * rate / fps), rounded down at both ends, so the
// fractions carry from frame to frame and n frames hold exactly
// n * rate / fps samples (rounded down) however long the capture runs.

#include <cstdint>

inline uint64_t AudioSamplesBefore(uint64_t frame, uint32_t rate, uint32_t fps) {
    return frame * rate / fps;
}

inline uint32_t AudioSamplesOfFrame(uint64_t frame, uint32_t rate, uint32_t fps) {
    return static_cast<uint32_t>(AudioSamplesBefore(frame + 1, rate, fps) - AudioSamplesBefore(frame, rate, fps));
}
