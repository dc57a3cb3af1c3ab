/*
 * Lets FreeImage read a file held in memory as if it were a stream. The handle passed to each
 * callback is a MemoryFileReader, whose position is shared by Read, Seek and Tell.
 */
#include "resources/memory_file_io.h"

#include <cstring>

#include "vfs/memory_file.h"

namespace MemoryFileIO {

unsigned DLL_CALLCONV Read(void* buffer, unsigned itemSize, unsigned itemCount, fi_handle handle) {
    auto* reader = static_cast<MemoryFileReader*>(handle);
    const int64_t wanted = static_cast<int64_t>(itemSize) * itemCount;
    const int64_t size = reader->file->size;
    int64_t copied = 0;
    if (reader->position >= 0 && reader->position < size) {
        copied = wanted < size - reader->position ? wanted : size - reader->position;
        std::memcpy(buffer, reader->file->bytes.data() + reader->position, static_cast<size_t>(copied));
    }
    reader->position += wanted;
    // Only whole items count: with 10 bytes left and items of 4, 10 bytes are copied and 2 is
    // returned.
    return itemSize ? static_cast<unsigned>(copied / itemSize) : 0;
}

// Reports no items written, as the file is read only.
unsigned DLL_CALLCONV Write(void*, unsigned, unsigned, fi_handle) { return 0; }

// Any position is accepted, even outside the file; Read checks the range before it copies.
int DLL_CALLCONV Seek(fi_handle handle, long offset, int origin) {
    auto* reader = static_cast<MemoryFileReader*>(handle);
    if (origin == SEEK_SET)
        reader->position = offset;
    else if (origin == SEEK_CUR)
        reader->position += offset;
    else
        reader->position = static_cast<int64_t>(reader->file->size) + offset;
    return 0;
}

long DLL_CALLCONV Tell(fi_handle handle) { return static_cast<long>(static_cast<MemoryFileReader*>(handle)->position); }

FreeImageIO Procedures() {
    FreeImageIO io;
    io.read_proc = Read;
    io.write_proc = Write;
    io.seek_proc = Seek;
    io.tell_proc = Tell;
    return io;
}

}  // namespace MemoryFileIO
