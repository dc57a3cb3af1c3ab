#pragma once
// A point or direction: three floats.

#include <cmath>

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vec3& Set(float nx, float ny, float nz) {
        x = nx;
        y = ny;
        z = nz;
        return *this;
    }

    static Vec3 Cross(const Vec3& a, const Vec3& b) {
        return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }

    // A zero vector becomes non-finite; callers that can meet one check first.
    void Normalize() {
        const float k = static_cast<float>(1.0 / std::sqrt(static_cast<double>(x * x + y * y + z * z)));
        x *= k;
        y *= k;
        z *= k;
    }
};
