#pragma once
// What the fuzz targets share: a quiet engine (no message boxes, a System
// at 30 frames per second), memory files of exactly their content (so a
// read past the end is a sanitizer report, not a read of padding), and the
// fixed file system the scene and action targets load against.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "system/system.h"
#include "vfs/file_system.h"
#include "vfs/memory_file.h"

namespace fuzz {

// The process-wide System the targets attach their scenes to. The first
// call also turns message boxes into no-ops.
System& TheSystem();

// A present memory file holding exactly `size` bytes (no zero padding).
void Fill(MemoryFile* file, const char* name, const uint8_t* data, size_t size);

// Appends a present memory file to a file system (as a mount would).
MemoryFile* AddFile(FileSystem* fileSystem, const std::string& name, const std::vector<uint8_t>& bytes);

// Forgets the names and scenes the loaders registered with the texture
// cache, so nothing accumulates from one input to the next.
void ResetTextureCache();

// A byte reader over the fuzz input for targets that take a few choices
// from its front; past the end every value reads as 0.
class InputReader {
public:
    InputReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint16_t U16() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
    const uint8_t* Rest() const { return data_ + pos_; }
    size_t RestSize() const { return size_ - pos_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace fuzz
