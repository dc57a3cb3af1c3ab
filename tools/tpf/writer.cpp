#include "tpf/writer.h"

#include <bzlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace tpf {
namespace {

constexpr size_t kHeaderSize = 13;
constexpr size_t kRecordFixedSize = 38;
constexpr size_t kMaxNameField = 256;

void PutU16(std::vector<uint8_t>& out, size_t at, uint16_t value) {
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

std::string NameField(const Entry& entry) {
    std::string field = entry.name;
    if (entry.terminateName) {
        field.push_back('\0');
        field += entry.nameFieldTail;
    }
    if (field.empty() || field.size() > kMaxNameField) {
        throw std::invalid_argument("name field of '" + entry.name + "' must hold 1 to 256 bytes");
    }
    return field;
}

}  // namespace

uint32_t Checksum(const uint8_t* bytes, size_t length) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 4 <= length; i += 4) {
        sum ^= uint32_t{bytes[i]} | (uint32_t{bytes[i + 1]} << 8) | (uint32_t{bytes[i + 2]} << 16) |
               (uint32_t{bytes[i + 3]} << 24);
    }
    return sum;
}

std::vector<uint8_t> Compress(const std::vector<uint8_t>& content) {
    if (content.size() > UINT32_MAX / 2) throw std::length_error("entry too large to compress");
    int blockSize = static_cast<int>(std::clamp<size_t>(content.size() / 100000 + 1, 1, 9));
    // bzip2's documented bound: 1% plus 600 bytes.
    unsigned int capacity = static_cast<unsigned int>(content.size() + content.size() / 100 + 601);
    std::vector<uint8_t> out(capacity);
    // libbz2 refuses a null source even for no bytes, and takes a non-const
    // source but only reads it.
    static const uint8_t kNothing = 0;
    const uint8_t* source = content.empty() ? &kNothing : content.data();
    int result = BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &capacity,
                                          const_cast<char*>(reinterpret_cast<const char*>(source)),
                                          static_cast<unsigned int>(content.size()), blockSize, 0, 0);
    if (result != BZ_OK) throw std::runtime_error("bzip2 compression failed (" + std::to_string(result) + ")");
    out.resize(capacity);
    return out;
}

Image Build(const std::vector<Entry>& entries, const Options& options) {
    std::vector<std::string> fields;
    std::vector<std::vector<uint8_t>> stored;
    size_t directorySize = 0;
    for (const Entry& entry : entries) {
        fields.push_back(NameField(entry));
        directorySize += kRecordFixedSize + fields.back().size();
        if (entry.stored) {
            stored.push_back(*entry.stored);
        } else if (entry.compressed) {
            stored.push_back(Compress(entry.content));
        } else {
            stored.push_back(entry.content);
        }
    }

    std::vector<size_t> dataOrder(entries.size());
    for (size_t i = 0; i < dataOrder.size(); ++i) dataOrder[i] = i;
    if (options.reverseData) std::reverse(dataOrder.begin(), dataOrder.end());
    std::vector<uint64_t> dataOffsets(entries.size());
    uint64_t dataSize = 0;
    for (size_t i : dataOrder) {
        dataOffsets[i] = dataSize;
        dataSize += stored[i].size();
    }
    const uint64_t total = kHeaderSize + directorySize + dataSize;
    if (total > UINT32_MAX) throw std::length_error("data file would exceed 4 GiB");

    Image image;
    image.bytes.assign(total, 0);
    image.dataStart = static_cast<uint32_t>(kHeaderSize + directorySize);
    std::vector<uint8_t>& out = image.bytes;
    for (size_t i = 0; i < 3 && i < options.header.magic.size(); ++i) out[i] = static_cast<uint8_t>(options.header.magic[i]);
    out[3] = options.header.version;
    out[4] = options.header.reserved;
    PutU32(out, 5, static_cast<uint32_t>(directorySize));
    // Bytes 9 to 12 and 22 to 37 of each record stay zero: the reader ignores them.

    size_t at = kHeaderSize;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        image.recordOffsets.push_back(static_cast<uint32_t>(at));
        PutU16(out, at, static_cast<uint16_t>(kRecordFixedSize + fields[i].size()));
        PutU32(out, at + 2, static_cast<uint32_t>(stored[i].size()));
        PutU32(out, at + 6, entry.compressed ? 1 : 0);
        PutU32(out, at + 10, entry.unpackedSize.value_or(static_cast<uint32_t>(entry.content.size())));
        PutU32(out, at + 14, static_cast<uint32_t>(dataOffsets[i]));
        PutU32(out, at + 18, entry.checksum.value_or(Checksum(stored[i].data(), stored[i].size())));
        std::memcpy(out.data() + at + kRecordFixedSize, fields[i].data(), fields[i].size());
        at += kRecordFixedSize + fields[i].size();
        if (!stored[i].empty()) {
            std::memcpy(out.data() + image.dataStart + dataOffsets[i], stored[i].data(), stored[i].size());
        }
    }
    return image;
}

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string* error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (out) out.close();
    if (!out) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace tpf
