#pragma once
// Whether a PCX file is long enough for the rows its header claims.

#include <cstdint>

struct MemoryFile;

// A PCX row is bytesPerLine bytes for each plane, stored as they are or
// run-length encoded (two bytes give at most 63). FreeImage reads the rows
// byte by byte and carries on past the end of the file, so a header of a
// few bytes that claims long rows costs seconds of reading nothing. False
// when the file cannot hold `height` such rows even at the densest
// encoding, or cannot hold the 128-byte header.
bool PcxRowsFit(const MemoryFile& file, uint32_t height);
