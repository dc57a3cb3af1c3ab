#pragma once
// The one reader of a packed data file's header and directory. DataFile, the
// file system's mount and the tpf tool all walk the records through this
// class, so they agree on what a file holds.
//
// Layout (little-endian): "TPF", version 2, a zero byte, the 32-bit
// directory size, 4 ignored bytes; then the directory from offset 13,
// records back to back; then the data area.
//
// The walk never reads outside the image. A record that cannot be right
// (shorter than 39 bytes, a name field over 256 bytes, running past the end
// of the directory, or stored bytes outside the data area) ends the walk:
// it and everything after it count as absent, everything before it stays.

#include <cstdint>
#include <string>

struct DataFileRecord {
    uint32_t position = 0;  // offset of the record in the image
    uint16_t length = 0;    // the whole record, name field included
    uint32_t storedSize = 0;
    uint32_t compression = 0;  // 0: stored unchanged, anything else: bzip2
    uint32_t unpackedSize = 0;
    uint32_t dataOffset = 0;  // from the start of the data area
    uint32_t checksum = 0;
    const uint8_t* nameField = nullptr;  // inside the image; not zero-terminated
    uint32_t nameFieldLength = 0;        // 1 to 256
    const uint8_t* stored = nullptr;     // the stored bytes, inside the image

    // The name: the field up to its first zero byte or its end.
    std::string Name() const;
};

class DataFileDirectory {
public:
    static constexpr uint32_t kHeaderSize = 13;
    static constexpr uint32_t kRecordFixedSize = 38;  // bytes before the name field
    static constexpr uint32_t kMaxNameField = 256;

    DataFileDirectory(const uint8_t* image, uint32_t imageSize);

    // Magic "TPF" (exact case), version 2, zero at offset 4.
    static bool CheckHeader(const uint8_t* image, uint32_t imageSize);

    // Header valid and the directory inside the image.
    bool valid() const { return valid_; }
    // Reads the next record. False at the end of the directory, when the
    // header is not valid, or at a malformed record (see damaged()).
    bool Next(DataFileRecord* record);
    // True once the walk has stopped at a malformed record rather than at
    // the end of the directory.
    bool damaged() const { return damaged_; }

private:
    const uint8_t* image_;
    uint32_t imageSize_;
    bool valid_ = false;
    bool damaged_ = false;
    uint64_t position_ = 0;
    uint64_t end_ = 0;  // end of the directory, start of the data area
};
