#pragma once
// The object as both readers leave it (LWO2 as read, LWOB converted): what
// the writer turns into the engine's LWO2.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chunk_reading.h"
#include "projection.h"
#include "triangulate.h"

namespace lwprep {

struct PolygonIn {
    uint32_t first = 0;  // into LayerIn::corners
    uint32_t count = 0;
    bool keep = false;   // a face or a subdivision cage of three or more corners
};

struct VMapIn {
    std::string name;
    std::vector<uint32_t> vertex;
    std::vector<UV2> value;
};

struct VMadIn {
    std::string name;
    std::vector<uint32_t> vertex;
    std::vector<uint32_t> polygon;
    std::vector<UV2> value;
};

struct PTagIn {
    uint32_t type = 0;
    std::vector<uint32_t> polygon;
    std::vector<uint16_t> tag;
};

struct LayerIn {
    uint16_t number = 0;
    uint16_t flags = 0;
    Point3 pivot;
    std::string name;
    std::optional<uint16_t> parent;
    bool hasPoints = false;
    std::vector<Point3> points;
    std::vector<uint32_t> corners;
    std::vector<PolygonIn> polygons;
    uint32_t polygonBase = 0;  // first polygon of the latest POLS; tags and VMADs count from it
    std::vector<VMapIn> uvMaps;
    std::vector<VMadIn> uvFaceMaps;
    std::vector<PTagIn> tags;
};

struct SurfaceIn {
    std::string name;
    std::string source;
    std::vector<SubChunk> subs;
};

struct ObjectIn {
    std::vector<std::string> tags;
    std::vector<LayerIn> layers;
    std::vector<std::vector<uint8_t>> clips;      // CLIP bodies
    std::vector<std::vector<uint8_t>> envelopes;  // ENVL bodies
    std::vector<SurfaceIn> surfaces;
};

}  // namespace lwprep
