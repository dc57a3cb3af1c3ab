#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "scene/scene.h"
#include "tests/support/constant_envelope.h"

namespace {

constexpr float HalfPi = 1.5707963f;

struct Motion {
    Vec3 position{0, 0, 0};
    Vec3 rotation{0, 0, 0};  // heading, pitch, bank
    Vec3 scale{1, 1, 1};
};

void SetMotion(SceneObject* object, const Motion& motion) {
    const float values[9] = {motion.position.x, motion.position.y, motion.position.z, motion.rotation.x,
                             motion.rotation.y, motion.rotation.z, motion.scale.x,    motion.scale.y,
                             motion.scale.z};
    for (int i = 0; i < 9; ++i) object->channels[i] = Constant(values[i]);
}

// A scene point through a renderer-space matrix, back in scene coordinates.
Vec3 Place(const Matrix4& m, const Vec3& p) {
    const float x = p.x, y = p.y, z = -p.z;
    return Vec3{m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
                -(m[2] * x + m[6] * y + m[10] * z + m[14])};
}

void ExpectNear(const Vec3& got, const Vec3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
}

struct PointCase {
    const char* name;
    Motion motion;
    Vec3 pivot;
    Vec3 point;
    Vec3 expected;
};

class ObjectTransform : public ::testing::TestWithParam<PointCase> {};

TEST_P(ObjectTransform, MapsSceneThePointWhereLightWavePutsIt) {
    const PointCase& c = GetParam();
    Scene scene;
    SceneObject* object = scene.AddObject();
    SetMotion(object, c.motion);
    object->pivot = c.pivot;
    object->Animate(0);
    object->ApplyParentChain();
    ExpectNear(Place(object->worldRenderMatrix, c.point), c.expected);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(object->worldRenderMatrix[i], object->localRenderMatrix[i]);
}

// The last two rows: heading, pitch and bank together, worked by hand in scene coordinates with
// LightWave's senses: heading h takes (x, y, z) to (x cos h + z sin h, y,
// z cos h - x sin h), pitch p to (x, y cos p - z sin p, y sin p + z cos p),
// bank b to (x cos b - y sin b, x sin b + y cos b, z). An object's point is
// pitched first, then headed, then banked, then scaled and placed.
//   All three pi/2, at (10, 20, 30): (1, 2, 3) -pitch-> (1, -3, 2)
//     -heading-> (2, -3, -1) -bank-> (3, 2, -1) -> (13, 22, 29).
//     (Camera order, bank first, gives (1, -3, 2); bank -pi/2 gives (-3, -2, -1).)
//   Heading -pi/2, pitch pi/2, bank pi, scale (2, 1, 1), pivot (1, 1, 1), at
//   (0, 0, 5): (1, 2, 4) -pivot-> (0, 1, 3) -pitch-> (0, -3, 1)
//     -heading-> (-1, -3, 0) -bank-> (1, 3, 0) -scale-> (2, 3, 0) -> (2, 3, 5).
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectTransform,
    ::testing::Values(PointCase{"Position", {{1, 2, 3}}, {}, {0, 0, 0}, {1, 2, 3}},
                      PointCase{"PivotGoesToOrigin", {}, {0, 1, 0}, {0, 1, 0}, {0, 0, 0}},
                      PointCase{"Heading", {{}, {HalfPi, 0, 0}}, {}, {0, 0, 1}, {1, 0, 0}},
                      PointCase{"Pitch", {{}, {0, HalfPi, 0}}, {}, {0, 1, 0}, {0, 0, 1}},
                      PointCase{"Bank", {{}, {0, 0, HalfPi}}, {}, {1, 0, 0}, {0, 1, 0}},
                      PointCase{"ScaleAfterRotation", {{}, {0, 0, HalfPi}, {2, 1, 1}}, {}, {1, 0, 0}, {0, 1, 0}},
                      PointCase{"EverythingTogether",
                                {{5, 0, 0}, {HalfPi, 0, 0}, {1, 1, 3}},
                                {0, 0, 1},
                                {0, 0, 2},
                                {6, 0, 0}},
                      PointCase{"QuarterTurns", {{10, 20, 30}, {HalfPi, HalfPi, HalfPi}}, {}, {1, 2, 3}, {13, 22, 29}},
                      PointCase{"MixedTurnsWithPivotAndScale",
                                {{0, 0, 5}, {-HalfPi, HalfPi, 2 * HalfPi}, {2, 1, 1}},
                                {1, 1, 1},
                                {1, 2, 4},
                                {2, 3, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ObjectTransform, PositionIsMirroredInZForTheRenderer) {
    Scene scene;
    SceneObject* object = scene.AddObject();
    SetMotion(object, {{1, 2, 3}});
    object->Animate(0);
    EXPECT_EQ(object->localRenderMatrix[12], 1.0f);
    EXPECT_EQ(object->localRenderMatrix[13], 2.0f);
    EXPECT_EQ(object->localRenderMatrix[14], -3.0f);
}

TEST(ObjectTransform, WithoutChannelsNothingMoves) {
    Scene scene;
    SceneObject* object = scene.AddObject();
    object->localRenderMatrix.MakeTranslation(4, 5, 6);
    object->Animate(10);
    EXPECT_EQ(object->localRenderMatrix[12], 4.0f);
    object->ApplyParentChain();
    EXPECT_EQ(object->worldRenderMatrix[13], 5.0f);
}

// A motion that gives fewer channels than the item has: the missing ones
// read as LightWave's defaults (0 for positions and angles, 1 for scales).
TEST(ObjectTransform, ChannelsTheFileLeavesOutReadAsDefaults) {
    Scene scene;
    SceneObject* object = scene.AddObject();
    object->channels[PositionX] = Constant(7);
    object->channels[ScaleY] = Constant(3);
    object->position.Set(9, 9, 9);
    object->Animate(0);
    EXPECT_EQ(object->position.x, 7.0f);
    EXPECT_EQ(object->position.y, 0.0f);
    EXPECT_EQ(object->rotation.x, 0.0f);
    EXPECT_EQ(object->scale.x, 1.0f);
    EXPECT_EQ(object->scale.y, 3.0f);
    EXPECT_EQ(object->scale.z, 1.0f);
    const Vec3 p = Place(object->localRenderMatrix, {1, 1, 1});
    EXPECT_FLOAT_EQ(p.x, 8.0f);
    EXPECT_FLOAT_EQ(p.y, 3.0f);
    EXPECT_FLOAT_EQ(p.z, 1.0f);

    Camera camera;
    camera.channels[0] = Constant(2);
    camera.Animate(0);
    EXPECT_EQ(camera.position.x, 2.0f);
    EXPECT_EQ(camera.position.z, 0.0f);
    EXPECT_EQ(camera.rotation.y, 0.0f);
}

TEST(ParentChain, ChildrenFollowEachKindOfParent) {
    Scene scene;
    SceneObject* parent = scene.AddObject();
    SetMotion(parent, {{10, 0, 0}});
    SceneObject* child = scene.AddObject();
    SetMotion(child, {{0, 0, 1}});
    child->parent.object = parent;
    child->parentKind = ObjectItem;
    parent->Animate(0);
    child->Animate(0);
    child->ApplyParentChain();
    ExpectNear(Place(child->worldRenderMatrix, {0, 0, 0}), {10, 0, 1});

    // A camera parent: its position and heading carry the child.
    Camera* camera = scene.AddCamera();
    camera->renderViewMatrix.MakeTranslation(-3, 0, 0);  // the view of a camera at (3, 0, 0)...
    camera->renderViewMatrix.RotateY(HalfPi);            // ...turned by heading pi/2
    child->parent = ItemReference{};
    child->parent.camera = camera;
    child->parentKind = CameraItem;
    child->ApplyParentChain();
    // The child's offset (0,0,1) is along the camera's view direction: +x in the scene.
    ExpectNear(Place(child->worldRenderMatrix, {0, 0, 0}), {4, 0, 0});

    // A light parent: only its position counts.
    Light* light = scene.AddLight();
    light->renderMatrix.MakeTranslation(0, 7, 0);
    child->parent = ItemReference{};
    child->parent.light = light;
    child->parentKind = LightItem;
    child->ApplyParentChain();
    ExpectNear(Place(child->worldRenderMatrix, {0, 0, 0}), {0, 7, 1});
}

TEST(ParentChain, GrandparentsComposeAndLoopsEnd) {
    Scene scene;
    SceneObject* a = scene.AddObject();
    SceneObject* b = scene.AddObject();
    SceneObject* c = scene.AddObject();
    SetMotion(a, {{1, 0, 0}});
    SetMotion(b, {{0, 2, 0}});
    SetMotion(c, {{0, 0, 3}});
    for (SceneObject* o : {a, b, c}) o->Animate(0);
    c->parent.object = b;
    b->parent.object = a;
    c->ApplyParentChain();
    ExpectNear(Place(c->worldRenderMatrix, {0, 0, 0}), {1, 2, 3});

    a->parent.object = c;  // a loop: c -> b -> a -> c -> ...
    c->ApplyParentChain();  // must return
    EXPECT_TRUE(std::isfinite(c->worldRenderMatrix[12]));
}

}  // namespace
