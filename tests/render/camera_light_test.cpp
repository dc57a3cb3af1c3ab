#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <memory>
#include <thread>

#include "scene/scene.h"
#include "tests/support/constant_envelope.h"
#include "system/platform/platform.h"
#include "system/system.h"
#include "tests/support/gl_offscreen.h"

namespace {

constexpr float HalfPi = 1.5707963f;

void Place(Camera* camera, Vec3 position, Vec3 rotation = {}) {
    const float values[6] = {position.x, position.y, position.z, rotation.x, rotation.y, rotation.z};
    for (int i = 0; i < 6; ++i) camera->channels[i] = Constant(values[i]);
}

// A scene point in the camera's eye space (renderer coordinates: looking down -z).
Vec3 EyeOf(const Camera& camera, Vec3 p) {
    const Matrix4& m = camera.worldRenderViewMatrix;
    const float x = p.x, y = p.y, z = -p.z;
    return Vec3{m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
                m[2] * x + m[6] * y + m[10] * z + m[14]};
}

void ExpectStraightAhead(const Camera& camera, Vec3 point, float distance) {
    const Vec3 eye = EyeOf(camera, point);
    EXPECT_NEAR(eye.x, 0, 1e-4f);
    EXPECT_NEAR(eye.y, 0, 1e-4f);
    EXPECT_NEAR(eye.z, -distance, 1e-4f);
}

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok()) << gl.error();
        System::SetDefaults(system.settings);
        system.letterboxHeight = 360;
    }
    GlOffscreen gl{640, 480};
    System system;
    Scene scene;
};

TEST_F(CameraTest, AtTheOriginTheProjectionIsThePerspectiveAlone) {
    Camera* camera = scene.AddCamera();
    camera->SetupViewport(&system);
    Place(camera, {0, 0, 0});
    camera->Animate(0);
    camera->ApplyParentChain();
    camera->LoadProjection();
    GLfloat loaded[16], expected[16];
    glGetFloatv(GL_PROJECTION_MATRIX, loaded);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(34.71f, 640.0 / 480.0, 0.1f, -1.0);
    glGetFloatv(GL_PROJECTION_MATRIX, expected);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(loaded[i], expected[i]) << i;
    EXPECT_FLOAT_EQ(camera->fieldOfView, 34.71f);
}

TEST_F(CameraTest, PositionHeadingAndTarget) {
    Camera* camera = scene.AddCamera();
    camera->SetupViewport(&system);
    Place(camera, {0, 0, -10});
    camera->Animate(0);
    camera->ApplyParentChain();
    ExpectStraightAhead(*camera, {0, 0, 0}, 10);

    Place(camera, {0, 0, 0}, {HalfPi, 0, 0});
    camera->Animate(0);
    camera->ApplyParentChain();
    ExpectStraightAhead(*camera, {5, 0, 0}, 5);

    // With a target the rotation channels do nothing.
    Vec3 target{0, 3, 0};
    camera->target = &target;
    Place(camera, {0, 3, -4}, {1.0f, 0.5f, 0.2f});
    camera->Animate(0);
    camera->ApplyParentChain();
    ExpectStraightAhead(*camera, target, 4);
}

// Heading, pitch and bank together, worked by hand in scene coordinates:
// heading h takes (x, y, z) to (x cos h + z sin h, y, z cos h - x sin h),
// pitch p to (x, y cos p - z sin p, y sin p + z cos p), bank b to
// (x cos b - y sin b, x sin b + y cos b, z). The camera's own point (1, 2, 3)
// (right, up, ahead) is banked first, then pitched, then headed, then placed;
// the view must bring that scene point back to eye (1, 2, -3).
//   All three pi/2, at (10, 20, 30): (1, 2, 3) -bank-> (-2, 1, 3)
//     -pitch-> (-2, -3, 1) -heading-> (1, -3, 2) -> (11, 17, 32).
//     (The object's order, pitch first, would give (3, 2, -1); bank -pi/2 (-1, -3, -2).)
//   Heading pi, pitch -pi/2, bank pi/2, at (0, 0, -10): (1, 2, 3) -bank-> (-2, 1, 3)
//     -pitch-> (-2, 3, -1) -heading-> (2, 3, 1) -> (2, 3, -9).
TEST(CameraView, HeadingPitchAndBankTogether) {
    struct Case {
        Vec3 position, rotation, scenePoint;
    };
    const Case cases[] = {
        {{10, 20, 30}, {HalfPi, HalfPi, HalfPi}, {11, 17, 32}},
        {{0, 0, -10}, {2 * HalfPi, -HalfPi, HalfPi}, {2, 3, -9}},
    };
    for (const Case& c : cases) {
        Camera camera;  // no target: no GL needed
        Place(&camera, c.position, c.rotation);
        camera.Animate(0);
        camera.ApplyParentChain();
        const Vec3 eye = EyeOf(camera, c.scenePoint);
        EXPECT_NEAR(eye.x, 1, 1e-4f) << c.scenePoint.x;
        EXPECT_NEAR(eye.y, 2, 1e-4f) << c.scenePoint.x;
        EXPECT_NEAR(eye.z, -3, 1e-4f) << c.scenePoint.x;
    }
}

// Animation runs without GL: a camera with a target, animated on a thread
// that has no context, gets the view gluLookAt builds for the same eye,
// centre and up (z negated) on this thread's context.
TEST_F(CameraTest, TargetViewNeedsNoGlContext) {
    struct Case {
        Vec3 position, target;
    };
    const Case cases[] = {
        {{0, 3, -4}, {0, 3, 0}},
        {{12.5f, -7, 30}, {-2, 1.5f, -8}},
        {{0, 10, 0}, {0, 0, 0}},  // straight down: GLU's degenerate view
        {{1, 2, 3}, {1, 2, 3}},   // eye on the target
    };
    for (const Case& c : cases) {
        Camera camera;
        Vec3 target = c.target;
        camera.target = &target;
        Place(&camera, c.position, {1.0f, 0.5f, 0.2f});
        bool contextOnThread = true;
        std::thread animator([&] {
            contextOnThread = platform::HasCurrentGLContext();
            camera.Animate(0);
        });
        animator.join();
        ASSERT_FALSE(contextOnThread);

        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(c.position.x, c.position.y, -c.position.z, c.target.x, c.target.y, -c.target.z, 0.0, 1.0, 0.0);
        GLfloat expected[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, expected);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(camera.renderViewMatrix[i], expected[i], 1e-6f) << c.position.x << ", element " << i;
        EXPECT_FLOAT_EQ(camera.rotation.x, 0) << "the rotation channels stay unread";
    }
}

TEST_F(CameraTest, ParentedCameraIsPlacedInItsParentsSpace) {
    SceneObject* carrier = scene.AddObject();
    for (int i = 0; i < 9; ++i) carrier->channels[i] = Constant(i == 0 ? 10.0f : i >= 6 ? 1.0f : 0.0f);
    carrier->Animate(0);
    Camera* camera = scene.AddCamera();
    camera->SetupViewport(&system);
    Place(camera, {0, 0, -5});
    camera->parent.object = carrier;
    camera->parentKind = ObjectItem;
    camera->Animate(0);
    camera->ApplyParentChain();
    ExpectStraightAhead(*camera, {10, 0, 0}, 5);
}

TEST_F(CameraTest, LetterboxBand) {
    system.settings.letterbox = 1;
    Camera* camera = scene.AddCamera();
    camera->SetupViewport(&system);
    EXPECT_EQ(camera->viewportHeight, 360);
    EXPECT_FLOAT_EQ(camera->aspect, 640.0f / 360.0f);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 60);
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 360);
}

TEST_F(CameraTest, FarPointsAreStillDrawn) {
    Camera* camera = scene.AddCamera();
    camera->SetupViewport(&system);
    Place(camera, {0, 0, 0});
    camera->Animate(0);
    camera->ApplyParentChain();
    camera->LoadProjection();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(1, 1, 1);
    glBegin(GL_QUADS);  // a big square 1000 units ahead (renderer z = -1000)
    glVertex3f(-100, -100, -1000);
    glVertex3f(100, -100, -1000);
    glVertex3f(100, 100, -1000);
    glVertex3f(-100, 100, -1000);
    glEnd();
    const PixelImage image = gl.ReadPixels();
    EXPECT_EQ(image.At(320, 240), (Rgba{255, 255, 255, 255}));
}

class LightTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(gl.ok()) << gl.error(); }
    GlOffscreen gl{64, 64};
    Scene scene;
};

struct FalloffCase {
    int32_t falloff;
    float range;
    float constant, linear, quadratic;
};

TEST_F(LightTest, AttenuationFromFalloff) {
    const FalloffCase cases[] = {
        {0, 10, 1, 0, 0}, {1, 10, 0, 0.2f, 0}, {2, 10, 0, 0, 0.1f}, {3, 10, 0, 0, 0.1f},
        {1, 0, 1, 0, 0},  // a zero range keeps no falloff instead of an infinite one
        {9, 10, 1, 0, 0},  // unknown types: none
    };
    for (const FalloffCase& c : cases) {
        Light light;
        light.falloff = c.falloff;
        light.range = c.range;
        light.Apply();
        GLfloat constant, linear, quadratic;
        glGetLightfv(GL_LIGHT1, GL_CONSTANT_ATTENUATION, &constant);
        glGetLightfv(GL_LIGHT1, GL_LINEAR_ATTENUATION, &linear);
        glGetLightfv(GL_LIGHT1, GL_QUADRATIC_ATTENUATION, &quadratic);
        EXPECT_FLOAT_EQ(constant, c.constant) << c.falloff << "/" << c.range;
        EXPECT_FLOAT_EQ(linear, c.linear) << c.falloff << "/" << c.range;
        EXPECT_FLOAT_EQ(quadratic, c.quadratic) << c.falloff << "/" << c.range;
    }
}

TEST_F(LightTest, SlotsPositionsAndColour) {
    Light* point = scene.AddLight();
    point->id = 0;
    point->color[0] = 0.5f;
    for (int i = 0; i < 3; ++i) point->channels[i] = Constant(static_cast<float>(i + 1));
    point->Animate(0);
    point->Apply();
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    GLfloat position[4], diffuse[4];
    glGetLightfv(GL_LIGHT1, GL_POSITION, position);  // eye coordinates: the translation applied
    EXPECT_FLOAT_EQ(position[0], 1);
    EXPECT_FLOAT_EQ(position[1], 2);
    EXPECT_FLOAT_EQ(position[2], -3);
    EXPECT_FLOAT_EQ(position[3], 1);
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[0], 0.5f);
    EXPECT_FLOAT_EQ(diffuse[3], 1);

    Light* sun = scene.AddLight();
    sun->id = 2;
    sun->lightType = Directional;
    for (int i = 0; i < 3; ++i) sun->channels[i] = Constant(i == 1 ? 10.0f : 0.0f);
    sun->Animate(0);
    sun->Apply();
    glGetLightfv(GL_LIGHT3, GL_POSITION, position);
    EXPECT_FLOAT_EQ(position[1], 10);
    EXPECT_FLOAT_EQ(position[3], 0) << "a direction, not a point";

    Light* extra = scene.AddLight();
    extra->id = 7;  // no slot: skipped
    extra->Apply();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(LightTest, AnimatesWithoutGlContext) {
    Light light;
    for (int i = 0; i < 3; ++i) light.channels[i] = Constant(static_cast<float>(i + 1));
    bool contextOnThread = true;
    std::thread animator([&] {
        contextOnThread = platform::HasCurrentGLContext();
        light.Animate(0);
    });
    animator.join();
    ASSERT_FALSE(contextOnThread);
    const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, -3, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(light.renderMatrix[i], expected[i]) << i;
}

TEST_F(LightTest, DirectionalLightLightsUpwardFacesOnly) {
    Light sun;
    sun.lightType = Directional;
    sun.position = {0, 10, 0};
    sun.color[0] = sun.color[1] = sun.color[2] = 1;
    glEnable(GL_LIGHTING);
    const GLfloat black[4] = {0, 0, 0, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    sun.Apply();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0.2f, 0.2f, 0.2f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const GLfloat white[4] = {1, 1, 1, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
    glDisable(GL_CULL_FACE);
    glBegin(GL_QUADS);
    glNormal3f(0, 1, 0);  // left half faces up
    glVertex2f(-1, -1);
    glVertex2f(0, -1);
    glVertex2f(0, 1);
    glVertex2f(-1, 1);
    glNormal3f(0, -1, 0);  // right half faces down
    glVertex2f(0, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(0, 1);
    glEnd();
    const PixelImage image = gl.ReadPixels();
    EXPECT_EQ(image.At(16, 32), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(image.At(48, 32), (Rgba{0, 0, 0, 255}));
}

}  // namespace
