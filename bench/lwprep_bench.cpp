// lwprep against the engine's own load: the 200,000-triangle grid written as
// 100,000 quads, prepared by lwprep::Prepare (its check with the reader
// included), beside LwoLoader::Load + SceneObject::Precalc of the same grid
// written as triangles. Target: ratio at most 2.
//     lwprep_bench [repetitions]

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "loaders/lwo/lwo_loader.h"
#include "lwo_writer/lwo_writer.h"
#include "lwprep/prepare.h"
#include "scene/scene.h"
#include "vfs/memory_file.h"

namespace {

constexpr int kWidth = 500;   // quads a row
constexpr int kHeight = 200;  // rows: 100,000 quads, 200,000 triangles

// The wavy grid, with a UV map, as quads or as two triangles a quad.
std::vector<uint8_t> Grid(bool quads) {
    // The points form a lattice of 501 by 201, which is 100,701 points, and neighbouring cells
    // share their corners by index.
    std::vector<lwo::Point> points;
    std::vector<lwo::UV> uvs;
    for (int y = 0; y <= kHeight; ++y)
        for (int x = 0; x <= kWidth; ++x) {
            // The UV entry goes in before its point, so points.size() is at this moment the index
            // the point is about to get. Swapping the two pushes would shift each UV to the
            // following point.
            uvs.push_back({static_cast<uint32_t>(points.size()), static_cast<float>(x) / kWidth,
                           static_cast<float>(y) / kHeight});
            // The height follows a repeating pattern from 0 to 0.4: for x = 1, y = 0 it is 7 % 5 =
            // 2, giving 0.2.
            points.push_back({static_cast<float>(x), static_cast<float>((x * 7 + y * 3) % 5) * 0.1f, static_cast<float>(y)});
        }
    std::vector<std::vector<uint32_t>> polygons;
    std::vector<std::array<uint32_t, 3>> triangles;
    std::vector<lwo::PolygonTag> tags;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // A row holds kWidth + 1 points, so c and d lie one row further on. For x = 0, y = 1
            // the corners are a = 501, b = 502, c = 1002, d = 1003.
            const uint32_t a = static_cast<uint32_t>(y * (kWidth + 1) + x), b = a + 1, c = a + kWidth + 1, d = c + 1;
            if (quads) {
                tags.push_back({static_cast<uint32_t>(polygons.size()), 0});
                // The quad walks round its border as a, c, d, b. The two triangles in the other
                // branch keep that same winding, so both forms of the grid face the same way.
                polygons.push_back({a, c, d, b});
            } else {
                // The tag takes the size before the push, so it names the triangle added on the
                // next line.
                tags.push_back({static_cast<uint32_t>(triangles.size()), 0});
                triangles.push_back({a, c, b});
                tags.push_back({static_cast<uint32_t>(triangles.size()), 0});
                triangles.push_back({b, c, d});
            }
        }
    lwo::ObjectWriter object;
    object.Tags({"Ground"}).Layer(0, "grid").Points(points).UvMap("uv", uvs);
    if (quads)
        object.Polygons(polygons);
    else
        object.Triangles(triangles);
    object.SurfaceTags(tags).StillClip(1, "ground.png").Surface(
        "Ground", lwo::SurfaceBody().Color(1, 1, 1).Diffuse(1).Smoothing(1.0f).Block(
                      lwo::BlockBody().ImageMap().Projection(5).Image(1).UvMap("uv")));
    return object.Build();
}

double Ms(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Works on its own copy, so the caller's times keep their order. For an even count it takes the
// upper of the two middle values: of four times, the third smallest. The list must not be empty.
double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is no number; raising it to 1 keeps the time lists filled for
    // Median and min_element.
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::vector<uint8_t> quads = Grid(true);
    const std::vector<uint8_t> triangles = Grid(false);

    std::vector<double> prepareTimes, loadTimes;
    size_t preparedSize = 0;
    for (int r = 0; r < repetitions; ++r) {
        // A new vector in each round makes Prepare start without capacity left from the round
        // before.
        std::vector<uint8_t> out;
        lwprep::Report report;
        std::string error;
        auto start = std::chrono::steady_clock::now();
        if (!lwprep::Prepare(quads, &out, &report, &error)) {
            std::fprintf(stderr, "lwprep_bench: %s\n", error.c_str());
            return 1;
        }
        prepareTimes.push_back(Ms(start));
        preparedSize = out.size();

        MemoryFile file;
        file.name = "grid.lwo";
        // The file image is filled before the clock starts, so this copy is not counted as
        // loading.
        file.bytes.Allocate(triangles.size());
        std::memcpy(file.bytes.data(), triangles.data(), triangles.size());
        file.size = static_cast<uint32_t>(triangles.size());
        file.present = true;
        Scene scene;
        start = std::chrono::steady_clock::now();
        LwoLoader loader;
        if (!loader.Load(&file, &scene)) {
            std::fprintf(stderr, "lwprep_bench: the reader refused the triangle grid\n");
            return 1;
        }
        for (SceneObject* object : scene.objects) object->Precalc(nullptr);
        // The time is taken before scene.Destroy(), so tearing down the scene is not part of the
        // load figure.
        loadTimes.push_back(Ms(start));
        scene.Destroy();
    }
    // Timed in turns, so a busy machine slows both sides alike; the fastest
    // runs are shown too (least disturbed).
    const double prepare = Median(prepareTimes), load = Median(loadTimes);
    const double prepareBest = *std::min_element(prepareTimes.begin(), prepareTimes.end());
    const double loadBest = *std::min_element(loadTimes.begin(), loadTimes.end());
    std::printf("grid: %d quads (%zu bytes) -> %d triangles (%zu bytes)\n", kWidth * kHeight, quads.size(),
                2 * kWidth * kHeight, preparedSize);
    std::printf("lwprep::Prepare          median %9.2f ms   best %9.2f ms\n", prepare, prepareBest);
    std::printf("Load + Precalc           median %9.2f ms   best %9.2f ms\n", load, loadBest);
    // Each ratio divides two summary values; it is not the median of the ratios of single rounds.
    std::printf("ratio prepare / load     median %9.2f        best %9.2f (target at most 2)\n", prepare / load,
                prepareBest / loadBest);
    return 0;
}
