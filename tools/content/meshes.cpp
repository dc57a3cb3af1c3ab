/*
 * Builds triangle meshes from formulas and hands them to an object writer, one layer per mesh. For
 * corners a, b, c the cross product of b - a and c - a points out of the front. Panel winds its
 * triangles directly, and Box and VoxelGlyph join panels; the other shapes work out an outward
 * direction and let TriangleFacing pick the order. Points and texture coordinates run in parallel,
 * as do triangles and tags, so AddPoint and Append refuse to mix points with and without
 * coordinates.
 */
#include "content/meshes.h"

#include <cmath>
#include <map>
#include <stdexcept>
#include <utility>

#include "content/raster.h"
#include "lwo_writer/lwo_writer.h"
#include "system/bitmap_font.h"

namespace content {

namespace {
constexpr float kPi = 3.14159265358979f;
}

V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(V3 a) { return std::sqrt(Dot(a, a)); }
// The zero vector comes back as zero instead of being divided by its length, so FaceNormal gives
// zero for a triangle without area.
V3 Normalize(V3 a) {
    const float length = Length(a);
    return length > 0.0f ? a * (1.0f / length) : V3{};
}

// Returns the new point's index, which triangles refer to. It refuses once coordinates exist, as
// uvs entry i must belong to point i.
uint32_t Mesh::AddPoint(V3 p) {
    if (hasUvs()) throw std::logic_error("a mesh with texture coordinates needs them for every point");
    points.push_back(p);
    return static_cast<uint32_t>(points.size() - 1);
}

uint32_t Mesh::AddPoint(V3 p, float u, float v) {
    if (!points.empty() && !hasUvs()) throw std::logic_error("a mesh without texture coordinates takes none");
    points.push_back(p);
    uvs.push_back({u, v});
    return static_cast<uint32_t>(points.size() - 1);
}

void Mesh::AddTriangle(uint32_t a, uint32_t b, uint32_t c, uint16_t tag) {
    triangles.push_back({a, b, c});
    tags.push_back(tag);
}

// Only the sign of the dot product counts, so outward may be rough and of any length. Corners
// (0,0,0), (1,0,0), (0,1,0) have the normal (0,0,1); an outward of (0,0,-1) gives -1, and b and c
// change places. The points must already be in the mesh.
void Mesh::TriangleFacing(uint32_t a, uint32_t b, uint32_t c, V3 outward, uint16_t tag) {
    const V3 n = Cross(points[b] - points[a], points[c] - points[a]);
    if (Dot(n, outward) < 0.0f) std::swap(b, c);
    AddTriangle(a, b, c, tag);
}

V3 Mesh::FaceNormal(size_t triangle) const {
    const auto& t = triangles[triangle];
    return Normalize(Cross(points[t[1]] - points[t[0]], points[t[2]] - points[t[0]]));
}

void Mesh::Append(const Mesh& other) {
    // An empty mesh joins with either kind, which lets Box and VoxelGlyph start from nothing.
    if (!points.empty() && !other.points.empty() && hasUvs() != other.hasUvs())
        throw std::logic_error("cannot join meshes with and without texture coordinates");
    // Taken before the points go in: the other mesh's indices move up by the old count, so with 4
    // points here its triangle 0, 2, 3 becomes 4, 6, 7.
    const uint32_t base = static_cast<uint32_t>(points.size());
    points.insert(points.end(), other.points.begin(), other.points.end());
    uvs.insert(uvs.end(), other.uvs.begin(), other.uvs.end());
    for (const auto& t : other.triangles) triangles.push_back({t[0] + base, t[1] + base, t[2] + base});
    tags.insert(tags.end(), other.tags.begin(), other.tags.end());
}

void Mesh::Translate(V3 offset) {
    for (V3& p : points) p = p + offset;
}

// A flat grid of (cols + 1) * (rows + 1) points, bottom row first. Its front points along halfUp
// cross halfRight, so negating one of the two turns the panel round.
Mesh Panel(V3 center, V3 halfRight, V3 halfUp, int cols, int rows, bool uv, uint16_t tag) {
    Mesh mesh;
    cols = std::max(cols, 1);
    rows = std::max(rows, 1);
    auto index = [cols](int i, int j) { return static_cast<uint32_t>(j * (cols + 1) + i); };
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= cols; ++i) {
            // s and t run from 0 to 1 and serve as u and v; 2s - 1 stretches s to -1..1, so two
            // columns put points at -1, 0 and 1 times halfRight.
            const float s = static_cast<float>(i) / static_cast<float>(cols);
            const float t = static_cast<float>(j) / static_cast<float>(rows);
            const V3 p = center + halfRight * (2.0f * s - 1.0f) + halfUp * (2.0f * t - 1.0f);
            if (uv)
                mesh.AddPoint(p, s, t);
            else
                mesh.AddPoint(p);
        }
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            const uint32_t bl = index(i, j), br = index(i + 1, j), tr = index(i + 1, j + 1), tl = index(i, j + 1);
            // Seen from the front: bottom-left, top-left, top-right is the
            // winding whose cross product points out of the front.
            mesh.AddTriangle(bl, tl, tr, tag);
            mesh.AddTriangle(bl, tr, br, tag);
        }
    return mesh;
}

// Six separate panels that share no points along the edges, so with coordinates each side shows
// the whole 0..1 range. One division gives 24 points and 12 triangles.
Mesh Box(V3 half, int divisions, bool uv, uint16_t tag) {
    struct Side {
        V3 normal, up;
    };
    const Side sides[6] = {
        {{0, 0, -1}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 1, 0}},  {{0, 1, 0}, {0, 0, 1}}, {{0, -1, 0}, {0, 0, -1}},
    };
    auto scaled = [half](V3 v) { return V3{v.x * half.x, v.y * half.y, v.z * half.z}; };
    Mesh mesh;
    for (const Side& side : sides) {
        // Normal cross up makes Panel's front come out along the normal: for normal (0,0,-1) and
        // up (0,1,0), right is (1,0,0).
        const V3 right = Cross(side.normal, side.up);
        mesh.Append(Panel(scaled(side.normal), scaled(right), scaled(side.up), divisions, divisions, uv, tag));
    }
    return mesh;
}

// Rings run from phi 0 at +y to pi at -y, with a cap closing each end. Without coordinates, 8
// segments and 4 rings make 3 * 8 + 2 = 26 points and 48 triangles.
Mesh Sphere(float radius, int segments, int rings, bool uv, bool inward, uint16_t tag) {
    Mesh mesh;
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    auto at = [radius](float theta, float phi) {
        return V3{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)} * radius;
    };
    const float sign = inward ? -1.0f : 1.0f;
    // Ring r (1..rings-1) holds segments points, or segments + 1 with a
    // repeated seam when coordinates are wanted.
    const int perRing = uv ? segments + 1 : segments;
    // The first and last entry stay unused, because the poles get points of their own.
    std::vector<uint32_t> ringStart(static_cast<size_t>(rings + 1));
    for (int r = 1; r < rings; ++r) {
        ringStart[static_cast<size_t>(r)] = static_cast<uint32_t>(mesh.points.size());
        const float phi = kPi * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s < perRing; ++s) {
            const float theta = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            if (uv)
                mesh.AddPoint(at(theta, phi), static_cast<float>(s) / static_cast<float>(segments),
                              1.0f - static_cast<float>(r) / static_cast<float>(rings));
            else
                mesh.AddPoint(at(theta, phi));
        }
    }
    // Without coordinates the step past the last segment wraps to point 0; with them it reaches
    // the seam point, where u is 1 instead of 0.
    auto ringPoint = [&](int r, int s) {
        return ringStart[static_cast<size_t>(r)] + static_cast<uint32_t>(uv ? s : s % segments);
    };
    // Poles: one point per segment with coordinates (so the picture does
    // not pinch to one texel), a single point without.
    for (int pole = 0; pole < 2; ++pole) {
        const bool north = pole == 0;
        const int r = north ? 1 : rings - 1;
        const V3 tip{0.0f, north ? radius : -radius, 0.0f};
        uint32_t single = 0;
        if (!uv) single = mesh.AddPoint(tip);
        for (int s = 0; s < segments; ++s) {
            const uint32_t a = ringPoint(r, s), b = ringPoint(r, s + 1);
            const uint32_t p = uv ? mesh.AddPoint(tip, (static_cast<float>(s) + 0.5f) / static_cast<float>(segments),
                                                  north ? 1.0f : 0.0f)
                                  : single;
            // A cap's normals lean towards its tip, so the tip is direction enough; sign turns it
            // round for a sphere seen from inside.
            mesh.TriangleFacing(p, a, b, tip * sign, tag);
        }
    }
    for (int r = 1; r < rings - 1; ++r)
        for (int s = 0; s < segments; ++s) {
            const uint32_t a = ringPoint(r, s), b = ringPoint(r, s + 1);
            const uint32_t c = ringPoint(r + 1, s + 1), d = ringPoint(r + 1, s);
            const V3 out = (mesh.points[a] + mesh.points[c]) * (0.5f * sign);
            mesh.TriangleFacing(a, b, c, out, tag);
            mesh.TriangleFacing(a, c, d, out, tag);
        }
    return mesh;
}

// The ring lies in the xz plane around the y axis. Points are shared across both seams, which
// gives segments * sides points and twice as many triangles.
Mesh Torus(float majorRadius, float minorRadius, int segments, int sides, uint16_t tag) {
    Mesh mesh;
    segments = std::max(segments, 3);
    sides = std::max(sides, 3);
    for (int s = 0; s < segments; ++s) {
        const float alpha = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
        for (int k = 0; k < sides; ++k) {
            const float beta = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(sides);
            const float ring = majorRadius + minorRadius * std::cos(beta);
            mesh.AddPoint({ring * std::cos(alpha), minorRadius * std::sin(beta), ring * std::sin(alpha)});
        }
    }
    auto index = [&](int s, int k) { return static_cast<uint32_t>((s % segments) * sides + (k % sides)); };
    for (int s = 0; s < segments; ++s)
        for (int k = 0; k < sides; ++k) {
            const uint32_t a = index(s, k), b = index(s + 1, k), c = index(s + 1, k + 1), d = index(s, k + 1);
            const float alpha = 2.0f * kPi * (static_cast<float>(s) + 0.5f) / static_cast<float>(segments);
            // Outward is measured from the tube's own centre line, halfway along the segment.
            // Measured from the origin it would be wrong on the inner half, where the surface
            // faces the hole.
            const V3 core{majorRadius * std::cos(alpha), 0.0f, majorRadius * std::sin(alpha)};
            const V3 out = (mesh.points[a] + mesh.points[c]) * 0.5f - core;
            mesh.TriangleFacing(a, b, c, out, tag);
            mesh.TriangleFacing(a, c, d, out, tag);
        }
    return mesh;
}

// A flat ring around the origin, facing along normal; an inner radius of 0 closes it into a disc.
// Coordinates put u across the ring, from inside to outside, and v around it.
Mesh Annulus(float inner, float outer, int segments, int rings, V3 normal, bool uv, uint16_t tag) {
    Mesh mesh;
    segments = std::max(segments, 3);
    rings = std::max(rings, 1);
    normal = Normalize(normal);
    // Two directions in the ring's plane.
    const V3 helper = std::fabs(normal.y) < 0.9f ? V3{0, 1, 0} : V3{0, 0, 1};
    // The helper is kept away from the normal's direction, because the cross product of nearly
    // parallel vectors would leave no usable e1.
    const V3 e1 = Normalize(Cross(helper, normal));
    const V3 e2 = Cross(normal, e1);
    const bool disc = inner <= 0.0f;
    // Ring r holds segments points, or segments + 1 with a repeated seam
    // when coordinates are wanted. A disc's centre is one point per cell
    // with coordinates, a single point without.
    const int perRing = uv ? segments + 1 : segments;
    std::vector<uint32_t> ringStart(static_cast<size_t>(rings + 1));
    // A disc skips ring 0, whose points would all fall on the centre.
    for (int r = disc ? 1 : 0; r <= rings; ++r) {
        ringStart[static_cast<size_t>(r)] = static_cast<uint32_t>(mesh.points.size());
        const float t = static_cast<float>(r) / static_cast<float>(rings);
        const float radius = inner + (outer - inner) * t;
        for (int s = 0; s < perRing; ++s) {
            const float angle = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const V3 p = (e1 * std::cos(angle) + e2 * std::sin(angle)) * radius;
            if (uv)
                mesh.AddPoint(p, t, static_cast<float>(s) / static_cast<float>(segments));
            else
                mesh.AddPoint(p);
        }
    }
    auto index = [&](int r, int s) {
        return ringStart[static_cast<size_t>(r)] + static_cast<uint32_t>(uv ? s : s % segments);
    };
    if (disc) {
        uint32_t single = 0;
        if (!uv) single = mesh.AddPoint({});
        for (int s = 0; s < segments; ++s) {
            const uint32_t centre =
                uv ? mesh.AddPoint({}, 0.0f, (static_cast<float>(s) + 0.5f) / static_cast<float>(segments)) : single;
            mesh.TriangleFacing(centre, index(1, s), index(1, s + 1), normal, tag);
        }
    }
    for (int r = disc ? 1 : 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const uint32_t a = index(r, s), b = index(r, s + 1), c = index(r + 1, s + 1), d = index(r + 1, s);
            mesh.TriangleFacing(a, b, c, normal, tag);
            mesh.TriangleFacing(a, c, d, normal, tag);
        }
    return mesh;
}

// Splits each face of an icosahedron into four, then moves the points in or out: 12 corners and 30
// edge midpoints make 42 points, 20 faces make 80 triangles.
Mesh Rock(float radius, uint32_t seed, uint16_t tag) {
    const float g = (1.0f + std::sqrt(5.0f)) * 0.5f;
    std::vector<V3> points = {{-1, g, 0}, {1, g, 0}, {-1, -g, 0}, {1, -g, 0}, {0, -1, g}, {0, 1, g},
                              {0, -1, -g}, {0, 1, -g}, {g, 0, -1}, {g, 0, 1}, {-g, 0, -1}, {-g, 0, 1}};
    std::vector<std::array<uint32_t, 3>> faces = {
        {0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
        {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
        {3, 8, 9},  {4, 9, 5},  {2, 4, 11},  {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    for (V3& p : points) p = Normalize(p);
    // One subdivision: a midpoint per edge, shared by both faces.
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> midpoints;
    auto midpoint = [&](uint32_t a, uint32_t b) {
        // Sorted, so that an edge finds the same entry from whichever end a face walks it.
        const auto key = std::minmax(a, b);
        auto found = midpoints.find(key);
        if (found != midpoints.end()) return found->second;
        points.push_back(Normalize((points[a] + points[b]) * 0.5f));
        const uint32_t index = static_cast<uint32_t>(points.size() - 1);
        midpoints.emplace(key, index);
        return index;
    };
    std::vector<std::array<uint32_t, 3>> finer;
    for (const auto& f : faces) {
        const uint32_t ab = midpoint(f[0], f[1]), bc = midpoint(f[1], f[2]), ca = midpoint(f[2], f[0]);
        finer.push_back({f[0], ab, ca});
        finer.push_back({f[1], bc, ab});
        finer.push_back({f[2], ca, bc});
        finer.push_back({ab, bc, ca});
    }
    Random random(seed);
    Mesh mesh;
    // One factor per shared point, so neighbouring faces move together and no gap opens. With
    // radius 10 the points end up 7.2 to 11.5 from the centre.
    for (const V3& p : points) mesh.AddPoint(p * (radius * random.Uniform(0.72f, 1.15f)));
    for (const auto& f : finer) {
        // The sum of the corners points away from the centre, which makes the winding in the face
        // table irrelevant.
        const V3 out = mesh.points[f[0]] + mesh.points[f[1]] + mesh.points[f[2]];
        mesh.TriangleFacing(f[0], f[1], f[2], out, tag);
    }
    return mesh;
}

// A six-sided double pyramid around the y axis; top and bottom are both positive distances from
// the middle ring.
Mesh Crystal(float radius, float top, float bottom, uint16_t tag) {
    Mesh mesh;
    const uint32_t tip = mesh.AddPoint({0, top, 0});
    const uint32_t foot = mesh.AddPoint({0, -bottom, 0});
    uint32_t ring[6];
    for (int i = 0; i < 6; ++i) {
        const float angle = 2.0f * kPi * static_cast<float>(i) / 6.0f;
        ring[i] = mesh.AddPoint({radius * std::cos(angle), 0, radius * std::sin(angle)});
    }
    for (int i = 0; i < 6; ++i) {
        const uint32_t a = ring[i], b = ring[(i + 1) % 6];
        const V3 side = (mesh.points[a] + mesh.points[b]) * 0.5f;
        // The middle of the ring edge, lifted towards the tip, points out of the upper face; the
        // line below leans the other way for the lower one.
        mesh.TriangleFacing(tip, a, b, side + V3{0, top * 0.3f, 0}, tag);
        mesh.TriangleFacing(foot, a, b, side - V3{0, bottom * 0.3f, 0}, tag);
    }
    return mesh;
}

// Builds the letter box by box from the font's pixels, leaving out sides between two inked pixels:
// two neighbours make 10 sides instead of 12. A glyph without ink gives an empty mesh.
Mesh VoxelGlyph(char c, float voxel, float depth, uint16_t tag) {
    Mesh mesh;
    auto ink = [c](int gx, int gy) { return bitmap_font::GlyphPixel(c, gx, gy); };
    const float h = voxel * 0.5f;
    const float d = depth * 0.5f;
    for (int gy = 0; gy < bitmap_font::kGlyphHeight; ++gy)
        for (int gx = 0; gx < bitmap_font::kGlyphWidth; ++gx) {
            if (!ink(gx, gy)) continue;
            // Column 2 and row 5 are the middle of a capital letter.
            const V3 center{static_cast<float>(gx - 2) * voxel, static_cast<float>(5 - gy) * voxel, 0.0f};
            struct Side {
                V3 normal, up;
                bool open;
                V3 half;
            };
            // Front and back stay open, as the glyph is one voxel deep. Rows count downwards while
            // y points up, so the top side asks row gy - 1. At the border this looks one cell
            // outside the grid, so GlyphPixel must answer there as well.
            const Side sides[6] = {
                {{0, 0, -1}, {0, 1, 0}, true, {h, h, d}},
                {{0, 0, 1}, {0, 1, 0}, true, {h, h, d}},
                {{-1, 0, 0}, {0, 1, 0}, !ink(gx - 1, gy), {h, h, d}},
                {{1, 0, 0}, {0, 1, 0}, !ink(gx + 1, gy), {h, h, d}},
                {{0, 1, 0}, {0, 0, 1}, !ink(gx, gy - 1), {h, h, d}},
                {{0, -1, 0}, {0, 0, -1}, !ink(gx, gy + 1), {h, h, d}},
            };
            for (const Side& side : sides) {
                if (!side.open) continue;
                auto scaled = [&](V3 v) { return V3{v.x * side.half.x, v.y * side.half.y, v.z * side.half.z}; };
                const V3 right = Cross(side.normal, side.up);
                mesh.Append(Panel(center + scaled(side.normal), scaled(right), scaled(side.up), 1, 1, false, tag));
            }
        }
    return mesh;
}

// Each star is one triangle facing the origin. Height, angle and size are drawn in a fixed order
// per star; changing it changes the sky a seed gives.
Mesh StarField(int count, float radius, float minSize, float maxSize, uint32_t seed, const std::vector<uint16_t>& tags) {
    Mesh mesh;
    // Also keeps the modulo below from dividing by zero.
    if (tags.empty()) return mesh;
    Random random(seed);
    for (int i = 0; i < count; ++i) {
        // Uniform over the sphere: height and angle both uniform.
        const float y = random.Uniform(-1.0f, 1.0f);
        const float angle = random.Uniform(0.0f, 2.0f * kPi);
        const float ring = std::sqrt(std::max(0.0f, 1.0f - y * y));
        const V3 direction{ring * std::cos(angle), y, ring * std::sin(angle)};
        const V3 centre = direction * radius;
        const V3 helper = std::fabs(direction.y) < 0.9f ? V3{0, 1, 0} : V3{1, 0, 0};
        const V3 e1 = Normalize(Cross(helper, direction));
        const V3 e2 = Cross(direction, e1);
        const float size = random.Uniform(minSize, maxSize);
        const uint32_t a = mesh.AddPoint(centre + e1 * size);
        // -0.5 and 0.866 are cosine and sine of 120 degrees, so the corners form an equilateral
        // triangle with size as the distance from its middle.
        const uint32_t b = mesh.AddPoint(centre + (e1 * -0.5f + e2 * 0.866f) * size);
        const uint32_t c = mesh.AddPoint(centre + (e1 * -0.5f - e2 * 0.866f) * size);
        // Tags are dealt out in turn: with three of them, star 4 gets tags[1].
        mesh.TriangleFacing(a, b, c, direction * -1.0f, tags[static_cast<size_t>(i) % tags.size()]);
    }
    return mesh;
}

// The calls keep the order of the LWO format, where maps refer to the points before them and tags
// to the polygons before them. The points are written without applying the pivot.
void WriteLayer(lwo::ObjectWriter& writer, uint16_t layer, std::string_view name, const Mesh& mesh, V3 pivot) {
    writer.Layer(layer, name, 0, {pivot.x, pivot.y, pivot.z});
    std::vector<lwo::Point> points;
    points.reserve(mesh.points.size());
    for (const V3& p : mesh.points) points.push_back({p.x, p.y, p.z});
    writer.Points(points);
    if (mesh.hasUvs()) {
        std::vector<lwo::UV> uvs;
        uvs.reserve(mesh.uvs.size());
        for (size_t i = 0; i < mesh.uvs.size(); ++i)
            uvs.push_back({static_cast<uint32_t>(i), mesh.uvs[i][0], mesh.uvs[i][1]});
        writer.UvMap("Texture", uvs);
    }
    writer.Triangles(mesh.triangles);
    std::vector<lwo::PolygonTag> tags;
    tags.reserve(mesh.tags.size());
    for (size_t i = 0; i < mesh.tags.size(); ++i) tags.push_back({static_cast<uint32_t>(i), mesh.tags[i]});
    writer.SurfaceTags(tags);
}

}  // namespace content
