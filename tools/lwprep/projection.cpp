#include "projection.h"

#include <cmath>

namespace lwprep {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Into the texture's own frame: minus the centre, then the rotation undone
// (heading about y, pitch about x, bank about z, applied bank first).
Point3 ToTexture(const TextureMapping& mapping, const Point3& p) {
    double x = p.x - mapping.center.x, y = p.y - mapping.center.y, z = p.z - mapping.center.z;
    const double h = mapping.rotation.x, pi = mapping.rotation.y, b = mapping.rotation.z;
    // heading back
    double ch = std::cos(-h), sh = std::sin(-h);
    double x1 = x * ch + z * sh, z1 = -x * sh + z * ch;
    x = x1;
    z = z1;
    // pitch back
    double cp = std::cos(-pi), sp = std::sin(-pi);
    double y1 = y * cp - z * sp;
    z1 = y * sp + z * cp;
    y = y1;
    z = z1;
    // bank back
    double cb = std::cos(-b), sb = std::sin(-b);
    x1 = x * cb - y * sb;
    y1 = x * sb + y * cb;
    return {x1, y1, z};
}

// The coordinate along the axis and the two around it, in a fixed cyclic
// order so every axis turns the same way.
void Split(uint16_t axis, const Point3& q, double* along, double* first, double* second) {
    switch (axis) {
        case 0: *along = q.x; *first = q.z; *second = q.y; break;
        case 2: *along = q.z; *first = q.y; *second = q.x; break;
        default: *along = q.y; *first = q.x; *second = q.z; break;
    }
}

double AxisSize(const TextureMapping& mapping, uint16_t axis) {
    const double s = axis == 0 ? mapping.size.x : axis == 2 ? mapping.size.z : mapping.size.y;
    return s != 0.0 && std::isfinite(s) ? s : 1.0;
}

double Safe(double s) { return s != 0.0 && std::isfinite(s) ? s : 1.0; }

// Longitude as a fraction of a turn in [0, 1); false on the axis itself.
bool Longitude(double first, double second, double* turn) {
    if (first == 0.0 && second == 0.0) return false;
    *turn = std::atan2(first, second) / (2.0 * kPi) + 0.5;
    if (*turn >= 1.0) *turn -= 1.0;
    return true;
}

struct Raw {
    double u = 0.0;
    double v = 0.0;
    bool onAxis = false;
};

Raw RawPoint(const TextureMapping& mapping, const Point3& point) {
    const Point3 q = ToTexture(mapping, point);
    double along = 0.0, first = 0.0, second = 0.0;
    Split(mapping.axis, q, &along, &first, &second);
    Raw raw;
    double turn = 0.0;
    raw.onAxis = !Longitude(first, second, &turn);
    raw.u = turn * mapping.wrapWidth;
    if (mapping.kind == Projection::Spherical) {
        const double r = std::sqrt(first * first + second * second);
        const double latitude = std::atan2(along, r);  // -pi/2 .. pi/2
        raw.v = (latitude / kPi + 0.5) * mapping.wrapHeight;
    } else {
        raw.v = along / AxisSize(mapping, mapping.axis) + 0.5;
    }
    return raw;
}

UV2 Cubic(const TextureMapping& mapping, const Point3& q, int face) {
    const double sx = Safe(mapping.size.x), sy = Safe(mapping.size.y), sz = Safe(mapping.size.z);
    switch (face) {
        case 0: return {static_cast<float>(q.z / sz + 0.5), static_cast<float>(q.y / sy + 0.5)};
        case 1: return {static_cast<float>(q.x / sx + 0.5), static_cast<float>(q.z / sz + 0.5)};
        default: return {static_cast<float>(q.x / sx + 0.5), static_cast<float>(q.y / sy + 0.5)};
    }
}

}  // namespace

UV2 ProjectPoint(const TextureMapping& mapping, const Point3& point) {
    if (mapping.kind == Projection::Cubic) {
        // Alone, a point has no face; the one facing its direction from the centre.
        const Point3 q = ToTexture(mapping, point);
        const double ax = std::fabs(q.x), ay = std::fabs(q.y), az = std::fabs(q.z);
        return Cubic(mapping, q, ax >= ay && ax >= az ? 0 : ay >= az ? 1 : 2);
    }
    const Raw raw = RawPoint(mapping, point);
    return {static_cast<float>(raw.u), static_cast<float>(raw.v)};
}

std::array<UV2, 3> ProjectTriangle(const TextureMapping& mapping, const Point3& a, const Point3& b, const Point3& c) {
    std::array<UV2, 3> out;
    if (mapping.kind == Projection::Cubic) {
        const Point3 q[3] = {ToTexture(mapping, a), ToTexture(mapping, b), ToTexture(mapping, c)};
        const double ux = q[1].x - q[0].x, uy = q[1].y - q[0].y, uz = q[1].z - q[0].z;
        const double vx = q[2].x - q[0].x, vy = q[2].y - q[0].y, vz = q[2].z - q[0].z;
        const double nx = std::fabs(uy * vz - uz * vy), ny = std::fabs(uz * vx - ux * vz), nz = std::fabs(ux * vy - uy * vx);
        const int face = nx >= ny && nx >= nz ? 0 : ny >= nz ? 1 : 2;
        for (int k = 0; k < 3; ++k) out[k] = Cubic(mapping, q[k], face);
        return out;
    }
    Raw raw[3] = {RawPoint(mapping, a), RawPoint(mapping, b), RawPoint(mapping, c)};
    // Across the seam: corners more than half a wrap below the highest one
    // belong one wrap further round.
    const double period = mapping.wrapWidth;
    double high = -HUGE_VAL;
    for (const Raw& r : raw)
        if (!r.onAxis && r.u > high) high = r.u;
    double sum = 0.0;
    int counted = 0;
    for (Raw& r : raw) {
        if (r.onAxis) continue;
        // u is (turn * period) with turn in [0, 1): shift by whole turns.
        if (high - r.u > period * 0.5) r.u += period;
        sum += r.u;
        ++counted;
    }
    // A corner on the axis (a pole) has no longitude of its own.
    for (Raw& r : raw)
        if (r.onAxis) r.u = counted ? sum / counted : 0.0;
    for (int k = 0; k < 3; ++k) out[k] = {static_cast<float>(raw[k].u), static_cast<float>(raw[k].v)};
    return out;
}

}  // namespace lwprep
