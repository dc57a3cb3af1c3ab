// Time of SceneObject::Precalc on generated grids of 50,000 to 200,000
// triangles: it must grow linearly with the face count.
//     precalc_bench [repetitions [triangles...]]
// Under `valgrind --tool=callgrind --toggle-collect='SceneObject::Precalc*'`
// with one size at a time it gives instruction counts, which do not depend
// on how busy the machine is.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "scene/scene.h"

namespace {

// A wavy grid of w x h quads, two triangles each, on four surfaces.
SceneObject* BuildGrid(Scene& scene, int w, int h, Surface* const* surfaces) {
    SceneObject* object = scene.AddObject();
    for (int y = 0; y <= h; ++y)
        for (int x = 0; x <= w; ++x)
            object->vertices.push_back(Vertex{{static_cast<float>(x), static_cast<float>((x * 7 + y * 3) % 5) * 0.1f,
                                               static_cast<float>(y)},
                                              {},
                                              0,
                                              0});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int a = y * (w + 1) + x, b = a + 1, c = a + w + 1, d = c + 1;
            for (auto tri : {std::array<int, 3>{a, c, b}, std::array<int, 3>{b, c, d}}) {
                Face face;
                for (int k = 0; k < 3; ++k) face.index[k] = tri[k];
                face.surface = surfaces[(x / 16 + y / 16) % 4];
                object->faces.push_back(face);
            }
        }
    return object;
}

double MedianMs(int triangles, int repetitions) {
    std::vector<double> times;
    const int w = 500;
    const int h = triangles / (2 * w);
    for (int r = 0; r < repetitions; ++r) {
        Scene scene;
        Surface* surfaces[4];
        for (auto& s : surfaces) s = scene.AddSurface();
        SceneObject* object = BuildGrid(scene, w, h, surfaces);
        const auto start = std::chrono::steady_clock::now();
        object->Precalc(nullptr);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) sizes.push_back(std::max(1000, std::atoi(argv[i])));
    if (sizes.empty()) sizes = {50000, 100000, 200000};
    std::printf("%10s %12s %14s\n", "triangles", "median ms", "ns/triangle");
    for (int triangles : sizes) {
        const double ms = MedianMs(triangles, repetitions);
        std::printf("%10d %12.2f %14.1f\n", triangles, ms, ms * 1e6 / triangles);
    }
    return 0;
}
