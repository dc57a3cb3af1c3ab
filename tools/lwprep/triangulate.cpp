#include "triangulate.h"

#include <algorithm>
#include <cmath>

namespace lwprep {
namespace {

struct P2 {
    double x = 0.0;
    double y = 0.0;
};

double Cross(const P2& a, const P2& b, const P2& c) { return (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x); }

// Inside or on the edges of the counter-clockwise triangle a, b, c.
bool InTriangle(const P2& p, const P2& a, const P2& b, const P2& c, double eps) {
    auto side = [](const P2& s, const P2& e, const P2& q) { return (e.x - s.x) * (q.y - s.y) - (e.y - s.y) * (q.x - s.x); };
    return side(a, b, p) >= -eps && side(b, c, p) >= -eps && side(c, a, p) >= -eps;
}

}  // namespace

void Triangulate(const std::vector<Point3>& points, const uint32_t* corners, uint32_t count,
                 std::vector<std::array<uint32_t, 3>>* triangles) {
    triangles->clear();
    if (count < 3) return;
    if (count == 3) {
        triangles->push_back({0, 1, 2});
        return;
    }
    // Newell's normal: the best-fit plane of a polygon that is not quite flat,
    // pointing to the side from which the corners turn counter-clockwise.
    double nx = 0.0, ny = 0.0, nz = 0.0;
    for (uint32_t i = 0; i < count; ++i) {
        const Point3& a = points[corners[i]];
        const Point3& b = points[corners[(i + 1) % count]];
        nx += (a.y - b.y) * (a.z + b.z);
        ny += (a.z - b.z) * (a.x + b.x);
        nz += (a.x - b.x) * (a.y + b.y);
    }
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (!(length > 0.0) || !std::isfinite(length)) {
        // No plane at all (every corner on one line or one spot): a fan still
        // gives the n - 2 triangles the point order promises.
        for (uint32_t i = 1; i + 1 < count; ++i) triangles->push_back({0, i, i + 1});
        return;
    }
    nx /= length;
    ny /= length;
    nz /= length;
    if (count == 4) {
        // Most polygons are quads: cut along the diagonal 1-3 (the ear at
        // corner 0, as the general walk would) when both halves turn the
        // polygon's way, else along 0-2.
        auto turn = [&](uint32_t a, uint32_t b, uint32_t c) {
            const Point3& p = points[corners[a]];
            const Point3& q = points[corners[b]];
            const Point3& r = points[corners[c]];
            const double ux = q.x - p.x, uy = q.y - p.y, uz = q.z - p.z;
            const double vx = r.x - p.x, vy = r.y - p.y, vz = r.z - p.z;
            return (uy * vz - uz * vy) * nx + (uz * vx - ux * vz) * ny + (ux * vy - uy * vx) * nz;
        };
        const double a = turn(3, 0, 1), b = turn(1, 2, 3), c = turn(0, 1, 2), d = turn(2, 3, 0);
        if ((a > 0.0 && b > 0.0) || std::min(a, b) >= std::min(c, d)) {
            triangles->push_back({3, 0, 1});
            triangles->push_back({1, 2, 3});
        } else {
            triangles->push_back({0, 1, 2});
            triangles->push_back({2, 3, 0});
        }
        return;
    }
    // e1 perpendicular to the normal, e2 = n x e1: (e1, e2, n) is right-handed,
    // so the polygon is counter-clockwise in (e1, e2).
    double ax = 1.0, ay = 0.0, az = 0.0;
    if (std::fabs(nx) > 0.6) {
        ax = 0.0;
        ay = 1.0;
    }
    const double dot = ax * nx + ay * ny + az * nz;
    double e1x = ax - dot * nx, e1y = ay - dot * ny, e1z = az - dot * nz;
    const double e1l = std::sqrt(e1x * e1x + e1y * e1y + e1z * e1z);
    e1x /= e1l;
    e1y /= e1l;
    e1z /= e1l;
    const double e2x = ny * e1z - nz * e1y, e2y = nz * e1x - nx * e1z, e2z = nx * e1y - ny * e1x;

    std::vector<P2> flat(count);
    double low[2] = {HUGE_VAL, HUGE_VAL}, high[2] = {-HUGE_VAL, -HUGE_VAL};
    for (uint32_t i = 0; i < count; ++i) {
        const Point3& p = points[corners[i]];
        flat[i] = {p.x * e1x + p.y * e1y + p.z * e1z, p.x * e2x + p.y * e2y + p.z * e2z};
        low[0] = std::min(low[0], flat[i].x);
        low[1] = std::min(low[1], flat[i].y);
        high[0] = std::max(high[0], flat[i].x);
        high[1] = std::max(high[1], flat[i].y);
    }
    const double extent = std::max(high[0] - low[0], high[1] - low[1]);
    const double eps = extent * extent * 1e-12;

    std::vector<uint32_t> ring(count);
    for (uint32_t i = 0; i < count; ++i) ring[i] = i;
    size_t start = 0;
    while (ring.size() > 3) {
        const size_t m = ring.size();
        size_t chosen = m;
        size_t fallback = 0;
        double fallbackArea = -HUGE_VAL;
        for (size_t step = 0; step < m && chosen == m; ++step) {
            const size_t i = (start + step) % m;
            const uint32_t a = ring[(i + m - 1) % m], b = ring[i], c = ring[(i + 1) % m];
            const double area = Cross(flat[a], flat[b], flat[c]);
            if (area > fallbackArea) {
                fallbackArea = area;
                fallback = i;
            }
            if (area <= eps) continue;  // reflex or zero-area corner
            bool empty = true;
            for (size_t k = 0; k < m && empty; ++k) {
                const uint32_t q = ring[k];
                if (q == a || q == b || q == c) continue;
                const P2& p = flat[q];
                auto same = [&](uint32_t r) { return p.x == flat[r].x && p.y == flat[r].y; };
                if (same(a) || same(b) || same(c)) continue;
                if (InTriangle(p, flat[a], flat[b], flat[c], eps)) empty = false;
            }
            if (empty) chosen = i;
        }
        // A polygon that crosses itself or is badly bent may have no clean
        // ear; the most convex corner keeps the triangle count right.
        if (chosen == m) chosen = fallback;
        triangles->push_back({ring[(chosen + m - 1) % m], ring[chosen], ring[(chosen + 1) % m]});
        ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(chosen));
        start = chosen % ring.size();
    }
    triangles->push_back({ring[0], ring[1], ring[2]});
}

}  // namespace lwprep
