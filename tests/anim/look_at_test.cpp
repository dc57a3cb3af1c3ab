// Matrix4::MakeLookAt against the GLU it replaces: the same sixteen floats
// as gluLookAt on an identity model-view matrix, read back from GL.

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cctype>
#include <cmath>
#include <ostream>
#include <string>

#include "anim/matrix4.h"
#include "anim/vec3.h"
#include "tests/support/gl_offscreen.h"

namespace {

struct LookAtCase {
    const char* name;
    Vec3 eye, centre, up;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure. It
// has to stay in the same namespace as LookAtCase to be found.
void PrintTo(const LookAtCase& c, std::ostream* out) { *out << c.name; }

// The camera's calls always pass floats widened to double; so does this.
Matrix4 FromGlu(const LookAtCase& c) {
    // Needs a current GL context. gluLookAt multiplies onto the current matrix, so without the
    // identity load the result would include what the previous call left there.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(c.eye.x, c.eye.y, c.eye.z, c.centre.x, c.centre.y, c.centre.z, c.up.x, c.up.y, c.up.z);
    Matrix4 m;
    // GL hands the matrix back column by column, so the translation ends up in elements 12 to 14.
    glGetFloatv(GL_MODELVIEW_MATRIX, m.m);
    return m;
}

// The names become test names below, so they must still differ once every character other than a
// letter or digit has turned into an underscore.
const LookAtCase Cases[] = {
    {"level view along -z", {0, 3, 4}, {0, 3, 0}, {0, 1, 0}},
    {"oblique", {1, 2, 3}, {-4, 5, -6}, {0, 1, 0}},
    {"negative z eye", {0, 0, -10}, {0, 0, 0}, {0, 1, 0}},
    {"negative z both", {-3.5f, 1.25f, -40}, {2, -7, -12.75f}, {0, 1, 0}},
    {"straight down the up vector", {0, 10, 0}, {0, 0, 0}, {0, 1, 0}},
    {"straight up the up vector", {2, -5, 1}, {2, 5, 1}, {0, 1, 0}},
    {"almost straight down", {0, 10, 0}, {1e-4f, 0, 0}, {0, 1, 0}},
    {"eye on the centre", {1, 2, 3}, {1, 2, 3}, {0, 1, 0}},
    {"eye on the centre at the origin", {0, 0, 0}, {0, 0, 0}, {0, 1, 0}},
    {"zero up", {1, 2, 3}, {4, 5, 6}, {0, 0, 0}},
    {"long and up not unit", {1, 2, 3}, {4, 5, 6}, {0, 5, 0}},
    {"up along z", {1, 2, 3}, {-2, 0.5f, 1}, {0, 0, 1}},
    {"tilted up", {7, -1, 2}, {0, 0, 0}, {1, 1, 0}},
    {"large distance", {1e5f, -2e5f, 3e5f}, {-1e5f, 5e4f, 0}, {0, 1, 0}},
    {"far eye looking home", {-3e6f, 1e6f, 2.5e6f}, {0, 0, 0}, {0, 1, 0}},
    {"large coordinates, short view", {12345.678f, -9876.5f, 4321.25f}, {12346.0f, -9876.0f, 4320.0f}, {0, 1, 0}},
    {"one float step apart", {1, 1, 1}, {1.0000001f, 1, 0.99999994f}, {0, 1, 0}},
    {"tiny view", {0, 0, 0}, {3e-20f, -2e-20f, 1e-20f}, {0, 1, 0}},
    // The squared length underflows to 0: GLU leaves the direction as it is.
    {"length underflows", {0, 0, 0}, {1e-25f, 2e-25f, -1e-25f}, {0, 1, 0}},
    {"mixed magnitudes", {1e-3f, 1e4f, -7}, {-2e-3f, 9999.5f, 30000}, {0, 1, 0}},
};

class LookAt : public ::testing::TestWithParam<LookAtCase> {
protected:
    // A fatal failure here keeps the test body from running, so no GL call is made without a
    // context.
    void SetUp() override { ASSERT_TRUE(gl.ok()) << gl.error(); }
    GlOffscreen gl{16, 16};
};

TEST_P(LookAt, MatchesGluLookAtOnTheIdentity) {
    const LookAtCase& c = GetParam();
    const Matrix4 expected = FromGlu(c);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    Matrix4 m;
    m.Set(9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9);  // nothing kept from before
    m.MakeLookAt(c.eye, c.centre, c.up);
    for (int i = 0; i < 16; ++i) {
        // The tolerance is absolute. For the distant eyes, where neighbouring floats lie much
        // further apart than 1e-6, it amounts to demanding the same float.
        EXPECT_NEAR(m[i], expected[i], 1e-6f) << "element " << i;
        EXPECT_TRUE(std::isfinite(m[i])) << "element " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LookAt, ::testing::ValuesIn(Cases), [](const auto& info) {
    std::string name;
    // GoogleTest takes only letters, digits and underscores: "level view along -z" becomes
    // level_view_along__z. The cast is there because isalnum is undefined for negative char
    // values.
    for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

}  // namespace
