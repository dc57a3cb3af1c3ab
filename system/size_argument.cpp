/*
 * Splits the text at its first 'x' and parses both halves into locals, storing them only once both
 * have passed, so a bad half leaves the outputs alone.
 */
#include "system/size_argument.h"

namespace {

bool ParseSide(const std::string& text, int low, int high, int* value) {
    // Nine digits stay below 10^9, so the sum below cannot overflow even a 32-bit long.
    if (text.empty() || text.size() > 9) return false;
    long parsed = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        parsed = parsed * 10 + (c - '0');
    }
    if (parsed < low || parsed > high) return false;
    *value = static_cast<int>(parsed);
    return true;
}

}  // namespace

bool ParseSizeArgument(const std::string& text, int low, int high, int* width, int* height) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    int w = 0, h = 0;
    // A second 'x' lands in the right half and fails there as a non-digit.
    if (!ParseSide(text.substr(0, x), low, high, &w) || !ParseSide(text.substr(x + 1), low, high, &h)) return false;
    *width = w;
    *height = h;
    return true;
}
