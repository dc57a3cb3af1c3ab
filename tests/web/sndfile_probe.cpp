// Reads a sound file from memory the way the engine reads its samples
// (sf_open_virtual over the bytes, sf_readf_float in chunks) and prints its
// format, channels, rate, frame count and the frames' checksum, so the
// WebAssembly libsndfile can be compared with the native one.
//
//   sndfile_probe FILE
//
// Exit code 1 on a file that cannot be read or that libsndfile does not open.

#include "fnv1a.h"

#include <sndfile.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

struct Memory {
    std::vector<char> bytes;
    sf_count_t position = 0;
};

sf_count_t Length(void* user) { return static_cast<sf_count_t>(static_cast<Memory*>(user)->bytes.size()); }

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    auto* m = static_cast<Memory*>(user);
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->position : Length(user);
    if (base + offset < 0 || base + offset > Length(user)) return -1;
    m->position = base + offset;
    return m->position;
}

sf_count_t Read(void* ptr, sf_count_t count, void* user) {
    auto* m = static_cast<Memory*>(user);
    const sf_count_t n = std::max<sf_count_t>(0, std::min(count, Length(user) - m->position));
    std::memcpy(ptr, m->bytes.data() + m->position, static_cast<size_t>(n));
    m->position += n;
    return n;
}

sf_count_t Write(const void*, sf_count_t, void*) { return 0; }

sf_count_t Tell(void* user) { return static_cast<Memory*>(user)->position; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sndfile_probe FILE\n");
        return 1;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "sndfile_probe: cannot read %s\n", argv[1]);
        return 1;
    }
    Memory memory;
    memory.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    SF_VIRTUAL_IO io = {Length, Seek, Read, Write, Tell};
    SF_INFO info = {};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &memory);
    if (file == nullptr) {
        std::fprintf(stderr, "sndfile_probe: %s: %s\n", argv[1], sf_strerror(nullptr));
        return 1;
    }
    // The engine's chunk: 4096 frames a call.
    std::vector<float> chunk(static_cast<size_t>(4096) * static_cast<size_t>(info.channels));
    Fnv1a sum;
    sf_count_t frames = 0;
    for (sf_count_t got; (got = sf_readf_float(file, chunk.data(), 4096)) > 0; frames += got)
        sum.Add(chunk.data(), static_cast<size_t>(got) * static_cast<size_t>(info.channels) * sizeof(float));
    sf_close(file);
    std::printf("format %06x channels %d rate %d frames %" PRId64 " sum %016" PRIx64 "\n", info.format,
                info.channels, info.samplerate, static_cast<int64_t>(frames), sum.hash);
    return 0;
}
