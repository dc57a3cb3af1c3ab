/*
 * Checks the matrix and vector arithmetic on values small enough to work out by hand. Most matrix
 * tests build a transform from translations, rotations or raw elements, then either push a point
 * through it with Apply or compare all sixteen elements. The convention behind all of them is that
 * a later call acts after what the matrix already holds, so the order of calls is part of each
 * expected value. The inverse tests multiply a matrix by its inverse and look for the identity.
 * Degenerate input has its own expectations: a zero vector, a singular matrix and views without a
 * direction.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "anim/matrix4.h"
#include "anim/vec3.h"

namespace {

constexpr float Pi = 3.14159265358979f;

// Treats p as a column vector with w = 1: elements 0 to 2, 4 to 6 and 8 to 10 are the columns, 12
// to 14 the translation. The bottom row is ignored, so this suits affine matrices only.
Vec3 Apply(const Matrix4& m, const Vec3& p) {
    return Vec3{m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

void ExpectNear(const Vec3& got, const Vec3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
}

// A tolerance of 0 asks for equal values, which the identity products below rely on.
void ExpectNear(const Matrix4& got, const Matrix4& want, float tolerance = 1e-5f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "element " << i;
}

Matrix4 Identity() {
    Matrix4 m;
    m.SetIdentity();
    return m;
}

Matrix4 Sample() {
    Matrix4 m;
    m.Set(1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1);
    return m;
}

TEST(Matrix4, ZeroRotationsLeaveIdentityBitForBit) {
    Matrix4 m = Identity();
    m.RotateX(0);
    m.RotateY(0);
    m.RotateZ(0);
    const Matrix4 identity = Identity();
    // Comparing bytes is stricter than comparing values: a -0 left by a product with sin(0) equals
    // 0 as a float but has another bit pattern.
    EXPECT_EQ(std::memcmp(m.m, identity.m, sizeof m.m), 0);
}

// Each rotation, applied after a translation, rotates the translated point
// the right-handed way about its axis.
struct RotationCase {
    const char* name;
    // A pointer to the member function lets one test body serve all three axes.
    void (Matrix4::*rotate)(float);
    Vec3 translation;
    Vec3 expected;
};

class Rotation : public ::testing::TestWithParam<RotationCase> {};

TEST_P(Rotation, QuarterTurnOfTranslatedOrigin) {
    const RotationCase& c = GetParam();
    Matrix4 m;
    m.MakeTranslation(c.translation.x, c.translation.y, c.translation.z);
    (m.*c.rotate)(Pi / 2);
    // The origin first moves to the translation and is then turned. For Z, (1, 2) becomes (-2, 1)
    // and z stays 3. Were the rotation applied first, the origin would not move and the result
    // would be (1, 2, 3).
    ExpectNear(Apply(m, Vec3{0, 0, 0}), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Rotation,
                         ::testing::Values(RotationCase{"Z", &Matrix4::RotateZ, {1, 2, 3}, {-2, 1, 3}},
                                           RotationCase{"X", &Matrix4::RotateX, {1, 2, 3}, {1, -3, 2}},
                                           RotationCase{"Y", &Matrix4::RotateY, {1, 2, 3}, {3, 2, -1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Matrix4, RotationsComposeInCallOrder) {
    // RotateX then RotateY: Ry * Rx. The x-axis point (0,1,0) goes to (0,0,1) by Rx,
    // then to (1,0,0) by Ry.
    Matrix4 m = Identity();
    m.RotateX(Pi / 2);
    m.RotateY(Pi / 2);
    ExpectNear(Apply(m, Vec3{0, 1, 0}), Vec3{1, 0, 0});
}

TEST(Matrix4, ProductsWithIdentity) {
    const Matrix4 a = Sample();
    Matrix4 m = Identity();
    m.Multiply(a);
    // Products with 0 and 1 and sums with 0 are exact in floating point, so no tolerance is
    // needed.
    ExpectNear(m, a, 0);
    ExpectNear(Matrix4::Product(a, Identity()), a, 0);
    ExpectNear(Matrix4::Product(Identity(), a), a, 0);
}

TEST(Matrix4, ProductAppliesFirstOperandFirst) {
    Matrix4 t1, t2;
    t1.MakeTranslation(1, 0, 0);
    t2.MakeTranslation(0, 2, 0);
    const Matrix4 p = Matrix4::Product(t1, t2);
    // Translations commute, so these three lines only show that both offsets arrive. The order of
    // the operands is settled by the rotation cases below.
    EXPECT_FLOAT_EQ(p[12], 1);
    EXPECT_FLOAT_EQ(p[13], 2);
    EXPECT_FLOAT_EQ(p[14], 0);

    // Rotation then translation differs from translation then rotation.
    Matrix4 r = Identity();
    r.RotateZ(Pi / 2);
    // r first: (1, 0, 0) turns to (0, 1, 0), then moves to (1, 1, 0). With t1 first the point
    // moves to (2, 0, 0) and then turns to (0, 2, 0).
    ExpectNear(Apply(Matrix4::Product(r, t1), Vec3{1, 0, 0}), Vec3{1, 1, 0});
    ExpectNear(Apply(Matrix4::Product(t1, r), Vec3{1, 0, 0}), Vec3{0, 2, 0});

    // Multiply(b) is this <- b * this, the same as Product(this, b).
    Matrix4 m = t1;
    m.Multiply(r);
    ExpectNear(m, Matrix4::Product(t1, r));
}

TEST(Matrix4, InvertRigidUndoesRotationAndTranslation) {
    Matrix4 m;
    m.MakeTranslation(3, -2, 5);
    m.RotateY(0.7f);
    m.RotateX(-0.3f);
    Matrix4 inverse = m;
    inverse.InvertRigid();
    // Both orders are tried, since a wrong translation part could otherwise go unnoticed on one
    // side.
    ExpectNear(Matrix4::Product(m, inverse), Identity());
    ExpectNear(Matrix4::Product(inverse, m), Identity());
}

// Pins down the precondition of InvertRigid: rotation and translation only. With a scale of 2 the
// product does not return to 1, so a matrix that may carry scale needs InvertAffine.
TEST(Matrix4, InvertRigidDoesNotInvertScale) {
    Matrix4 m;
    m.Set(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 1, 1, 1);
    Matrix4 inverse = m;
    inverse.InvertRigid();
    const Matrix4 p = Matrix4::Product(m, inverse);
    EXPECT_NE(p[0], 1.0f);
}

TEST(Vec3, CrossAndNormalize) {
    const Vec3 c = Vec3::Cross(Vec3{1, 0, 0}, Vec3{0, 1, 0});
    ExpectNear(c, Vec3{0, 0, 1});
    Vec3 v{3, 0, 4};
    // The length is 5, giving 0.6 and 0.8. Normalize does not guard against length 0: the result
    // is not finite, so a caller that may hold a zero vector has to test for it first.
    v.Normalize();
    ExpectNear(v, Vec3{0.6f, 0, 0.8f});
    Vec3 zero{0, 0, 0};
    zero.Normalize();
    EXPECT_FALSE(std::isfinite(zero.x));
}

}  // namespace

namespace {

TEST(Matrix4, InvertAffineUndoesScaleToo) {
    Matrix4 m;
    m.MakeTranslation(1, -2, 3);
    m.RotateZ(0.4f);
    Matrix4 s;
    s.Set(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1);
    // The scale acts last and differs per axis, so it also stretches the translation and leaves
    // the columns no longer at right angles. A transposed rotation would not undo this.
    m.Multiply(s);
    Matrix4 inverse = m;
    inverse.InvertAffine();
    const Matrix4 p = Matrix4::Product(m, inverse);
    Matrix4 identity;
    identity.SetIdentity();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(p[i], identity[i], 1e-5f) << i;

    Matrix4 singular;
    // The upper 3x3 part is all zero and has no inverse. InvertAffine then yields the exact
    // identity and drops the translation of 5, 5, 5 as well.
    singular.Set(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 5, 5, 1);
    singular.InvertAffine();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(singular[i], identity[i]);
}

}  // namespace

namespace {

// Without GL at hand: the plain view and the two views GLU cannot build,
// which keep zero rows (as gluLookAt's do) rather than NaN.
TEST(Matrix4, LookAtPlainAndDegenerateViews) {
    struct Case {
        const char* name;
        Vec3 eye, centre;
        float expected[16];
    };
    // In "from the right" the view direction is (-1, 0, 0), so side is (0, 0, -1) and up (0, 1,
    // 0). These and the negated direction form the rows. The translation is the eye (4, 1, 0) seen
    // through them and negated: 0, -1, -4.
    const Case cases[] = {
        {"from +z at the origin", {0, 0, 5}, {0, 0, 0}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1}},
        {"from the right", {4, 1, 0}, {0, 1, 0}, {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, -1, -4, 1}},
        // Looking down the up vector: no side, so no up either; only the view row.
        {"straight down", {0, 10, 0}, {0, 0, 0}, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, -10, 1}},
        // Eye on the centre: no direction at all; only the homogeneous 1 is left.
        {"eye on the centre", {1, 2, 3}, {1, 2, 3}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        Matrix4 m;
        m.MakeLookAt(c.eye, c.centre, Vec3{0, 1, 0});
        // Exact comparison works because these views lie along the axes. It accepts -0 for 0, but
        // a NaN equals nothing and fails.
        for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], c.expected[i]) << c.name << ", element " << i;
    }
}

}  // namespace
