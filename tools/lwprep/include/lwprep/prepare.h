#pragma once
// lwprep: turns what modellers write (LWO2 with n-gons, subdivision cages,
// any vertex maps and cylindrical, spherical or cubic texture projections,
// and LightWave 5 LWOB files) into an LWO2 object that the engine's own
// object reader accepts: triangles, UV maps and planar or UV texture layers.
// Points keep their order and count; surfaces, clips, envelopes and layers
// are carried over.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lwprep {

// What a conversion changed, for `lwprep --report` and tpf.
struct Report {
    uint32_t layers = 0;
    uint32_t points = 0;
    uint32_t polygonsTriangulated = 0;  // polygons of more than three corners
    uint32_t trianglesWritten = 0;
    uint32_t polygonsDropped = 0;       // fewer than three corners, curves, bones, metaballs
    uint32_t projectionsBaked = 0;
    uint32_t mapsDropped = 0;
    std::vector<std::string> lines;     // one human-readable line per change
};

// Converts one object file held in memory. True with the new file in `out`
// (checked with the engine's reader before it is returned); false with a
// one-line reason in `error` for a file that cannot be read or converted.
bool Prepare(const uint8_t* data, size_t size, std::vector<uint8_t>* out, Report* report, std::string* error);

inline bool Prepare(const std::vector<uint8_t>& in, std::vector<uint8_t>* out, Report* report, std::string* error) {
    return Prepare(in.data(), in.size(), out, report, error);
}

}  // namespace lwprep
