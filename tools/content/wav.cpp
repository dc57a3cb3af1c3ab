#include "content/wav.h"

#include <stdexcept>

namespace content {

namespace {

void Put16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>((value >> shift) & 0xFF));
}

void PutTag(std::vector<uint8_t>& out, const char (&tag)[5]) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

std::vector<uint8_t> WavFile(const std::vector<int16_t>& samples, uint32_t sampleRate) {
    if (sampleRate == 0) throw std::invalid_argument("a WAV file needs a sample rate");
    // The RIFF size field counts everything after itself.
    const uint64_t dataBytes = static_cast<uint64_t>(samples.size()) * 2;
    if (dataBytes > 0xFFFFFFFFull - 36) throw std::invalid_argument("too many samples for one WAV file");
    constexpr uint16_t kChannels = 1, kBits = 16;
    constexpr uint16_t kBlockAlign = kChannels * kBits / 8;
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    Put32(out, static_cast<uint32_t>(36 + dataBytes));
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, kChannels);
    Put32(out, sampleRate);
    Put32(out, sampleRate * kBlockAlign);
    Put16(out, kBlockAlign);
    Put16(out, kBits);
    PutTag(out, "data");
    Put32(out, static_cast<uint32_t>(dataBytes));
    for (int16_t sample : samples) Put16(out, static_cast<uint16_t>(sample));
    return out;
}

}  // namespace content
