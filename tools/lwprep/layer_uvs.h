#pragma once
// The UV maps of one layer as they are written: the file's point and
// per-polygon maps carried to the triangles, the baked projections, and the
// per-polygon values that make every triangle show its texture's own map in
// the engine's reader.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "image_blocks.h"
#include "lwo_writer/lwo_writer.h"
#include "object_model.h"
#include "projection.h"

namespace lwprep {

// A layer's polygons as triangles, each remembering its polygon.
struct LayerTriangles {
    std::vector<std::array<uint32_t, 3>> triangles;
    std::vector<uint32_t> origin;         // polygon of each triangle
    std::vector<uint32_t> firstTriangle;  // per polygon, and one past the last
    uint32_t split = 0;                   // polygons of more than three corners
};

struct UvKey {
    uint32_t vertex;
    uint32_t face;
    bool operator==(const UvKey& o) const { return vertex == o.vertex && face == o.face; }
};
struct UvKeyHash {
    size_t operator()(const UvKey& k) const { return (static_cast<size_t>(k.vertex) << 32) ^ k.face; }
};

inline bool SameUv(UV2 a, UV2 b) { return a.u == b.u && a.v == b.v; }

// A VMAP to write.
struct MapOut {
    std::string name;
    std::vector<UV2> value;    // per point
    std::vector<uint8_t> has;  // per point
};

// A VMAD to write.
struct FaceMapOut {
    std::string name;
    std::vector<lwo::FaceUV> entries;
};

struct LayerUvs {
    explicit LayerUvs(size_t pointCount) : points(pointCount) {}

    // The map of that name, added empty the first time.
    MapOut& MapFor(const std::string& name);
    FaceMapOut& FaceMapFor(const std::string& name);

    size_t points;
    std::vector<MapOut> maps;  // the file's, then the baked ones
    std::map<std::string, size_t> mapIndex;
    std::vector<FaceMapOut> faceMaps;
    std::map<std::string, size_t> faceMapIndex;
    // The file's per-polygon values by map, for (point, polygon).
    std::map<std::string, std::unordered_map<UvKey, UV2, UvKeyHash>> polygonValues;

    // What each triangle's corners must show (empty when nothing needs it).
    std::vector<std::array<UV2, 3>> wanted;
    std::vector<int32_t> wantedMap;   // index into faceMaps
    std::vector<uint8_t> wantedMask;  // corners with a value
};

// Works out every UV map of the layer and the per-polygon values that go
// with the triangles. `surfaceTag`: each triangle's tag, or -1.
void BuildLayerUvs(const ObjectIn& object, const LayerIn& layer, const LayerTriangles& tris,
                   const std::vector<int32_t>& surfaceTag, const SurfaceBakes& bakes, Report& report,
                   LayerUvs* uvs);

}  // namespace lwprep
