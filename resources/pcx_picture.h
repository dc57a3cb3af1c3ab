#pragma once
// ZSoft PCX pictures read without FreeImage, giving what FreeImage gives:
// 1 bit (black and white), 4 planes of 1 bit (the header's 16 colours),
// 8 bits (the 256 colours behind a 0x0C byte at the end, else grey) and 3
// planes of 8 bits, raw or run-length encoded.

#include <cstdint>
#include <memory>

#include "resources/picture.h"

struct MemoryFile;

// Whether the first bytes read as a PCX header: the 0x0A mark, version 0
// to 5, encoding 0 or 1, 1 or 8 bits per pixel and plane.
bool PcxSignature(const uint8_t* data, uint32_t size);

// The picture at 24 bits. Null for a file that is no PCX this reads, an
// empty window (right <= left or bottom <= top), a size PictureSizeAllowed
// refuses, or rows narrower than the window or more than the file can hold
// (PcxRowsFit); all from the header.
std::unique_ptr<Picture> DecodePcx(const MemoryFile& file, uint64_t maxPixels);
