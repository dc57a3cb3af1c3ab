#pragma once
// A point cache reference of an object: which file, from which frame, and,
// once loaded, every point of every sample.

#include <cstdint>
#include <vector>

struct MddCache {
    uint8_t enabled = 0;
    int32_t startFrame = 0;  // engine frame at which playback starts
    char fileName[96] = {};  // without directories, at most 95 characters
    int32_t framesPerSample = 0;
    int32_t lengthFrames = 0;  // from the first to the last sample
    int32_t sampleCount = 0;
    int32_t pointCount = 0;
    std::vector<float> samples;  // x, y, z of every point, sample after sample
};
