// The demo-like scene of the frame benchmark, written as the demo's content
// is: LightWave object files, a scene file and a picture, through the
// project's own writers.

#include "bench_scene.h"

#include <FreeImage.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "lwo_writer/lwo_writer.h"
#include "actions/action_kinds.h"
#include "lws/writer.h"
#include "vfs/file_system.h"

namespace {

namespace fs = std::filesystem;
constexpr float kPi = 3.14159265f;

using P3 = lwo::Point;

P3 Sub(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
P3 Cross(P3 a, P3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(P3 a, P3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Triangles hold indices into points, and each UV names the point it belongs to. An empty uvs
// means the mesh has no UV map, which AddLayer tests.
struct Mesh {
    std::vector<P3> points;
    std::vector<std::array<uint32_t, 3>> triangles;
    std::vector<lwo::UV> uvs;
};

// Two triangles per cell of a (columns+1) x (rows+1) point lattice, each
// turned so that the engine's face normal, cross(p0 - p1, p0 - p2), points
// along outward(centre of the triangle): the side the engine draws.
template <typename Outward>
void Lattice(Mesh& mesh, int columns, int rows, uint32_t first, bool wrapColumns, Outward outward) {
    // A wrapped lattice joins its last column to the first, so a row stores columns points and not
    // columns + 1.
    const int stride = wrapColumns ? columns : columns + 1;
    // Turns a column and row into a point index. With 48 wrapped columns, column 48 becomes column
    // 0 of the same row.
    auto at = [&](int c, int r) { return first + static_cast<uint32_t>(r * stride + (wrapColumns ? c % columns : c)); };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // The corners a, b, d, e are the cell's two points in row r and the two below them in
            // row r + 1; both triangles share the diagonal from a to e.
            const uint32_t a = at(c, r), b = at(c + 1, r), d = at(c, r + 1), e = at(c + 1, r + 1);
            for (std::array<uint32_t, 3> t : {std::array<uint32_t, 3>{a, b, e}, std::array<uint32_t, 3>{a, e, d}}) {
                const P3 p0 = mesh.points[t[0]], p1 = mesh.points[t[1]], p2 = mesh.points[t[2]];
                const P3 centre{(p0.x + p1.x + p2.x) / 3, (p0.y + p1.y + p2.y) / 3, (p0.z + p1.z + p2.z) / 3};
                // Exchanging two corners reverses the normal. If it comes out as (0, -1, 0) while
                // outward is (0, 1, 0), the dot product is -1 and the triangle is turned over.
                if (Dot(Cross(Sub(p0, p1), Sub(p0, p2)), outward(centre)) < 0) std::swap(t[1], t[2]);
                mesh.triangles.push_back(t);
            }
        }
}

// A flat grid in the plane y = height (upwards), or z = height facing -z.
Mesh Grid(int cells, float half, float height, bool facingCamera, float wave = 0.0f) {
    Mesh mesh;
    for (int r = 0; r <= cells; ++r)
        for (int c = 0; c <= cells; ++c) {
            // Runs evenly from -half to half: for 16 cells and a half of 6 the points are 0.75
            // apart.
            const float u = -half + 2 * half * c / cells, v = -half + 2 * half * r / cells;
            const float bump = wave * std::sin(u * 2.0f) * std::cos(v * 2.0f);
            mesh.points.push_back(facingCamera ? P3{u, v, height + bump} : P3{u, height + bump, v});
        }
    // One fixed direction serves the waved grid too, since the bumps move points only along that
    // axis and never fold the surface over.
    Lattice(mesh, cells, cells, 0, false, [&](P3) { return facingCamera ? P3{0, 0, -1} : P3{0, 1, 0}; });
    return mesh;
}

Mesh Torus(int around, int tube, float ring, float radius) {
    Mesh mesh;
    // The rows do not wrap: the last one lies at the same place as the first but has its own
    // points, so v can reach 1 there while the first row has 0. The columns do wrap and have no
    // such double.
    for (int r = 0; r <= tube; ++r)
        for (int c = 0; c < around; ++c) {
            const float a = 2 * kPi * c / around, b = 2 * kPi * r / tube;
            const float distance = ring + radius * std::cos(b);
            mesh.points.push_back({distance * std::cos(a), radius * std::sin(b), distance * std::sin(a)});
            mesh.uvs.push_back({static_cast<uint32_t>(mesh.points.size() - 1), 4.0f * c / around, 1.0f * r / tube});
        }
    Lattice(mesh, around, tube, 0, true, [&](P3 p) {
        const float d = std::sqrt(p.x * p.x + p.z * p.z);
        // Subtracts the nearest point on the circle through the middle of the tube. With a ring of
        // 1.4, the point (1.9, 0, 0) gives (0.5, 0, 0), which points out of the tube.
        return P3{p.x - ring * p.x / d, p.y, p.z - ring * p.z / d};
    });
    return mesh;
}

Mesh Sphere(int around, int bands, float radius) {
    Mesh mesh;
    for (int r = 0; r <= bands; ++r)
        for (int c = 0; c < around; ++c) {
            // b goes from -90 to 90 degrees, so all points of the first row fall together at one
            // pole and those of the last row at the other.
            const float a = 2 * kPi * c / around, b = kPi * r / bands - kPi / 2;
            mesh.points.push_back(
                {radius * std::cos(b) * std::cos(a), radius * std::sin(b), radius * std::cos(b) * std::sin(a)});
        }
    Lattice(mesh, around, bands, 0, true, [](P3 p) { return p; });
    // Cells at the poles have two corners in one point; drop those slivers.
    std::erase_if(mesh.triangles, [&](const std::array<uint32_t, 3>& t) {
        // The cross product is twice the triangle's area in length, so a near-zero square marks a
        // sliver. For 16 around and 12 bands, 384 triangles lose 16 at each pole and 352 remain.
        const P3 n = Cross(Sub(mesh.points[t[0]], mesh.points[t[1]]), Sub(mesh.points[t[0]], mesh.points[t[2]]));
        return Dot(n, n) < 1e-12f;
    });
    return mesh;
}

void AddLayer(lwo::ObjectWriter& object, uint16_t layer, const Mesh& mesh) {
    object.Layer(layer, "layer" + std::to_string(layer)).Points(mesh.points);
    if (!mesh.uvs.empty()) object.UvMap("uv", mesh.uvs);  // before the polygons: faces take their corners' UVs
    object.Triangles(mesh.triangles);
    std::vector<lwo::PolygonTag> tags;
    // Gives each triangle tag 0, the name "Skin" that ObjectFile writes first and uses for its
    // surface.
    for (uint32_t f = 0; f < mesh.triangles.size(); ++f) tags.push_back({f, 0});
    object.SurfaceTags(tags);
}

std::vector<uint8_t> ObjectFile(const std::vector<Mesh>& layers, const lwo::SurfaceBody& surface, bool textured) {
    lwo::ObjectWriter object;
    object.Tags({"Skin"});
    for (size_t i = 0; i < layers.size(); ++i) AddLayer(object, static_cast<uint16_t>(i), layers[i]);
    // Clip 1 is the number that the texture blocks name with Image(1), so textured must be true
    // for a surface that has such a block.
    if (textured) object.StillClip(1, "checker.png");
    object.Surface("Skin", surface);
    return object.Build();
}

bool WriteChecker(const fs::path& path) {
    FIBITMAP* bitmap = FreeImage_Allocate(256, 256, 24);
    if (!bitmap) return false;
    for (int y = 0; y < 256; ++y) {
        // The line pointer is fetched for each row because FreeImage may pad rows, so rows need
        // not follow each other directly.
        BYTE* line = FreeImage_GetScanLine(bitmap, y);
        for (int x = 0; x < 256; ++x, line += 3) {
            // Squares are 32 pixels wide, 8 by 8 in the picture. Pixel (40, 0) gives 1 + 0, which
            // is odd, so it is dark.
            const bool light = ((x / 32) + (y / 32)) % 2 == 0;
            // The FI_RGBA constants hold the byte position of each colour, which FreeImage chooses
            // by platform.
            line[FI_RGBA_RED] = light ? 240 : 40;
            line[FI_RGBA_GREEN] = light ? 200 : 90;
            line[FI_RGBA_BLUE] = light ? 120 : 160;
        }
    }
    const bool saved = FreeImage_Save(FIF_PNG, bitmap, path.c_str(), PNG_DEFAULT) != 0;
    // The result is kept first, so the bitmap is released whether or not saving worked.
    FreeImage_Unload(bitmap);
    return saved;
}

lws::Envelope Keys(std::vector<lws::Key> keys) {
    lws::Envelope envelope;
    envelope.keys = std::move(keys);
    return envelope;
}

lws::Envelope Still(double value) { return Keys({lws::MakeKey(value, 0.0)}); }

// Writes the nine motion channels of the item added last: position in 0 to 2, rotation in 3 to 5
// and scale in 6 to 8. Only the heading, channel 3, can be animated by the caller. Scale has to be
// 1, as 0 would shrink the object to a point.
void Place(lws::SceneWriter& scene, P3 at, lws::Envelope heading = Still(0)) {
    scene.ObjectMotion(9).Channel(0, Still(at.x)).Channel(1, Still(at.y)).Channel(2, Still(at.z)).Channel(3, heading);
    for (int c = 4; c < 9; ++c) scene.Channel(c, Still(c >= 6 ? 1.0 : 0.0));
}

}  // namespace

size_t WriteBenchScene(const fs::path& directory, std::string& error) {
    const Mesh ground = Grid(16, 6.0f, -1.0f, false);
    const Mesh torus = Torus(48, 16, 1.4f, 0.5f);
    const Mesh sphere = Sphere(16, 12, 0.9f);
    const Mesh flat = Grid(8, 1.2f, 0.0f, true);
    // Has the same cells and extent as flat, so the two match point by point, as a morph between
    // them needs.
    const Mesh waved = Grid(8, 1.2f, 0.0f, true, 0.3f);

    auto planar = [](uint16_t axis, float size) {
        return lwo::BlockBody()
            .ImageMap(lwo::BlockHeader().Channel("COLR"))
            .Tmap(lwo::TmapBody().Center(0, 0, 0).Size(size, size, size))
            .Projection(0)
            .Axis(axis)
            .Image(1);
    };
    auto write = [&](const char* name, const std::vector<uint8_t>& bytes) {
        std::FILE* file = std::fopen((directory / name).c_str(), "wb");
        // A file that did not open and a short write both count as failure.
        const bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        if (file) std::fclose(file);
        if (!written) error = std::string("cannot write ") + name;
        return written;
    };
    // The chain stops at the first file that fails, so error names that one.
    const bool objects = write("ground.lwo",
          ObjectFile({ground}, lwo::SurfaceBody().Color(1, 1, 1).Diffuse(0.9f).Block(planar(1, 3.0f)), true)) &&
                         write("torus.lwo",
          ObjectFile(
              {torus},
              lwo::SurfaceBody().Color(1, 1, 1).Diffuse(1.0f).Smoothing(1.5f).Block(
                  lwo::BlockBody().ImageMap(lwo::BlockHeader().Channel("COLR")).Projection(5).Image(1).UvMap("uv")),
              true)) &&
                         write("glass.lwo",
        ObjectFile({sphere},
                   lwo::SurfaceBody().Color(0.3f, 0.5f, 1.0f).Diffuse(1.0f).Smoothing(1.5f).Transparency(0.5f), false)) &&
                         write("wave.lwo",
          ObjectFile({flat, waved},
                     lwo::SurfaceBody().Color(1, 1, 1).Diffuse(1.0f).Smoothing(1.5f).Block(planar(2, 1.2f)), true));
    if (!objects) return 0;
    if (!WriteChecker(directory / "checker.png")) {
        error = "cannot write checker.png";
        return 0;
    }

    lws::SceneWriter scene;
    scene.FramesPerSecond(30).PreviewFrames(0, 120);
    // The scene file counts layers from 1 while ObjectFile numbers them from 0: layer 1 of
    // wave.lwo is the flat grid and layer 2 the waved one.
    scene.LoadObjectLayer(1, "ground.lwo");
    Place(scene, {0, 0, 0});
    scene.LoadObjectLayer(1, "torus.lwo");
    // One full turn in 4 seconds at constant speed. At 30 frames a second that is 120 frames, the
    // preview range set above.
    Place(scene, {0, 0.6f, 0},
          Keys({lws::MakeKey(0, 0, lws::SpanType::Linear), lws::MakeKey(2 * kPi, 4, lws::SpanType::Linear)}));
    scene.LoadObjectLayer(1, "glass.lwo");
    Place(scene, {2.6f, 0.3f, -1.0f});
    // The target is the fifth object loaded, counted from 1: ground, torus, glass, this one, then
    // the second layer of wave.lwo. Adding an object before them means changing this number.
    scene.LoadObjectLayer(1, "wave.lwo").MorphTarget(5);
    Place(scene, {-2.8f, 0.5f, 0.5f});
    // The flat grid becomes the waved one at 2 seconds and is flat again at 4.
    scene.MorphAmount(Keys({lws::MakeKey(0, 0), lws::MakeKey(1, 2), lws::MakeKey(0, 4)}));
    // The target stands at the same place as the flat grid but is not drawn for the camera; it is
    // there to supply the morphed shape.
    scene.LoadObjectLayer(2, "wave.lwo").UnseenByCamera();
    Place(scene, {-2.8f, 0.5f, 0.5f});

    scene.AddLight().LightName("Sun").LightType(2).LightColor(1, 0.95, 0.85).LightMotion(9);
    // The values follow the channel order used in Place: position, rotation, scale.
    const double sun[9] = {4, 8, -6, 0, 0, 0, 1, 1, 1};
    for (int c = 0; c < 9; ++c) scene.Channel(c, Still(sun[c]));
    scene.AddLight()
        .LightName("Lamp")
        .LightType(1)
        .LightColor(0.4, 0.5, 1.0)
        .LightFalloffType(1)
        .LightRange(12)
        .LightMotion(9);
    const double lamp[9] = {-3, 3, -3, 0, 0, 0, 1, 1, 1};
    for (int c = 0; c < 9; ++c) scene.Channel(c, Still(lamp[c]));

    // A circle around the ground's centre, TCB keys every second.
    std::vector<lws::Key> xs, zs;
    // Each key is a quarter turn on: (0, -7.5) at 0 seconds, about (7.5, 0) at 1. The fifth key
    // repeats the first position and closes the circle at 4 seconds.
    for (int k = 0; k <= 4; ++k) {
        const double a = k * kPi / 2;
        xs.push_back(lws::MakeKey(7.5 * std::sin(a), k));
        zs.push_back(lws::MakeKey(-7.5 * std::cos(a), k));
    }
    scene.AddCamera()
        .CameraName("Camera")
        .CameraMotion(6)
        .Channel(0, Keys(xs))
        .Channel(1, Still(3.5))
        .Channel(2, Keys(zs));
    for (int c = 3; c < 6; ++c) scene.Channel(c, Still(0));
    // Item numbers here count from 0, unlike the morph target above, so this is the ground.
    scene.TargetItem(lws::ItemId(lws::ItemKind::Object, 0));
    if (!write("bench.lws", scene.Bytes())) return 0;
    // The waved grid is left out because the camera does not see it. The sum is 512 + 1536 + 352 +
    // 128 = 2528; 0 is kept for failure.
    return ground.triangles.size() + torus.triangles.size() + sphere.triangles.size() + flat.triangles.size();
}
// Expects the directory filled by WriteBenchScene. The scene is attached and the action items are
// registered before loading, and the textures come last. A failed mount returns at once, but after
// a failed Load the later steps still run and the result is reported at the end.
bool LoadBenchScene(const fs::path& directory, System& system, FileSystem& fileSystem, Scene& scene) {
    if (!fileSystem.Mount(SourceKind::Directory, directory.c_str(), nullptr, 0)) return false;
    scene.Attach(&system);
    RegisterActionItems();
    const bool loaded = scene.Load(&fileSystem, "bench.lws");
    scene.Precalc(&fileSystem);
    system.textureCache.Load(&fileSystem);
    return loaded;
}

void SetUpBenchSystem(System& system, int width, int height) {
    // Has to come first, as the defaults would otherwise replace the size and window mode set
    // below.
    System::SetDefaults(system.settings);
    system.settings.width = static_cast<uint32_t>(width);
    system.settings.height = static_cast<uint32_t>(height);
    system.settings.fullscreen = 0;
    system.SetFrameRate(30);
}
