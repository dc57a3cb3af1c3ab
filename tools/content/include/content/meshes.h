#pragma once
// Triangle meshes for the demo's objects, built in code, and their writing
// as layers of LightWave object files.
//
// Winding: LightWave shows the side towards which (p1 - p0) x (p2 - p0)
// points (the plain algebraic cross product on the file's coordinates, x
// right, y up, z forward). Every builder here makes that side the outside,
// and `TriangleFacing` orders corners so that a given direction is the
// front.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace lwo {
class ObjectWriter;
}

namespace content {

struct V3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

V3 operator+(V3 a, V3 b);
V3 operator-(V3 a, V3 b);
V3 operator*(V3 a, float s);
V3 Cross(V3 a, V3 b);
float Dot(V3 a, V3 b);
float Length(V3 a);
V3 Normalize(V3 a);

struct Mesh {
    std::vector<V3> points;
    // Either empty or one (u, v) per point; v = 0 is the bottom of a picture.
    std::vector<std::array<float, 2>> uvs;
    std::vector<std::array<uint32_t, 3>> triangles;
    std::vector<uint16_t> tags;  // surface tag of each triangle

    bool hasUvs() const { return !uvs.empty(); }
    // A mesh holds either points with coordinates or points without.
    uint32_t AddPoint(V3 p);
    uint32_t AddPoint(V3 p, float u, float v);
    // Corners as given: the front is where (b - a) x (c - a) points.
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c, uint16_t tag);
    // Corners reordered if needed so that the front faces `outward`.
    void TriangleFacing(uint32_t a, uint32_t b, uint32_t c, V3 outward, uint16_t tag);
    // Unit normal of the side shown.
    V3 FaceNormal(size_t triangle) const;
    // Adds another mesh's points and triangles (both with or both without
    // coordinates).
    void Append(const Mesh& other);
    void Translate(V3 offset);
};

// A flat rectangle of cols x rows cells around `center`, spanning
// `halfRight` to the right and `halfUp` upwards as seen from its front; its
// front faces up x right. Coordinates run 0..1 left to right and bottom to
// top when `uv` is set.
Mesh Panel(V3 center, V3 halfRight, V3 halfUp, int cols, int rows, bool uv, uint16_t tag);
// A box centred on the origin, each side split into divisions x divisions
// cells; with `uv` every side shows the whole picture upright.
Mesh Box(V3 half, int divisions, bool uv, uint16_t tag);
// A globe around the origin: `segments` around y, `rings` from pole to pole.
// With `uv` the picture wraps once around (u) from the south pole (v = 0)
// to the north pole. `inward` shows the inside (a sky).
Mesh Sphere(float radius, int segments, int rings, bool uv, bool inward, uint16_t tag);
// A ring around the y axis in the plane y = 0.
Mesh Torus(float majorRadius, float minorRadius, int segments, int sides, uint16_t tag);
// A flat ring (a disc when inner is 0) around the origin facing `normal`;
// with `uv`, u runs from the inner to the outer edge and v once around.
Mesh Annulus(float inner, float outer, int segments, int rings, V3 normal, bool uv, uint16_t tag);
// A rough rock: a subdivided icosahedron with its points pushed in and out.
Mesh Rock(float radius, uint32_t seed, uint16_t tag);
// A six-sided double pyramid standing on y: tip at `top`, foot at -`bottom`.
Mesh Crystal(float radius, float top, float bottom, uint16_t tag);
// One character of the engine's bitmap font as a slab of voxels (only the
// outside faces), centred on the capital letters' middle; x right, y up,
// `depth` along z.
Mesh VoxelGlyph(char c, float voxel, float depth, uint16_t tag);

// Stars for the inside of a sky: `count` small triangles scattered over a
// sphere of `radius`, each facing the centre, their sizes between the two
// given and their tags taken in turn from `tags`.
Mesh StarField(int count, float radius, float minSize, float maxSize, uint32_t seed, const std::vector<uint16_t>& tags);

// LAYR, PNTS, the UV map (before the polygons, so faces take it), POLS and
// the surface tags of one layer.
void WriteLayer(lwo::ObjectWriter& writer, uint16_t layer, std::string_view name, const Mesh& mesh, V3 pivot = {});

}  // namespace content
