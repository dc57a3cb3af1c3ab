#pragma once
// Whether a PCX file's rows hold its picture and fit in the file.

#include <cstdint>

struct MemoryFile;

// A PCX row is bytesPerLine bytes for each plane, stored as they are or
// run-length encoded (two bytes give at most 63). FreeImage reads the rows
// byte by byte and carries on past the end of the file, so a header of a
// few bytes that claims long rows costs seconds of reading nothing. False
// when the file cannot hold `height` such rows even at the densest
// encoding, or cannot hold the 128-byte header. False as well when a row's
// bytes for one plane hold fewer than `width` pixels: FreeImage copies
// `width` pixels out of its row buffer, past its end for such a file.
bool PcxRowsFit(const MemoryFile& file, uint32_t width, uint32_t height);
