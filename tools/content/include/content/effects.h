#pragma once
// What the scenes' action items play and show besides objects: sound
// effects synthesised here and written as WAV files, and the numbered
// pictures of a burst with their transparency pictures.

#include <string>
#include <string_view>
#include <vector>

#include "content/raster.h"
#include "content/scene_kit.h"

namespace content {

constexpr unsigned kEffectRate = 22050;  // frames per second of the effects

// Mono, peak about 1, at kEffectRate.
std::vector<float> Whoosh();  // a comet rushing past: swept, swelling noise
std::vector<float> Hiss();    // a gate's pneumatic release: a thump and a hiss
std::vector<float> Boom();    // a burst: a falling low tone and a crackle

// The sound as a 16-bit WAV file under `name`.
NamedFile EffectSample(std::string name, const std::vector<float>& pcm);

// Picture `number` of a numbered sequence: the pattern's "###" replaced by
// the number in three digits ("blitz###.png", 7 -> "blitz007.png").
// Throws std::invalid_argument when the pattern holds no "###".
std::string SequenceName(std::string_view pattern, int number);

// Frame `frame` (from 0) of a burst of `frames` pictures, `side` pixels
// square: a white-hot core, rays and an expanding ring. The mask is its
// opacity as brightness, black at the borders.
Raster BurstColor(int frame, int frames, int side);
Raster BurstMask(int frame, int frames, int side);
// Every colour picture, then every mask, as PNG files named by the patterns.
std::vector<NamedFile> BurstPictures(std::string_view colorPattern, std::string_view maskPattern, int frames,
                                     int side);

}  // namespace content
