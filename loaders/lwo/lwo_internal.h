#pragma once
// Pieces shared by the object loader's readers; not part of its interface.

#include <cstdlib>
#include <cstring>
#include <new>

#include "loaders/lwo/lwo_loader.h"

// A heap copy (malloc) of a NUL-terminated text, for the loader's own lists.
inline char* LwoCopyText(const char* text) {
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (!copy) throw std::bad_alloc();
    std::memcpy(copy, text, length + 1);
    return copy;
}

// Walks from the cursor while fewer than `bodySize` bytes of the enclosing
// body are consumed (`consumed` of them already are). For each sub-chunk
// `handle(id, size)` reads what it needs and returns the length the walk
// takes the sub-chunk's data to have (normally `size`); reading continues
// that many bytes after the sub-chunk's header whatever the handler read.
// With `skipShortTail`, a rest of fewer than 6 bytes ends the walk. A
// sub-chunk reaching past the content marks the load as failed.
template <typename Handler>
void LwoLoader::WalkSubChunks(uint32_t bodySize, uint32_t consumed, bool skipShortTail, Handler&& handle) {
    uint64_t done = consumed;
    while (done < bodySize && !outOfContent) {
        if (skipShortTail && bodySize - done < 6) break;
        const uint8_t* start = cursor;
        uint32_t id = 0;
        uint16_t size = 0;
        ReadID4(&id);
        ReadU2(&size);
        if (outOfContent) break;
        const uint32_t length = handle(id, static_cast<uint32_t>(size));
        done += 6ull + length;
        Seek(start, 6ull + length);
    }
}
