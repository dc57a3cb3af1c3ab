#pragma once
// Surface image blocks: what a block projects and from which map, and the
// blocks whose cylindrical, spherical or cubic projection is baked into a UV
// map of its own (the engine's reader draws UV maps and planar layers only).

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "lwprep/prepare.h"
#include "object_model.h"
#include "projection.h"

namespace lwprep {

struct BlockInfo {
    size_t subIndex = 0;  // of the BLOK in the surface
    bool imageMap = false;
    TextureMapping mapping;
    std::string uvMap;  // VMAP of the block
    bool animated = false;
};

BlockInfo ReadBlock(const std::vector<uint8_t>& body);

// The block with its projection turned into "UV from map `map`".
std::vector<uint8_t> BakedBlock(const std::vector<uint8_t>& body, const std::string& map);

struct Bake {
    TextureMapping mapping;
    std::string map;
};

// Which blocks get baked, and which map each surface's first image layer
// (the one the engine draws) takes its coordinates from.
struct SurfaceBakes {
    std::map<std::string, std::vector<Bake>> bakes;  // by surface name
    std::map<std::string, std::string> sourceMap;    // surface -> map name
    std::map<std::string, size_t> sourceBake;        // surface -> index into bakes[surface]
};

// Rewrites the surfaces' baked blocks to read their new maps, named after
// the surface and the projection and kept apart from the file's own maps.
SurfaceBakes BakeSurfaceBlocks(ObjectIn& object, Report& report);

}  // namespace lwprep
