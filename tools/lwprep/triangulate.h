#pragma once
// Ear clipping of one polygon in its best-fit plane.

#include <array>
#include <cstdint>
#include <vector>

namespace lwprep {

struct Point3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// Splits the polygon whose corners are `corners` (indices into `points`,
// in the file's order) into corners.size() - 2 triangles, each listing
// positions into `corners` in the polygon's own winding. Concave and
// slightly non-planar polygons come out right; zero-area ears (a collinear
// corner) are taken only when nothing else is left.
void Triangulate(const std::vector<Point3>& points, const uint32_t* corners, uint32_t count,
                 std::vector<std::array<uint32_t, 3>>* triangles);

}  // namespace lwprep
