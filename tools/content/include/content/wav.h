#pragma once
// A WAV file of 16-bit PCM mono samples, written in memory by libsndfile:
// the RIFF header, a "fmt " chunk and a "data" chunk, all little-endian.

#include <cstdint>
#include <vector>

namespace content {

// An empty list gives a valid WAV file without frames (which the engine's
// sample loader refuses). std::invalid_argument for a zero rate, a rate
// above INT_MAX / 2 or more samples than the RIFF sizes can count;
// std::runtime_error if libsndfile fails.
std::vector<uint8_t> WavFile(const std::vector<int16_t>& samples, uint32_t sampleRate);

}  // namespace content
