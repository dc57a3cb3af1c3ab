#pragma once
// One file of the mounted content, held whole in memory. The file system
// owns it; everyone else borrows it through FileSystem::Open and reads the
// bytes in place.

#include <cstdint>
#include <string>

#include "vfs/byte_block.h"

struct MemoryFile {
    std::string name;  // the name under which the file was added
    // The content. From a data file the block is size + 600 bytes and the
    // bytes behind the content are zero, so text readers may run past the
    // end without checks; from a directory it is exactly size bytes. Empty
    // when the file is not present.
    ByteBlock bytes;
    uint32_t size = 0;     // content length in bytes
    bool present = false;  // false: not found or failed its check
};
