/*
 * Builds sound files as byte vectors, without touching the disk. The module and WAV writers append
 * their fields front to back through the small Put helpers, so the order of the calls is the
 * layout of the file. Sine makes interleaved floats that either sample encoder takes.
 * EncodeWithSndfile hands libsndfile a set of callbacks over one growing buffer with a file
 * position, and the bytes are complete only once the encoder has been closed.
 */
#include "sound_fixtures.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

namespace soundtest {
namespace {

// Keeps the low 16 bits, high byte first as module files store words: 256 becomes 01 00.
void PutWordBE(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void PutLE(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Writes exactly `width` bytes, cutting long text and padding short text with zeros, so that the
// fields behind it stay at their fixed offsets.
void PutText(std::vector<uint8_t>& out, const std::string& text, size_t width) {
    for (size_t i = 0; i < width; ++i) out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

struct Cell {
    int sample = 0;
    int period = 0;
    int effect = 0;
    int param = 0;
};

constexpr int SampleWords = 256;
constexpr int MiddleC = 428;

}  // namespace

std::vector<uint8_t> WriteTestModule(const TestModule& m) {
    // Effect F carries both speed and tempo, told apart by value: below 32 is a speed, 32 and up a
    // tempo. These ranges keep each on its own side.
    if (m.orders < 1 || m.orders > 64 || m.rowsPerOrder < 1 || m.rowsPerOrder > 64 || m.speed < 1 ||
        m.speed > 31 || m.tempo < 32 || m.tempo > 255)
        throw std::invalid_argument("test module out of range");
    std::vector<uint8_t> out;
    PutText(out, "roroz test", 20);
    for (int s = 0; s < 31; ++s) {
        PutText(out, s == 0 ? "square" : "", 22);
        PutWordBE(out, s == 0 ? SampleWords : 0);  // length in words
        out.push_back(0);                          // finetune
        out.push_back(s == 0 ? 64 : 0);            // volume
        PutWordBE(out, 0);                         // loop start
        PutWordBE(out, s == 0 ? SampleWords : 1);  // loop length: the whole sample
    }
    out.push_back(static_cast<uint8_t>(m.orders));
    out.push_back(127);
    for (int i = 0; i < 128; ++i) out.push_back(static_cast<uint8_t>(i < m.orders ? i : 0));
    // The header ends here, at 20 + 31 * 30 + 130 + 4 = 1084 bytes; each pattern then adds 64 * 4
    // * 4 = 1024.
    PutText(out, "M.K.", 4);
    for (int p = 0; p < m.orders; ++p) {
        for (int row = 0; row < 64; ++row) {
            Cell cells[4];
            if (row == 0) {
                if (m.notes) cells[0] = cells[1] = Cell{1, MiddleC, 0, 0};
                cells[1].effect = 0xF;
                cells[1].param = m.speed;
                cells[2].effect = 0xF;
                cells[2].param = m.tempo;
            }
            // The break sits in a channel of its own, so with one row per order it shares row 0
            // with the note, speed and tempo without replacing them.
            if (row == m.rowsPerOrder - 1 && m.rowsPerOrder < 64) cells[3] = Cell{0, 0, 0xD, 0};
            for (const Cell& c : cells) {
                // Sample number and period are split across the bytes: sample 1, period 428
                // (0x1AC), effect F with speed 6 gives 01 AC 1F 06.
                out.push_back(static_cast<uint8_t>((c.sample & 0xF0) | ((c.period >> 8) & 0x0F)));
                out.push_back(static_cast<uint8_t>(c.period));
                out.push_back(static_cast<uint8_t>(((c.sample & 0x0F) << 4) | c.effect));
                out.push_back(static_cast<uint8_t>(c.param));
            }
        }
    }
    for (int i = 0; i < SampleWords * 2; ++i) out.push_back(static_cast<uint8_t>((i % 32) < 16 ? 64 : -64));
    return out;
}

// With the default speed 6 and tempo 125 a row is 0.12 s, or 5292 frames at 44100 Hz.
double RowFrames(const TestModule& m, uint32_t frequency) { return m.speed * 2.5 / m.tempo * frequency; }

std::vector<float> Sine(double hz, double amplitude, double seconds, int rate, int channels) {
    const int frames = static_cast<int>(std::lround(seconds * rate));
    std::vector<float> out;
    out.reserve(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    for (int i = 0; i < frames; ++i) {
        const float v = static_cast<float>(amplitude * std::sin(2.0 * M_PI * hz * i / rate));
        for (int c = 0; c < channels; ++c) out.push_back(v);
    }
    return out;
}

std::vector<uint8_t> WriteWav16(const std::vector<float>& frames, int rate, int channels) {
    const uint32_t dataBytes = static_cast<uint32_t>(frames.size() * 2);
    std::vector<uint8_t> out;
    PutText(out, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data header make 36.
    PutLE(out, 36 + dataBytes, 4);
    PutText(out, "WAVE", 4);
    PutText(out, "fmt ", 4);
    PutLE(out, 16, 4);
    PutLE(out, 1, 2);  // PCM
    PutLE(out, static_cast<uint32_t>(channels), 2);
    PutLE(out, static_cast<uint32_t>(rate), 4);
    PutLE(out, static_cast<uint32_t>(rate * channels * 2), 4);
    PutLE(out, static_cast<uint32_t>(channels * 2), 2);
    PutLE(out, 16, 2);
    PutText(out, "data", 4);
    PutLE(out, dataBytes, 4);
    for (float v : frames) {
        // Clamped before scaling, since a value past full scale would wrap to the opposite sign in
        // 16 bits.
        const long s = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
        PutLE(out, static_cast<uint32_t>(static_cast<int16_t>(s)) & 0xFFFFu, 2);
    }
    return out;
}

namespace {

struct GrowingFile {
    std::vector<uint8_t> bytes;
    sf_count_t position = 0;
};

sf_count_t Length(void* user) { return static_cast<sf_count_t>(static_cast<GrowingFile*>(user)->bytes.size()); }

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    auto* f = static_cast<GrowingFile*>(user);
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->position : Length(user);
    if (base + offset < 0) return -1;
    // A position past the end is allowed: Read then returns 0 and Write fills the gap with zeros.
    f->position = base + offset;
    return f->position;
}

sf_count_t Read(void* ptr, sf_count_t count, void* user) {
    auto* f = static_cast<GrowingFile*>(user);
    const sf_count_t size = Length(user);
    if (f->position >= size) return 0;
    const sf_count_t n = std::min(count, size - f->position);
    std::memcpy(ptr, f->bytes.data() + f->position, static_cast<size_t>(n));
    f->position += n;
    return n;
}

sf_count_t Write(const void* ptr, sf_count_t count, void* user) {
    auto* f = static_cast<GrowingFile*>(user);
    // Grows only when the write passes the end, so seeking back to rewrite a header leaves the
    // data behind it in place.
    const size_t end = static_cast<size_t>(f->position + count);
    if (f->bytes.size() < end) f->bytes.resize(end);
    std::memcpy(f->bytes.data() + f->position, ptr, static_cast<size_t>(count));
    f->position += count;
    return count;
}

sf_count_t Tell(void* user) { return static_cast<GrowingFile*>(user)->position; }

}  // namespace

std::vector<uint8_t> EncodeWithSndfile(int format, const std::vector<float>& frames, int rate, int channels) {
    SF_VIRTUAL_IO io = {Length, Seek, Read, Write, Tell};
    GrowingFile file;
    SF_INFO info = {};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    // There is no handle after a failed open, so the reason is asked for with a null one.
    if (sf == nullptr) throw std::runtime_error(std::string("libsndfile cannot write: ") + sf_strerror(nullptr));
    const sf_count_t count = static_cast<sf_count_t>(frames.size()) / channels;
    if (sf_writef_float(sf, frames.data(), count) != count) {
        sf_close(sf);
        throw std::runtime_error("libsndfile wrote short");
    }
    // Closing flushes what the encoder still holds and completes the header, so it must come
    // before the bytes are returned.
    sf_close(sf);
    return file.bytes;
}

}  // namespace soundtest
