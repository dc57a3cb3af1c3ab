// Times LwoLoader::Load on a generated object of 200,000 triangles (a UV-
// mapped grid with one surface). Run by hand or from lwo_vs_assimp.sh:
//
//   lwo_load_bench [--write FILE] [--runs N]
//
// --write also saves the generated object, so that other tools can read the
// very same bytes. Prints one line per figure; the last line is
// "median_ms <value>" for scripts.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "loaders/lwo/lwo_loader.h"
#include "lwo_writer/lwo_writer.h"
#include "scene/scene.h"
#include "system/system.h"
#include "vfs/memory_file.h"

namespace {

constexpr uint32_t kColumns = 400;  // quads across
constexpr uint32_t kRows = 250;     // quads down: 2 x 400 x 250 = 200,000 triangles

// Builds 401 x 251 = 100,651 points, one more each way than there are quads, with one UV per
// point. Fixed formulas give the same geometry every time, so figures from separate runs can be
// compared.
std::vector<uint8_t> GridObject() {
    std::vector<lwo::Point> points;
    std::vector<lwo::UV> uvs;
    for (uint32_t row = 0; row <= kRows; ++row) {
        for (uint32_t column = 0; column <= kColumns; ++column) {
            const auto index = static_cast<uint32_t>(points.size());
            const float u = static_cast<float>(column) / kColumns;
            const float v = static_cast<float>(row) / kRows;
            // The height is 0 to 10 tenths, within the 0 to 1 of the bounding box below: row 1,
            // column 2 gives 13 % 11 = 2, so y = 0.2.
            points.push_back({u * 10.0f, 0.1f * static_cast<float>((row * 7 + column * 3) % 11), v * 10.0f});
            uvs.push_back({index, u, v});
        }
    }
    std::vector<std::array<uint32_t, 3>> triangles;
    std::vector<lwo::PolygonTag> tags;
    const uint32_t stride = kColumns + 1;
    for (uint32_t row = 0; row < kRows; ++row) {
        for (uint32_t column = 0; column < kColumns; ++column) {
            // Row 1, column 0 gives a = 401 and the triangles 401, 402, 802 and 402, 803, 802,
            // which share a diagonal and wind the same way.
            const uint32_t a = row * stride + column;
            triangles.push_back({a, a + 1, a + stride});
            triangles.push_back({a + 1, a + stride + 1, a + stride});
        }
    }
    // Index 0 picks Ground from the tag list, and the surface below must bear that name. Likewise
    // Image(1) has to match the clip's number, and the block's UV map name the map's.
    for (uint32_t face = 0; face < triangles.size(); ++face) tags.push_back({face, 0});
    lwo::ObjectWriter object;
    object.Tags({"Ground"})
        .Layer(0, "grid")
        .Points(points)
        .BoundingBox({0, 0, 0}, {10, 1, 10})
        .UvMap("Texture", uvs)
        .Triangles(triangles)
        .SurfaceTags(tags)
        .StillClip(1, "Images/ground.png")
        .Surface("Ground", lwo::SurfaceBody()
                               .Color(0.8f, 0.8f, 0.8f)
                               .Diffuse(1.0f)
                               .Smoothing(1.56f)
                               .Block(lwo::BlockBody().ImageMap().Projection(5).Image(1).UvMap("Texture")));
    return object.Build();
}

}  // namespace

int main(int argc, char** argv) {
    const char* writePath = nullptr;
    int runs = 15;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--write") == 0 && i + 1 < argc) {
            writePath = argv[++i];
        } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            // atoi gives 0 for text that is no number; at least one run keeps times from being
            // empty, which front() and the median need.
            runs = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--write FILE] [--runs N]\n", argv[0]);
            return 2;
        }
    }

    const std::vector<uint8_t> bytes = GridObject();
    if (writePath) {
        std::FILE* out = std::fopen(writePath, "wb");
        // fclose belongs to the test because buffered bytes may fail to reach the disk only then.
        if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0) {
            std::fprintf(stderr, "cannot write %s\n", writePath);
            return 1;
        }
    }

    // The loader reads from memory, so no disk access enters the figures.
    MemoryFile file;
    file.name = "grid.lwo";
    file.bytes.Allocate(bytes.size());
    std::memcpy(file.bytes.data(), bytes.data(), bytes.size());
    file.size = static_cast<uint32_t>(bytes.size());
    file.present = true;

    System system;
    system.SetFrameRate(30);
    std::vector<double> times;
    uint32_t faces = 0;
    for (int run = 0; run < runs; ++run) {
        Scene scene;
        scene.Attach(&system);
        LwoLoader loader;
        // The clock covers Load alone; making and attaching the scene and releasing textures stay
        // outside. Each run gets a new scene and loader, while the System is shared.
        const auto start = std::chrono::steady_clock::now();
        const bool loaded = loader.Load(&file, &scene);
        const auto stop = std::chrono::steady_clock::now();
        if (!loaded || scene.objectCount() != 1) {
            std::fprintf(stderr, "load failed\n");
            return 1;
        }
        faces = scene.objects[0]->faceCount();
        times.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
        system.textureCache.Release();  // the attached scene goes with this run
    }
    std::sort(times.begin(), times.end());
    std::printf("file_bytes %zu\n", bytes.size());
    std::printf("triangles %u\n", faces);
    std::printf("runs %d\n", runs);
    std::printf("min_ms %.3f\n", times.front());
    // The middle of the sorted times: index 7 of the default 15 runs, and the upper of the two
    // middle ones for an even count.
    std::printf("median_ms %.3f\n", times[times.size() / 2]);
    return 0;
}
