#pragma once
// Writer of packed data files (the format DataFile reads). Used by the tpf
// tool, the content generator and tests. Besides well-formed files it can
// make odd ones on purpose (a name field without a zero byte, a wrong
// header, a recorded size or checksum that does not fit the bytes), so tests
// can build every case the reader must survive.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tpf {

struct Entry {
    std::string name;
    std::vector<uint8_t> content;
    bool compressed = true;  // one bzip2 stream; false: stored unchanged

    // Knobs for unusual files. A careful packer leaves them alone.
    bool terminateName = true;  // false: the name fills its field, no zero byte
    std::string nameFieldTail;  // bytes after the terminating zero, still in the field
    std::optional<uint32_t> unpackedSize;   // recorded instead of content.size()
    std::optional<uint32_t> checksum;       // recorded instead of the real checksum
    std::optional<std::vector<uint8_t>> stored;  // written instead of the packed content
};

struct Header {
    std::string magic = "TPF";  // first three bytes (cut or zero-padded to 3)
    uint8_t version = 2;
    uint8_t reserved = 0;  // offset 4
};

struct Options {
    Header header;
    // Lays the stored bytes out in the reverse of the directory order: the
    // reader must follow offsets, not assume order.
    bool reverseData = false;
};

// A built file and where its parts landed, for tests that patch it.
struct Image {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> recordOffsets;  // offset of each directory record
    uint32_t dataStart = 0;               // 13 + directory size
};

// The reader's checksum: XOR of the little-endian 32-bit words, the last
// length % 4 bytes left out.
uint32_t Checksum(const uint8_t* bytes, size_t length);

// One bzip2 stream of the bytes. The block size follows the input so small
// entries do not make the reader allocate a 900k block.
std::vector<uint8_t> Compress(const std::vector<uint8_t>& content);

// Builds the whole file. Throws std::invalid_argument for an entry whose
// name field would be empty or longer than 256 bytes, and
// std::length_error when the file would not fit 32-bit offsets.
Image Build(const std::vector<Entry>& entries, const Options& options = {});

// Writes bytes to a file; false with a reason in `error` on failure.
bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string* error);

}  // namespace tpf
