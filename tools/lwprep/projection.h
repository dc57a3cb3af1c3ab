#pragma once
// Cylindrical, spherical and cubic image projections worked out into UV
// coordinates, so that an object whose reader knows only UV maps and planar
// layers shows its image the way the modeller placed it.

#include <array>
#include <cstdint>

#include "triangulate.h"

namespace lwprep {

enum class Projection : uint16_t { Planar = 0, Cylindrical = 1, Spherical = 2, Cubic = 3, Front = 4, UV = 5 };

struct TextureMapping {
    Projection kind = Projection::Planar;
    uint16_t axis = 1;  // 0 x, 1 y, 2 z
    Point3 center;
    Point3 size{1.0, 1.0, 1.0};
    Point3 rotation;  // heading, pitch, bank (radians)
    double wrapWidth = 1.0;   // times the image goes round the axis
    double wrapHeight = 1.0;  // times it goes from pole to pole (spherical)
};

struct UV2 {
    float u = 0.0f;
    float v = 0.0f;
};

// A point's coordinates on its own, ignoring any triangle: the value a
// shared point gets in the map (cylindrical and spherical).
UV2 ProjectPoint(const TextureMapping& mapping, const Point3& point);

// The three corners of one triangle, made continuous across the seam (the
// corners on the far side of it move one wrap further) and, at a pole, the
// pole's corner given the others' mean u. Cubic chooses the face of the cube
// by the triangle's normal.
std::array<UV2, 3> ProjectTriangle(const TextureMapping& mapping, const Point3& a, const Point3& b, const Point3& c);

}  // namespace lwprep
