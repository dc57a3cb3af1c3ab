#include "anim/matrix4.h"

#include <cmath>
#include <cstring>

namespace {

const float Identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// R[4i + j] = F[4i]G[j] + F[4i+1]G[4+j] + F[4i+2]G[8+j] + F[4i+3]G[12+j], i.e. R = G * F.
void Compose(const float* f, const float* g, float* r) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[4 * i + j] = f[4 * i] * g[j] + f[4 * i + 1] * g[4 + j] + f[4 * i + 2] * g[8 + j] +
                           f[4 * i + 3] * g[12 + j];
}

// Rotates each column's pair (a, b) in place: a' = a c - b s, b' = a s + b c.
void RotatePairs(float* m, int a, int b, float angle) {
    const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    for (int i = 0; i < 4; ++i) {
        const float va = m[4 * i + a];
        const float vb = m[4 * i + b];
        m[4 * i + a] = va * c - vb * s;
        m[4 * i + b] = va * s + vb * c;
    }
}

// Divides by the length; a zero vector stays as it is (GLU does the same).
void NormalizeOrKeep(float* v) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length == 0.0f) return;
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
}

void Cross(const float* a, const float* b, float* r) {
    r[0] = a[1] * b[2] - a[2] * b[1];
    r[1] = a[2] * b[0] - a[0] * b[2];
    r[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

Matrix4& Matrix4::Set(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8,
                      float m9, float m10, float m11, float m12, float m13, float m14, float m15) {
    const float values[16] = {m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15};
    std::memcpy(m, values, sizeof m);
    return *this;
}

void Matrix4::SetIdentity() { std::memcpy(m, Identity, sizeof m); }

void Matrix4::MakeTranslation(float x, float y, float z) {
    SetIdentity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
}

void Matrix4::MakeLookAt(const Vec3& eye, const Vec3& centre, const Vec3& up) {
    // GLU takes its arguments as doubles: the view direction is their
    // difference in double, rounded once to float.
    float forward[3] = {static_cast<float>(static_cast<double>(centre.x) - eye.x),
                        static_cast<float>(static_cast<double>(centre.y) - eye.y),
                        static_cast<float>(static_cast<double>(centre.z) - eye.z)};
    NormalizeOrKeep(forward);
    const float upHint[3] = {up.x, up.y, up.z};
    float side[3];
    Cross(forward, upHint, side);
    NormalizeOrKeep(side);
    float trueUp[3];
    Cross(side, forward, trueUp);

    SetIdentity();
    for (int c = 0; c < 3; ++c) {
        m[4 * c] = side[c];
        m[4 * c + 1] = trueUp[c];
        m[4 * c + 2] = -forward[c];
    }
    // Then T(-eye), summed in the order GL's translate uses.
    const float x = -eye.x, y = -eye.y, z = -eye.z;
    for (int r = 0; r < 3; ++r) m[12 + r] = m[r] * x + m[4 + r] * y + m[8 + r] * z;
}

void Matrix4::Multiply(const Matrix4& b) {
    float old[16];
    std::memcpy(old, m, sizeof old);
    Compose(old, b.m, m);
}

Matrix4 Matrix4::Product(const Matrix4& a, const Matrix4& b) {
    Matrix4 r;
    Compose(a.m, b.m, r.m);
    return r;
}

void Matrix4::RotateX(float angle) { RotatePairs(m, 1, 2, angle); }

// About y the pair is (z, x): z' = z c - x s, x' = z s + x c.
void Matrix4::RotateY(float angle) { RotatePairs(m, 2, 0, angle); }

void Matrix4::RotateZ(float angle) { RotatePairs(m, 0, 1, angle); }

void Matrix4::InvertRigid() {
    const float* o = m;
    float r[16];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[4 * i + j] = o[4 * j + i];
    const float tx = o[12], ty = o[13], tz = o[14];
    r[12] = -(tx * o[0] + ty * o[1] + tz * o[2]);
    r[13] = -(tx * o[4] + ty * o[5] + tz * o[6]);
    r[14] = -(tx * o[8] + ty * o[9] + tz * o[10]);
    r[3] = r[7] = r[11] = 0.0f;
    r[15] = 1.0f;
    std::memcpy(m, r, sizeof m);
}

void Matrix4::InvertAffine() {
    const float* o = m;
    // Inverse of the 3x3 block by cofactors.
    const float c00 = o[5] * o[10] - o[9] * o[6];
    const float c01 = o[9] * o[2] - o[1] * o[10];
    const float c02 = o[1] * o[6] - o[5] * o[2];
    const float det = o[0] * c00 + o[4] * c01 + o[8] * c02;
    if (det == 0.0f || !std::isfinite(det)) {
        SetIdentity();
        return;
    }
    const float k = 1.0f / det;
    float r[16];
    r[0] = c00 * k;
    r[1] = c01 * k;
    r[2] = c02 * k;
    r[4] = (o[8] * o[6] - o[4] * o[10]) * k;
    r[5] = (o[0] * o[10] - o[8] * o[2]) * k;
    r[6] = (o[4] * o[2] - o[0] * o[6]) * k;
    r[8] = (o[4] * o[9] - o[8] * o[5]) * k;
    r[9] = (o[8] * o[1] - o[0] * o[9]) * k;
    r[10] = (o[0] * o[5] - o[4] * o[1]) * k;
    const float tx = o[12], ty = o[13], tz = o[14];
    r[12] = -(r[0] * tx + r[4] * ty + r[8] * tz);
    r[13] = -(r[1] * tx + r[5] * ty + r[9] * tz);
    r[14] = -(r[2] * tx + r[6] * ty + r[10] * tz);
    r[3] = r[7] = r[11] = 0.0f;
    r[15] = 1.0f;
    std::memcpy(m, r, sizeof m);
}
