// The pass after the last line: parent numbers of every kind become
// pointers, and rings of parents are cut so that every chain ends.

#include <set>

#include "lws_test_support.h"

namespace {

using LwsResolve = LwsTest;

// The item a reference points at, whatever its kind.
const void* ParentOf(const ItemReference& parent, uint8_t kind) {
    // The kind picks which member of the reference is meant, so the two must always be passed as a
    // pair from the same item.
    switch (kind) {
        case ObjectItem: return parent.object;
        case CameraItem: return parent.camera;
        case LightItem: return parent.light;
        default: return nullptr;
    }
}

// Walks every item's chain; true when each one ends within the item count.
bool EveryChainEnds(const Scene& scene) {
    // A chain without a repeat can visit no more items than the scene has, so a walk that goes on
    // longer must be in a ring.
    const uint32_t items = scene.objectCount() + scene.cameraCount() + scene.lightCount();
    auto walk = [&](const ItemReference* parent, uint8_t kind) {
        // One look more than there are items, since the last look has to find the empty reference.
        // With A under B and B under nothing, the walk from A sees B and then null.
        for (uint32_t steps = 0; steps <= items; ++steps) {
            const void* item = ParentOf(*parent, kind);
            if (item == nullptr) return true;
            switch (kind) {
                // The kind is taken before `parent` moves on. In the other order it would be read
                // through the new reference, from the wrong item.
                case ObjectItem: kind = parent->object->parentKind, parent = &parent->object->parent; break;
                case CameraItem: kind = parent->camera->parentKind, parent = &parent->camera->parent; break;
                default: kind = parent->light->parentKind, parent = &parent->light->parent; break;
            }
        }
        return false;
    };
    for (SceneObject* object : scene.objects)
        if (!walk(&object->parent, object->parentKind)) return false;
    for (Camera* camera : scene.cameras)
        if (!walk(&camera->parent, camera->parentKind)) return false;
    for (Light* light : scene.lights)
        if (!walk(&light->parent, light->parentKind)) return false;
    return true;
}

// Numbers count separately for each kind and start at 0: Camera 1 is the second camera, and Object
// 1 is Root, which appears only after the light that names it.
TEST_F(LwsResolve, ParentsAcrossKindsAreFoundByNumberAfterTheLastLine) {
    lws::SceneWriter writer;
    // Parents named before they exist: found after the file is read.
    writer.AddNullObject("Child")
        .ParentItem(lws::ItemId(lws::ItemKind::Camera, 1))
        .AddCamera()
        .ParentItem(lws::ItemId(lws::ItemKind::Light, 0))
        .AddCamera()
        .AddLight()
        .ParentItem(lws::ItemId(lws::ItemKind::Object, 1))
        .AddNullObject("Root")
        .AddLight()
        .ParentItem(lws::ItemId(lws::ItemKind::Light, 7));  // no such light
    ASSERT_TRUE(Load(writer));
    EXPECT_EQ(scene.objects[0]->parent.camera, scene.cameras[1]);
    EXPECT_EQ(scene.objects[0]->parentKind, CameraItem);
    EXPECT_EQ(scene.cameras[0]->parent.light, scene.lights[0]);
    EXPECT_FALSE(scene.cameras[1]->parent.IsSet());
    EXPECT_EQ(scene.lights[0]->parent.object, scene.objects[1]);
    EXPECT_FALSE(scene.objects[1]->parent.IsSet());
    EXPECT_FALSE(scene.lights[1]->parent.IsSet());
    // A number that matches no item is cleared and not left behind for later code to look up.
    EXPECT_EQ(scene.lights[1]->parent.number, 0u);
    EXPECT_TRUE(EveryChainEnds(scene));
}

TEST_F(LwsResolve, RingsOfParentsAreCutWhereTheyClose) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;  // after the header
        uint32_t parentless;             // items left without a parent
    };
    // The first digit of an id gives the kind, 1 for objects, 2 for lights and 3 for cameras, and
    // the rest is the number within it. In the tail case D hangs under A, A under B, and B and C
    // under each other; one cut between B and C is enough, so 1 of 4 items is left without a
    // parent.
    const Case cases[] = {
        // A bone parented to its own object makes the object its own parent.
        {"own parent through a bone", {"AddNullObject A", "AddBone", "BoneName Arm", "ParentItem 10000000"}, 1},
        {"two objects",
         {"AddNullObject A", "ParentItem 10000001", "AddNullObject B", "ParentItem 10000000"}, 1},
        {"object, camera, light",
         {"AddNullObject A", "ParentItem 30000000", "AddCamera", "ParentItem 20000000", "AddLight",
          "ParentItem 10000000"},
         1},
        {"a tail into a ring",
         {"AddNullObject A", "ParentItem 10000001", "AddNullObject B", "ParentItem 10000002", "AddNullObject C",
          "ParentItem 10000001", "AddNullObject D", "ParentItem 10000000"},
         1},
        {"two rings", {"AddNullObject A", "ParentItem 10000000", "AddLight", "ParentItem 20000000"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene target;
        target.Attach(&system);
        lws::SceneWriter writer;
        for (const std::string& line : c.lines) writer.Line(line);
        ASSERT_TRUE(Load(writer, &target));
        EXPECT_TRUE(EveryChainEnds(target));
        // Ended chains alone would also pass if every parent were thrown away. Counting the items
        // without one shows that only a single link per ring was cut.
        uint32_t parentless = 0;
        for (SceneObject* object : target.objects) parentless += !object->parent.IsSet();
        for (Camera* camera : target.cameras) parentless += !camera->parent.IsSet();
        for (Light* light : target.lights) parentless += !light->parent.IsSet();
        EXPECT_EQ(parentless, c.parentless);
    }
}

TEST_F(LwsResolve, TheLinkThatClosesARingIsTheOneCut) {
    lws::SceneWriter writer;
    writer.Line("AddNullObject A").Line("ParentItem 10000001").Line("AddNullObject B").Line("ParentItem 10000000");
    ASSERT_TRUE(Load(writer));
    // A's link is handled first and stands. B's link back to A would close the ring, so B is the
    // one that loses its parent.
    EXPECT_EQ(scene.objects[0]->parent.object, scene.objects[1]);
    EXPECT_FALSE(scene.objects[1]->parent.IsSet());
}

// Parents and morph targets are looked up only after a complete read. When the load fails earlier,
// the items stay in the scene with their bare numbers and without pointers.
TEST_F(LwsResolve, AFailedLoadLeavesNumbersUnresolved) {
    lws::SceneWriter writer;
    writer.AddNullObject("A").AddNullObject("B").ParentItem(lws::ItemId(lws::ItemKind::Object, 0)).MorphTarget(1);
    writer.Line("mdflag 0 0 0 0 0 0");  // no point cache: the load fails here
    ASSERT_FALSE(Load(writer));
    SceneObject* b = scene.objects[1];
    // Parent numbers are stored one higher than in the file, so that 0 can mean no parent: object
    // 0 is kept as 1.
    EXPECT_EQ(b->parent.number, 1u);
    EXPECT_FALSE(b->parent.IsSet());
    // Morph targets are shifted the other way: 1 given to the writer is kept as index 0.
    EXPECT_EQ(b->morphTargetId, 0);
    EXPECT_EQ(b->morphTarget, nullptr);
    EXPECT_FALSE(b->flags & Animated);
}

}  // namespace
