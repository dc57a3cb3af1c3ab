#include "content/wav.h"

#include <sndfile.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

namespace content {

namespace {

constexpr sf_count_t kMaxCount = std::numeric_limits<sf_count_t>::max();

// libsndfile writes into this through its virtual I/O: the header first with
// its sizes left open, the samples, then the header again once the sizes are
// known, so writes may land anywhere up to the end and grow the buffer.
struct MemoryWriter {
    std::vector<uint8_t> bytes;
    sf_count_t position = 0;
};

sf_count_t WriterLength(void* user) { return static_cast<sf_count_t>(static_cast<MemoryWriter*>(user)->bytes.size()); }

sf_count_t WriterSeek(sf_count_t offset, int whence, void* user) {
    auto* w = static_cast<MemoryWriter*>(user);
    const auto size = static_cast<sf_count_t>(w->bytes.size());
    sf_count_t base = 0;
    if (whence == SEEK_CUR)
        base = w->position;
    else if (whence == SEEK_END)
        base = size;
    else if (whence != SEEK_SET)
        return -1;
    // A seek past the end is allowed, as on a file: the gap is zeroed when
    // something is written there.
    if ((offset > 0 && base > kMaxCount - offset) || base + offset < 0) return -1;
    w->position = base + offset;
    return w->position;
}

sf_count_t WriterRead(void* ptr, sf_count_t count, void* user) {
    auto* w = static_cast<MemoryWriter*>(user);
    const auto size = static_cast<sf_count_t>(w->bytes.size());
    if (count <= 0 || w->position >= size) return 0;
    const sf_count_t n = std::min(count, size - w->position);
    std::memcpy(ptr, w->bytes.data() + w->position, static_cast<size_t>(n));
    w->position += n;
    return n;
}

sf_count_t WriterWrite(const void* ptr, sf_count_t count, void* user) {
    auto* w = static_cast<MemoryWriter*>(user);
    if (count <= 0) return 0;
    if (w->position > kMaxCount - count) return 0;
    const sf_count_t end = w->position + count;
    // No exception may cross libsndfile's C frames: a buffer that cannot
    // grow is a short write, which the caller turns into an error.
    try {
        if (static_cast<uint64_t>(end) > w->bytes.size()) w->bytes.resize(static_cast<size_t>(end));
    } catch (const std::exception&) {
        return 0;
    }
    std::memcpy(w->bytes.data() + w->position, ptr, static_cast<size_t>(count));
    w->position = end;
    return count;
}

sf_count_t WriterTell(void* user) { return static_cast<MemoryWriter*>(user)->position; }

[[noreturn]] void Fail(SNDFILE* file, const std::string& what) {
    const std::string reason = sf_strerror(file);
    if (file != nullptr) sf_close(file);
    throw std::runtime_error(what + ": " + reason);
}

}  // namespace

std::vector<uint8_t> WavFile(const std::vector<int16_t>& samples, uint32_t sampleRate) {
    if (sampleRate == 0) throw std::invalid_argument("a WAV file needs a sample rate");
    // The header's byte rate is the rate times two, in 32 bits.
    if (sampleRate > INT_MAX / 2) throw std::invalid_argument("sample rate too high for a WAV file");
    // The RIFF size field counts everything after itself: the 36 header
    // bytes that follow it and the samples.
    const uint64_t dataBytes = static_cast<uint64_t>(samples.size()) * 2;
    if (dataBytes > 0xFFFFFFFFull - 36) throw std::invalid_argument("too many samples for one WAV file");

    SF_VIRTUAL_IO io = {WriterLength, WriterSeek, WriterRead, WriterWrite, WriterTell};
    MemoryWriter writer;
    writer.bytes.reserve(static_cast<size_t>(44 + dataBytes));
    SF_INFO info = {};
    info.samplerate = static_cast<int>(sampleRate);
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &writer);
    if (file == nullptr) Fail(nullptr, "cannot write a WAV file");
    const auto count = static_cast<sf_count_t>(samples.size());
    if (count > 0 && sf_write_short(file, samples.data(), count) != count) Fail(file, "cannot write the WAV samples");
    // Closing writes the header's final sizes.
    if (const int error = sf_close(file); error != SF_ERR_NO_ERROR)
        throw std::runtime_error(std::string("cannot finish the WAV file: ") + sf_error_number(error));
    return std::move(writer.bytes);
}

}  // namespace content
