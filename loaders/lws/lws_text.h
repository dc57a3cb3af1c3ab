#pragma once
// Small text helpers of the scene file reader. Every copy is bounded by the
// destination's size and always terminated.

#include <cstddef>
#include <cstring>

namespace lws_text {

// Copies at most size - 1 characters of `source` and terminates.
inline void CopyBounded(char* destination, size_t size, const char* source) {
    if (size == 0) return;
    size_t length = std::strlen(source);
    if (length >= size) length = size - 1;
    std::memcpy(destination, source, length);
    destination[length] = '\0';
}

// The text after the last of `separators` in `line`, looking from the line's
// end down to index `from`; `fallback` when none is found there. Used to
// strip directories, drives and leading words from file names.
inline void TextAfterLast(const char* line, const char* separators, size_t from, const char* fallback,
                          char* out, size_t outSize) {
    const size_t length = std::strlen(line);
    for (size_t i = length; i > from; --i) {
        if (std::strchr(separators, line[i - 1]) != nullptr) {
            CopyBounded(out, outSize, line + i);
            return;
        }
    }
    CopyBounded(out, outSize, fallback);
}

}  // namespace lws_text
