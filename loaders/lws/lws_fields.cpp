/*
 * Splits one line of text into fields by moving a cursor forward over it. Skip, Word, Float and
 * Number advance the cursor only when they succeed, and Int and Hex work through Number. A field
 * that does not match sets a flag that makes later calls return false at once, so callers may
 * chain reads.
 */
#include "loaders/lws/lws_fields.h"

#include <cstdio>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

const char* SkipSpace(const char* p) {
    while (IsSpace(*p)) ++p;
    return p;
}

// The result can exceed the base in use: 'f' gives 15, which ends a decimal number in Number's
// loop.
int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool LineFields::Skip() {
    if (failed) return false;
    const char* p = SkipSpace(cursor);
    if (*p == '\0') return failed = true, false;
    while (*p != '\0' && !IsSpace(*p)) ++p;
    cursor = p;
    return true;
}

// A buffer under two bytes has no room for a character and returns false without ending the line.
// With size 4, "abcdef" stores "abc" and the next field starts at "def".
bool LineFields::Word(char* out, size_t size) {
    if (failed || size < 2) return false;
    const char* p = SkipSpace(cursor);
    if (*p == '\0') return failed = true, false;
    size_t length = 0;
    while (p[length] != '\0' && !IsSpace(p[length]) && length < size - 1) ++length;
    for (size_t i = 0; i < length; ++i) out[i] = p[i];
    out[length] = '\0';
    cursor = p + length;
    ++count;
    return true;
}

bool LineFields::Int(int32_t& out) {
    uint32_t bits = 0;
    if (!Number(0, true, bits)) return false;
    out = static_cast<int32_t>(bits);
    return true;
}

bool LineFields::Hex(uint32_t& out) { return Number(16, false, out); }

bool LineFields::Float(float& out) {
    if (failed) return false;
    float value = 0;
    int used = 0;
    // %n is not counted in the result, so 1 means the float matched.
    if (std::sscanf(cursor, "%f%n", &value, &used) != 1) return failed = true, false;
    out = value;
    cursor += used;
    ++count;
    return true;
}

bool LineFields::Number(int base, bool isSigned, uint32_t& bits) {
    if (failed) return false;
    const char* p = SkipSpace(cursor);
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    bool digits = false;
    if (*p == '0') {
        // As sscanf does, "0x" is taken as the prefix even when no
        // hexadecimal digit follows; the number is then the 0.
        digits = true;
        ++p;
        // In base 0, "0x1F" reads as 31 and "010" as 8, while "08" gives 0 and leaves the 8 for
        // the next field.
        if ((*p == 'x' || *p == 'X') && (base == 0 || base == 16)) {
            base = 16;
            ++p;
        } else if (base == 0) {
            base = 8;
        }
    } else if (base == 0) {
        base = 10;
    }
    uint64_t magnitude = 0;
    bool overflow = false;
    for (int digit = DigitValue(*p); digit >= 0 && digit < base; digit = DigitValue(*++p)) {
        digits = true;
        const auto d = static_cast<uint64_t>(digit);
        // Tested before multiplying, so the product cannot wrap; after an overflow the remaining
        // digits are still consumed.
        if (overflow || magnitude > (UINT64_MAX - d) / static_cast<uint64_t>(base))
            overflow = true;
        else
            magnitude = magnitude * static_cast<uint64_t>(base) + d;
    }
    if (!digits) return failed = true, false;

    uint64_t value;  // the 64-bit result in two's complement
    constexpr uint64_t kMaxPositive = uint64_t{INT64_MAX};
    if (!isSigned)
        value = overflow ? UINT64_MAX : (negative ? 0 - magnitude : magnitude);
    else if (!negative)
        value = overflow || magnitude > kMaxPositive ? kMaxPositive : magnitude;
    else
        value = overflow || magnitude > kMaxPositive + 1 ? kMaxPositive + 1 : 0 - magnitude;
    // Through Int, 4294967295 becomes -1; a number held at the positive end also gives -1, and one
    // held at the negative end gives 0.
    bits = static_cast<uint32_t>(value);
    cursor = p;
    ++count;
    return true;
}
