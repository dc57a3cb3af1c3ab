#pragma once
// A 4x4 transform in OpenGL's column-major order (element of row r, column c
// at index 4c + r), transforming column vectors: p' = M * p. It goes to and
// comes from glLoadMatrixf / glMultMatrixf / glGetFloatv unchanged.

#include "anim/vec3.h"

struct Matrix4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    Matrix4& Set(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8, float m9,
                 float m10, float m11, float m12, float m13, float m14, float m15);
    void SetIdentity();
    // T(x, y, z).
    void MakeTranslation(float x, float y, float z);
    // The view gluLookAt multiplies onto the identity: from `eye` towards
    // `centre`, `up` fixing the roll. Worked in GLU's float order so the two
    // agree, and like GLU it leaves the rows it cannot build zero (eye on
    // the centre, up along the view) instead of producing NaN.
    void MakeLookAt(const Vec3& eye, const Vec3& centre, const Vec3& up);
    // this <- b * this: the existing transform first, then b.
    void Multiply(const Matrix4& b);
    // b * a: a first, then b. Neither operand changes.
    static Matrix4 Product(const Matrix4& a, const Matrix4& b);
    // this <- R(angle) * this, right-handed rotations about x, y and z; radians.
    void RotateX(float angle);
    void RotateY(float angle);
    void RotateZ(float angle);
    // In-place inverse of a rotation-plus-translation matrix; anything else
    // (scale, shear) does not come out inverted.
    void InvertRigid();
    // In-place inverse of any affine matrix (rotation, scale, translation);
    // a singular one becomes the identity.
    void InvertAffine();

    float& operator[](int i) { return m[i]; }
    float operator[](int i) const { return m[i]; }
};
