#include "vfs/data_file_directory.h"

#include <cstring>

namespace {

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

std::string DataFileRecord::Name() const {
    const void* zero = std::memchr(nameField, 0, nameFieldLength);
    size_t length = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - nameField)
                         : nameFieldLength;
    return std::string(reinterpret_cast<const char*>(nameField), length);
}

bool DataFileDirectory::CheckHeader(const uint8_t* image, uint32_t imageSize) {
    if (image == nullptr || imageSize < 5) return false;
    return image[0] == 'T' && image[1] == 'P' && image[2] == 'F' && image[3] == 2 && image[4] == 0;
}

DataFileDirectory::DataFileDirectory(const uint8_t* image, uint32_t imageSize)
    : image_(image), imageSize_(imageSize) {
    if (!CheckHeader(image, imageSize) || imageSize < kHeaderSize) return;
    // 64-bit sums: a directory size near 2^32 must not wrap into range.
    uint64_t end = uint64_t{kHeaderSize} + ReadU32(image + 5);
    if (end > imageSize) return;
    valid_ = true;
    position_ = kHeaderSize;
    end_ = end;
}

bool DataFileDirectory::Next(DataFileRecord* record) {
    if (!valid_ || damaged_ || position_ >= end_) return false;
    const uint64_t left = end_ - position_;
    const uint8_t* p = image_ + position_;
    if (left < 2) {
        damaged_ = true;
        return false;
    }
    const uint16_t length = ReadU16(p);
    if (length < kRecordFixedSize + 1 || length - kRecordFixedSize > kMaxNameField || length > left) {
        damaged_ = true;
        return false;
    }
    DataFileRecord r;
    r.position = static_cast<uint32_t>(position_);
    r.length = length;
    r.storedSize = ReadU32(p + 2);
    r.compression = ReadU32(p + 6);
    r.unpackedSize = ReadU32(p + 10);
    r.dataOffset = ReadU32(p + 14);
    r.checksum = ReadU32(p + 18);
    r.nameField = p + kRecordFixedSize;
    r.nameFieldLength = length - kRecordFixedSize;
    // The data area runs from the end of the directory to the end of the image.
    const uint64_t storedStart = end_ + r.dataOffset;
    if (storedStart + r.storedSize > imageSize_) {
        damaged_ = true;
        return false;
    }
    r.stored = image_ + storedStart;
    *record = r;
    position_ += length;
    return true;
}
