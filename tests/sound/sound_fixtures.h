#pragma once
// Small sound files made in code for the sound tests: a ProTracker module
// whose tempo, orders and rows the test chooses, and samples in the formats
// libsndfile writes.

#include <cstdint>
#include <vector>

namespace soundtest {

struct TestModule {
    int orders = 16;        // 1..64; order i plays pattern i
    int rowsPerOrder = 64;  // 1..64; shorter orders end with a pattern break
    int speed = 6;          // ticks per row, 1..31
    int tempo = 125;        // beats per minute, 32..255
    bool notes = true;      // a looped square note on the first row of every order
};

// A complete 4-channel "M.K." module. A row lasts speed * 2.5 / tempo seconds.
std::vector<uint8_t> WriteTestModule(const TestModule& module);

// Frames one row lasts at `frequency` Hz.
double RowFrames(const TestModule& module, uint32_t frequency);

// `seconds` of a sine at `hz` with amplitude `amplitude`, `channels`
// interleaved copies, at `rate` Hz.
std::vector<float> Sine(double hz, double amplitude, double seconds, int rate, int channels);

// A 16-bit PCM WAV file, written byte by byte.
std::vector<uint8_t> WriteWav16(const std::vector<float>& frames, int rate, int channels);

// Any file libsndfile writes (format = SF_FORMAT_* major | subtype), in memory.
std::vector<uint8_t> EncodeWithSndfile(int format, const std::vector<float>& frames, int rate, int channels);

}  // namespace soundtest
