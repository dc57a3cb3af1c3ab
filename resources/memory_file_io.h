#pragma once
// Lets the picture decoder read a memory file as if it were a file.

#include <FreeImage.h>

#include <cstdint>

struct MemoryFile;

// The decoder's handle: the file and a read position, which may wander
// outside the content (reads there copy nothing).
struct MemoryFileReader {
    const MemoryFile* file;
    int64_t position;
};

namespace MemoryFileIO {
unsigned DLL_CALLCONV Read(void* buffer, unsigned itemSize, unsigned itemCount, fi_handle handle);
unsigned DLL_CALLCONV Write(void* buffer, unsigned itemSize, unsigned itemCount, fi_handle handle);
int DLL_CALLCONV Seek(fi_handle handle, long offset, int origin);
long DLL_CALLCONV Tell(fi_handle handle);

// The four procedures as the decoder wants them.
FreeImageIO Procedures();
}  // namespace MemoryFileIO
