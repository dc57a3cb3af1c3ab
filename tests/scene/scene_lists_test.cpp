/*
 * Checks the scene's item lists and the pointer list behind GrowArray through their public calls:
 * growth, initial values, lookups, teardown and attaching to a system. Each scene test builds a
 * Scene of its own, fills it through the Add calls and sets fields through the pointers they
 * return, so no state passes between tests. The order of the Add calls matters where a lookup has
 * several candidates, since the earliest one added must win.
 */
#include <gtest/gtest.h>

#include <malloc.h>

#include "resources/grow_array.h"
#include "scene/scene.h"

namespace {

TEST(GrowArray, BlockHoldsExactlyCountSlots) {
    GrowArray<int> list;
    EXPECT_EQ(list.begin(), nullptr);
    int values[5] = {1, 2, 3, 4, 5};
    // With 8-byte pointers the bound after the fifth append is 5 * 8 + 2 * 8 + 1 = 57 bytes. A
    // list that doubled its capacity to 8 slots would need 64 and fail here.
    for (int i = 0; i < 5; ++i) {
        list.Append(&values[i]);
        EXPECT_EQ(list.count(), static_cast<uint32_t>(i + 1));
        // The allocator may round up a little, never to a second slot's worth more.
        EXPECT_LT(malloc_usable_size(list.begin()), sizeof(int*) * (i + 1) + 2 * sizeof(int*) + 1);
    }
    // Read back only after the last append, so entries lost or moved while the block grew would
    // show.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(list[i], &values[i]);
}

TEST(SceneLists, NewItemsHaveTheirInitialState) {
    Scene scene;
    SceneObject* object = scene.AddObject();
    EXPECT_EQ(object->scene, &scene);
    // Objects start at -1 rather than 0, so an object nobody has numbered is not taken for number
    // 0.
    EXPECT_EQ(object->id, -1);
    EXPECT_EQ(object->morphTargetId, -1);
    EXPECT_EQ(object->flags, 0u);
    EXPECT_FALSE(object->fileName || object->itemName || object->layerName);
    EXPECT_EQ(object->localRenderMatrix[0], 1.0f);
    EXPECT_EQ(object->localRenderMatrix[12], 0.0f);
    Surface* surface = scene.AddSurface();
    EXPECT_EQ(surface->surfaceFlags, SurfaceCreated);
    EXPECT_FALSE(surface->name);
    EXPECT_EQ(surface->layerCount, 0u);
    Light* light = scene.AddLight();
    EXPECT_EQ(light->lightType, Positional);
    EXPECT_EQ(light->falloff, 0);
    EXPECT_EQ(scene.objectCount() + scene.surfaceCount() + scene.lightCount(), 3u);
}

TEST(SceneLists, LookupsTakeTheFirstMatchAndSkipUnnamedItems) {
    Scene scene;
    EXPECT_EQ(scene.FindObjectWithId(0), nullptr);
    EXPECT_EQ(scene.FindSurface("A"), nullptr);

    // Added first and given no file name, so every search by name below has to pass over it to
    // reach layer1.
    SceneObject* unnamed = scene.AddObject();
    unnamed->id = 0;
    SceneObject* layer1 = scene.AddObject();
    layer1->fileName = "BOX.LWO";
    layer1->layer = 1;
    layer1->id = 1;
    SceneObject* layer2 = scene.AddObject();
    layer2->fileName = "BOX.LWO";
    layer2->layer = 2;
    layer2->id = 1;  // a duplicate number: the first wins

    EXPECT_EQ(scene.FindObjectWithId(1), layer1);
    EXPECT_EQ(scene.FindObjectOfFile("BOX.LWO"), layer1);
    EXPECT_EQ(scene.FindObjectOfFile("box.lwo"), nullptr) << "item names match exactly";
    EXPECT_EQ(scene.FindObjectLayer("BOX.LWO", 2), layer2);
    EXPECT_EQ(scene.FindObjectLayer("BOX.LWO", 0x10002), layer2) << "only the low 16 bits count";
    EXPECT_EQ(scene.FindObjectLayer("BOX.LWO", 3), nullptr);
    EXPECT_EQ(scene.FindObjectOfFile(""), nullptr) << "an object without file name never matches";

    scene.AddSurface();  // unnamed
    Surface* steel = scene.AddSurface();
    steel->name = "Steel";
    EXPECT_EQ(scene.FindSurface("Steel"), steel);
    EXPECT_EQ(scene.FindSurface("steel"), nullptr);
    EXPECT_EQ(scene.FindSurface(""), nullptr);

    // c0 keeps its initial id and must still be found as camera 0, unlike a new object, whose id
    // is -1.
    Camera* c0 = scene.AddCamera();
    Camera* c1 = scene.AddCamera();
    c1->id = 1;
    EXPECT_EQ(scene.FindCamera(0), c0);
    EXPECT_EQ(scene.FindCamera(1), c1);
    EXPECT_EQ(scene.FindLight(0), nullptr);
}

TEST(SceneLists, DestroyEmptiesTheScene) {
    Scene scene;
    scene.AddObject()->channels[0] = std::make_unique<Envelope>();
    scene.AddOscillator();
    scene.AddCamera();
    // Points at an item of the scene's own list. Destroy has to reset it along with the lists, or
    // it would refer to a camera the scene no longer holds.
    scene.currentCamera = scene.cameras[0];
    scene.Destroy();
    EXPECT_EQ(scene.objectCount() + scene.cameraCount() + scene.oscillatorCount(), 0u);
    EXPECT_EQ(scene.currentCamera, nullptr);
    scene.Destroy();  // twice is harmless
}

}  // namespace

#include "system/system.h"

namespace {

TEST(SceneAttach, SecondAttachKeepsTheFirstSystemAndRegistersOnce) {
    // Declared before the scene, so they are destroyed after it and outlive the scene attached to
    // them.
    System first, second;
    Scene scene;
    scene.Attach(&first);
    scene.Attach(&second);
    EXPECT_EQ(scene.system, &first);
    EXPECT_EQ(first.textureCache.clientCount(), 1u);
    EXPECT_EQ(second.textureCache.clientCount(), 0u);
}

}  // namespace
