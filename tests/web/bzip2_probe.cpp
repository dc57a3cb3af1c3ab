// Unpacks a bzip2 file with libbz2's stream API in small steps and prints the
// unpacked size and its checksum, so the WebAssembly libbz2 can be compared
// with the native one.
//
//   bzip2_probe FILE.bz2
//
// Exit code 1 on a file that cannot be read or is not whole bzip2 data.

#include "fnv1a.h"

#include <bzlib.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bzip2_probe FILE.bz2\n");
        return 1;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "bzip2_probe: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<char> packed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    bz_stream stream{};
    if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK) return 1;
    stream.next_in = packed.data();
    stream.avail_in = static_cast<unsigned>(packed.size());
    // A small window: many calls, each resuming where the last stopped.
    std::vector<char> out(4096);
    Fnv1a sum;
    uint64_t size = 0;
    int status = BZ_OK;
    while (status == BZ_OK) {
        stream.next_out = out.data();
        stream.avail_out = static_cast<unsigned>(out.size());
        status = BZ2_bzDecompress(&stream);
        const size_t produced = out.size() - stream.avail_out;
        sum.Add(out.data(), produced);
        size += produced;
        if (status == BZ_OK && produced == 0 && stream.avail_in == 0) break;  // cut short
    }
    BZ2_bzDecompressEnd(&stream);
    if (status != BZ_STREAM_END) {
        std::fprintf(stderr, "bzip2_probe: %s is not whole bzip2 data (status %d)\n", argv[1], status);
        return 1;
    }
    std::printf("bytes %" PRIu64 " sum %016" PRIx64 "\n", size, sum.hash);
    return 0;
}
