#pragma once
// A WAV file of 16-bit PCM mono samples: the RIFF header, a "fmt " chunk
// and a "data" chunk, all little-endian.

#include <cstdint>
#include <vector>

namespace content {

std::vector<uint8_t> WavFile(const std::vector<int16_t>& samples, uint32_t sampleRate);

}  // namespace content
