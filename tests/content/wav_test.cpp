// The generator's WAV files read back through libsndfile and through the
// engine's own sample loader: the same samples, rate and one channel.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/wav.h"
#include "sound/mixer.h"
#include "sound/sound_library.h"

namespace {

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Reads the bytes in place, as the engine does.
struct Reader {
    const std::vector<uint8_t>& bytes;
    sf_count_t position = 0;
};

sf_count_t Length(void* user) { return static_cast<sf_count_t>(static_cast<Reader*>(user)->bytes.size()); }
sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    auto* r = static_cast<Reader*>(user);
    const sf_count_t base = whence == SEEK_CUR ? r->position : whence == SEEK_END ? Length(user) : 0;
    if (base + offset < 0 || base + offset > Length(user)) return -1;
    return r->position = base + offset;
}
sf_count_t Read(void* ptr, sf_count_t count, void* user) {
    auto* r = static_cast<Reader*>(user);
    const sf_count_t n = std::max<sf_count_t>(0, std::min(count, Length(user) - r->position));
    if (n > 0) std::memcpy(ptr, r->bytes.data() + r->position, static_cast<size_t>(n));
    r->position += n;
    return n;
}
sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
sf_count_t Tell(void* user) { return static_cast<Reader*>(user)->position; }

struct Decoded {
    SF_INFO info{};
    std::vector<int16_t> samples;
};

// What libsndfile finds in the bytes; a failed open is a test failure.
Decoded ReadWithLibsndfile(const std::vector<uint8_t>& bytes) {
    SF_VIRTUAL_IO io = {Length, Seek, Read, Write, Tell};
    Reader reader{bytes};
    Decoded d;
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &d.info, &reader);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    if (file == nullptr) return d;
    d.samples.resize(static_cast<size_t>(d.info.frames) * static_cast<size_t>(std::max(d.info.channels, 1)));
    EXPECT_EQ(sf_read_short(file, d.samples.data(), static_cast<sf_count_t>(d.samples.size())),
              static_cast<sf_count_t>(d.samples.size()));
    sf_close(file);
    return d;
}

// What the engine plays: the sample through a mixer at its own rate, full
// volume, centred, so every output frame is one sample unscaled (libsndfile
// gives 16-bit samples as value / 32768, which is exact in a float). Plays
// a few frames past the end to see that nothing more follows.
std::vector<float> PlayInTheEngine(const std::vector<uint8_t>& bytes, uint32_t rate, size_t frames) {
    const snd::Handle sample = snd::SampleLoad(bytes.data(), static_cast<uint32_t>(bytes.size()), 1, 0);
    EXPECT_NE(sample, 0u) << "the engine refused the sample";
    if (sample == 0) return {};
    snd::Mixer mixer;
    mixer.SetFrequency(rate);
    mixer.SetRunning(true);
    mixer.Add(&snd::LibrarySource());
    EXPECT_NE(snd::SamplePlayEx(sample, 0, -1, 100, snd::kPanUnchanged, false), 0u);
    std::vector<float> out((frames + 8) * 2);
    mixer.Render(out.data(), static_cast<int>(frames + 8));
    mixer.Remove(&snd::LibrarySource());
    snd::SampleFree(sample);
    return out;
}

std::vector<int16_t> Noise(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(-32768, 32767);
    std::vector<int16_t> samples(count);
    for (int16_t& s : samples) s = static_cast<int16_t>(value(random));
    return samples;
}

struct WavCase {
    const char* name;
    std::vector<int16_t> samples;
    uint32_t rate;
};
void PrintTo(const WavCase& c, std::ostream* os) { *os << c.name; }

class WavRoundTrip : public testing::TestWithParam<WavCase> {};

TEST_P(WavRoundTrip, LibsndfileAndTheEngineReadTheSamplesBack) {
    const WavCase& c = GetParam();
    const std::vector<uint8_t> wav = content::WavFile(c.samples, c.rate);

    // A plain 44-byte header and the samples: no other chunk.
    ASSERT_EQ(wav.size(), 44u + 2 * c.samples.size());
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(Le32(wav, 4), wav.size() - 8);
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
    EXPECT_EQ(Le32(wav, 40), 2 * c.samples.size());

    const Decoded d = ReadWithLibsndfile(wav);
    EXPECT_EQ(d.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(d.info.channels, 1);
    EXPECT_EQ(d.info.samplerate, static_cast<int>(c.rate));
    EXPECT_EQ(d.info.frames, static_cast<sf_count_t>(c.samples.size()));
    EXPECT_EQ(d.samples, c.samples);

    const std::vector<float> out = PlayInTheEngine(wav, c.rate, c.samples.size());
    ASSERT_EQ(out.size(), (c.samples.size() + 8) * 2);
    std::vector<int16_t> played;
    for (size_t i = 0; i < c.samples.size(); ++i) {
        ASSERT_EQ(out[2 * i], out[2 * i + 1]) << "frame " << i << ": one channel on both sides";
        played.push_back(static_cast<int16_t>(out[2 * i] * 32768.0f));
        ASSERT_EQ(static_cast<float>(played.back()) / 32768.0f, out[2 * i]) << "frame " << i;
    }
    EXPECT_EQ(played, c.samples);
    for (size_t i = 2 * c.samples.size(); i < out.size(); ++i) EXPECT_EQ(out[i], 0.0f) << "past the end";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WavRoundTrip,
    testing::Values(WavCase{"one_sample", {1234}, 22050}, WavCase{"odd_count", {-1, 0, 1}, 8000},
                    WavCase{"extremes", {32767, -32768, 0, -1, 1, -32768, 32767}, 44100},
                    // Longer than one of the engine's decoding chunks.
                    WavCase{"noise", Noise(9999, 7), 22050}, WavCase{"lowest_rate_the_engine_plays", {5, -5}, 100},
                    WavCase{"high_rate", Noise(301, 3), 192000}),
    [](const testing::TestParamInfo<WavCase>& info) { return info.param.name; });

TEST(WavFile, NoSamplesGiveAnEmptyWavThatTheEngineRefuses) {
    const std::vector<uint8_t> wav = content::WavFile({}, 22050);
    ASSERT_EQ(wav.size(), 44u);
    EXPECT_EQ(Le32(wav, 4), 36u);
    EXPECT_EQ(Le32(wav, 40), 0u);
    const Decoded d = ReadWithLibsndfile(wav);
    EXPECT_EQ(d.info.channels, 1);
    EXPECT_EQ(d.info.samplerate, 22050);
    EXPECT_EQ(d.info.frames, 0);
    // Nothing to play: the engine refuses it as every frameless sample.
    EXPECT_EQ(snd::SampleLoad(wav.data(), static_cast<uint32_t>(wav.size()), 1, 0), 0u);
}

TEST(WavFile, RefusesRatesTheHeaderCannotHold) {
    for (const uint32_t rate : {0u, static_cast<uint32_t>(INT_MAX / 2) + 1, 0xFFFFFFFFu})
        EXPECT_THROW(content::WavFile({1, 2}, rate), std::invalid_argument) << rate;
    // The highest it takes still reads back.
    const uint32_t highest = INT_MAX / 2;
    EXPECT_EQ(ReadWithLibsndfile(content::WavFile({1, 2}, highest)).info.samplerate, static_cast<int>(highest));
}

}  // namespace
