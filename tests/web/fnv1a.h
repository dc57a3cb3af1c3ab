#pragma once
// The probes' checksum: 64-bit FNV-1a, the same on every platform.

#include <cstddef>
#include <cstdint>

struct Fnv1a {
    uint64_t hash = 0xcbf29ce484222325ull;
    void Add(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            hash ^= bytes[i];
            hash *= 0x100000001b3ull;
        }
    }
};
