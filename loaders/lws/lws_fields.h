#pragma once
// The fields of one scene file line, read in order: words, integers and
// floats as sscanf's %s, %i, %x and %f read them, but with a defined result
// for integers that do not fit 32 bits (sscanf leaves those undefined).
// The action items read their arguments, which are scene file text too,
// through the same reader.
//
// Integers: the digits are taken as a 64-bit number, held at the 64-bit
// ends when they go beyond (as strtoll and strtoull do), and the low 32 bits
// of that are the field. This is what glibc's sscanf stores in practice, so
// every file reads exactly as it did, and fields the engine takes as
// unsigned (frame numbers, item identifiers such as 30000000) keep every
// value up to 4294967295; clamping to the int range would change those.

#include <cstddef>
#include <cstdint>

class LineFields {
public:
    explicit LineFields(const char* text) : cursor(text) {}

    // Each call reads the next field after white space and is false when it
    // does not match. As with sscanf, the first field that does not match
    // ends the line: it and every later field leave their targets unchanged.
    bool Skip();                         // %*s
    bool Word(char* out, size_t size);   // %Ns with N = size - 1; the rest of a longer word stays
    bool Int(int32_t& out);              // %i: decimal, 0x hexadecimal, 0 octal, optional sign
    bool Hex(uint32_t& out);             // %x: hexadecimal, optional 0x and sign
    bool Float(float& out);              // %f

    // Fields stored so far (skipped words do not count), as sscanf returns.
    int stored() const { return count; }

private:
    bool Number(int base, bool isSigned, uint32_t& bits);

    const char* cursor;
    bool failed = false;
    int count = 0;
};

// The number after a line's first word ("%*s %i", "%*s %x"); false, leaving
// `out` unchanged, when there is none.
inline bool IntAfterWord(const char* line, int32_t& out) {
    LineFields fields(line);
    return fields.Skip() && fields.Int(out);
}
inline bool HexAfterWord(const char* line, uint32_t& out) {
    LineFields fields(line);
    return fields.Skip() && fields.Hex(out);
}
