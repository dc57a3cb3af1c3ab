// Items of a scene file: placed layers, clones, null objects, lights,
// cameras, parents, targets, morph targets and per-object switches.

#include <functional>

#include "lws_test_support.h"

namespace {

using LwsItems = LwsTest;

// The smallest envelope that fills a channel. The clone test gives it to a layer to show that
// motion is not handed on to the clones.
lws::Envelope OneKey() {
    lws::Envelope envelope;
    envelope.keys.push_back(lws::MakeKey(1, 0));
    return envelope;
}

// Only cube.lwo exists, so each spelling has to be reduced to that name or the load fails. The
// stored file name is the reduced one as well, which is what lets later lines recognise a layer
// that is already loaded.
TEST_F(LwsItems, ObjectPathsLoseTheirDirectoriesDrivesAndLeadingWords) {
    const char* paths[] = {
        "cube.lwo",
        "Objects/cube.lwo",
        "Objects\\Parts\\cube.lwo",
        "C:\\Objects\\cube.lwo",
        "C:cube.lwo",
        "My Objects/cube.lwo",  // a space in a directory
        "10000000 cube.lwo",    // LightWave 9's item identifier before the path
        "my cube.lwo",          // a space in the name: the part after it is opened
    };
    PutObject("cube.lwo");
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        // A new scene for each path: in a shared one the second path would place the same layer
        // again and make a clone with the next id.
        Scene target;
        target.Attach(&system);
        lws::SceneWriter writer;
        writer.LoadObjectLayer(1, path);
        ASSERT_TRUE(Load(writer, &target));
        ASSERT_EQ(target.objectCount(), 1u);
        EXPECT_EQ(*target.objects[0]->fileName, "cube.lwo");
        EXPECT_EQ(target.objects[0]->id, 0);
    }
}

// Each scene has a null object, a good layer, a failing layer and a light. The first two are kept,
// which gives the count of 2, and the light is never reached, which shows that reading ends at the
// failing line.
TEST_F(LwsItems, ObjectLayerFailuresEndTheLoadAndKeepWhatWasRead) {
    struct Case {
        const char* name;
        const char* path;
        int layer;
        uint32_t objects;  // after the failure
    };
    PutObject("cube.lwo");
    // The length is passed because the text holds zero bytes; without it the string would end
    // after FORM. The 12 bytes are a 4 byte tag, a 4 byte size and a 4 byte type.
    Put("junk.lwo", std::string("FORM\0\0\0\4LWOB", 12));
    const Case cases[] = {
        {"no such file", "missing.lwo", 1, 2},
        {"no such layer", "cube.lwo", 2, 2},
        {"layer numbers count from 1", "cube.lwo", 0, 2},
        {"not an object file", "junk.lwo", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene target;
        target.Attach(&system);
        lws::SceneWriter writer;
        writer.AddNullObject("Before").LoadObjectLayer(1, "cube.lwo").LoadObjectLayer(c.layer, c.path).AddLight();
        EXPECT_FALSE(Load(writer, &target));
        EXPECT_EQ(target.objectCount(), c.objects);
        EXPECT_EQ(target.lightCount(), 0u);
    }
}

// Ids run in the order of placement: the null is 0, the layer 1, the clones 2 and 3. The second
// path has a directory in front and still counts as the same layer. A clone takes over geometry,
// surfaces and pivot, but not the Hidden flag, the motion channels, the file name or the layer
// number.
TEST_F(LwsItems, PlacingALayerAgainMakesClonesNamedByTheirId) {
    PutObject("cube.lwo");
    lws::SceneWriter writer;
    writer.AddNullObject("First")
        .LoadObjectLayer(1, "cube.lwo")
        .UnseenByCamera()
        .PivotPosition(1, 2, 3)
        .ObjectMotion(1)
        .Channel(0, OneKey())
        .LoadObjectLayer(1, "Objects/cube.lwo")
        .LoadObjectLayer(1, "cube.lwo")
        .ShadowOptions(4);
    ASSERT_TRUE(Load(writer));
    ASSERT_EQ(scene.objectCount(), 4u);  // the null, the layer, two clones
    SceneObject* layer = scene.objects[1];
    EXPECT_EQ(layer->id, 1);
    EXPECT_EQ(layer->layer, 1);
    // UnseenByCamera gave the layer its Hidden flag; the clones below are checked for not having
    // it.
    EXPECT_EQ(layer->flags & (Hidden | Placed), Hidden | Placed);

    for (uint32_t i = 2; i < 4; ++i) {
        SCOPED_TRACE(i);
        SceneObject* clone = scene.objects[i];
        const std::string name = "Clone ID " + std::to_string(i);
        EXPECT_EQ(clone->id, static_cast<int32_t>(i));
        // The clone's own id replaces the file name, so a search by file name keeps finding the
        // layer it was made from, as the last check of this test confirms.
        EXPECT_EQ(clone->fileName, name);
        EXPECT_EQ(clone->itemName, name);
        EXPECT_EQ(clone->layer, 0);
        EXPECT_FALSE(clone->layerName);
        // A clone of a hidden layer is drawn: only Placed (and its own lines).
        EXPECT_EQ(clone->flags & ~Unlit, static_cast<uint32_t>(Placed));
        EXPECT_EQ(clone->pivot.x, 1.0f);
        EXPECT_EQ(clone->pivot.z, 3.0f);
        // The layer's channel 0 was filled before the clones were made, so a null here means that
        // motion is not copied.
        EXPECT_EQ(clone->channels[0], nullptr);
        ASSERT_EQ(clone->vertexCount(), layer->vertexCount());
        ASSERT_EQ(clone->faceCount(), layer->faceCount());
        for (int v = 0; v < clone->vertexCount(); ++v) EXPECT_EQ(clone->vertices[v].position.x, layer->vertices[v].position.x);
        for (uint32_t f = 0; f < clone->faceCount(); ++f) {
            const Face& face = clone->faces[f];
            // Surfaces are shared: the clone's face points to the very same surface object as the
            // layer's face.
            EXPECT_EQ(face.surface, layer->faces[f].surface);
            EXPECT_NE(face.surface, nullptr);
            // Corner pointers have to lead into the clone's own vertex array. Copying a face as it
            // stands would leave them on the layer's vertices, so they must be set anew from the
            // indices.
            for (int corner = 0; corner < 3; ++corner) EXPECT_EQ(face.corner[corner], &clone->vertices[face.index[corner]]);
        }
    }
    EXPECT_FALSE(scene.objects[2]->flags & Unlit);
    EXPECT_TRUE(scene.objects[3]->flags & Unlit);  // the lines after a clone apply to it
    EXPECT_EQ(scene.FindObjectOfFile("cube.lwo"), layer);
}

// The first line brings in both layers of the file although it places only layer 2. The second
// line then finds layer 1 already there and just places it, so there are two objects and no clone.
TEST_F(LwsItems, LayersOfOneFileAreReadOnce) {
    PutObject("two.lwo", 2);
    lws::SceneWriter writer;
    writer.LoadObjectLayer(2, "two.lwo").LoadObjectLayer(1, "two.lwo");
    ASSERT_TRUE(Load(writer));
    ASSERT_EQ(scene.objectCount(), 2u);  // not read a second time
    SceneObject* first = scene.FindObjectLayer("two.lwo", 1);
    SceneObject* second = scene.FindObjectLayer("two.lwo", 2);
    ASSERT_TRUE(first && second);
    // Ids follow the order of the placing lines, not the layer numbers: layer 2 is placed first
    // and gets 0.
    EXPECT_EQ(second->id, 0);  // placed first
    EXPECT_EQ(first->id, 1);
    EXPECT_EQ(second->vertices[0].position.x, 1.0f);
}

// Layer 1 comes in with the file but no line places it, so it holds a slot in the object list
// without using up an id. List index and id therefore differ: the null at index 2 has id 1.
TEST_F(LwsItems, UnplacedLayersKeepNoNumber) {
    PutObject("two.lwo", 2);
    lws::SceneWriter writer;
    writer.LoadObjectLayer(2, "two.lwo").AddNullObject("N").AddCamera().TargetObject(0);
    ASSERT_TRUE(Load(writer));
    SceneObject* unplaced = scene.FindObjectLayer("two.lwo", 1);
    ASSERT_NE(unplaced, nullptr);
    EXPECT_EQ(unplaced->id, -1);
    EXPECT_FALSE(unplaced->flags & Placed);
    EXPECT_EQ(scene.objects[2]->id, 1);
    // TargetObject counts from 1, so 0 would stand for id -1, the very id of the unplaced layer.
    // The target must stay null all the same.
    EXPECT_EQ(scene.cameras[0]->target, nullptr);  // TargetObject 0 names no object
}

TEST_F(LwsItems, NullObjectsTakeTheFirstWordOfTheirName) {
    PutObject();
    lws::SceneWriter writer;
    // The last line is written raw to leave the name out altogether; it still adds an object, with
    // the next id and no name.
    writer.LoadObjectLayer(1, "cube.lwo").AddNullObject("Target Null").AddNullObject("Plain 1 2").Line("AddNullObject");
    ASSERT_TRUE(Load(writer));
    ASSERT_EQ(scene.objectCount(), 4u);
    const char* names[] = {"Target", "Plain"};
    for (uint32_t i = 1; i < 3; ++i) {
        SceneObject* null = scene.objects[i];
        EXPECT_EQ(null->id, static_cast<int32_t>(i));
        EXPECT_EQ(null->itemName, names[i - 1]);
        // Compared as a whole, so this also shows that a null is not marked Placed, although it
        // takes an id like a placed layer.
        EXPECT_EQ(null->flags, static_cast<uint32_t>(Hidden | Null));
        EXPECT_FALSE(null->fileName);
        EXPECT_EQ(null->layer, 0);
        EXPECT_EQ(null->actionPhase, 0);
        EXPECT_EQ(null->action, nullptr);
        EXPECT_EQ(null->vertexCount(), 0);
    }
    EXPECT_FALSE(scene.objects[3]->itemName);  // a null without a name
    EXPECT_EQ(scene.objects[3]->id, 3);
}

// Only 2 makes a directional light. Other numbers, a line without a number and no line at all
// leave it positional. The 0x2 case shows that the number is read with its prefix, not as plain
// decimal.
TEST_F(LwsItems, LightTypes) {
    struct Case {
        const char* line;  // nullptr: no LightType line
        uint8_t type;
    };
    const Case cases[] = {{nullptr, Positional},       {"LightType 0", Positional}, {"LightType 1", Positional},
                          {"LightType 2", Directional}, {"LightType 3", Positional}, {"LightType", Positional},
                          {"LightType 0x2", Directional}};
    lws::SceneWriter writer;
    for (const Case& c : cases) {
        writer.AddLight();
        if (c.line) writer.Line(c.line);
    }
    ASSERT_TRUE(Load(writer));
    ASSERT_EQ(scene.lightCount(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(scene.lights[i]->lightType, cases[i].type) << (cases[i].line ? cases[i].line : "none");
        // Lights have a numbering of their own, from 0 in the order of their AddLight lines.
        EXPECT_EQ(scene.lights[i]->id, i);
    }
}

// Light lines go to the light added last. Names end at the first space, so "Key Light" is stored
// as "Key".
TEST_F(LwsItems, LightLinesFillTheCurrentLight) {
    lws::SceneWriter writer;
    writer.LightName("Orphan")  // before any light: nothing
        .AddLight()
        .LightName("Key Light")
        .LightColor(1, 0.5, 0.25)
        .LightIntensity(0.8)
        .LightRange(12.5)
        .LightFalloffType(2)
        .AddLight()
        .LightName("Fill")
        .Line("LightColor 0.5");  // the missing fields stay
    ASSERT_TRUE(Load(writer));
    ASSERT_EQ(scene.lightCount(), 2u);
    Light* key = scene.lights[0];
    EXPECT_EQ(key->name, "Key");
    EXPECT_EQ(key->color[1], 0.5f);
    EXPECT_EQ(key->color[2], 0.25f);
    EXPECT_EQ(key->intensity, 0.8f);
    EXPECT_EQ(key->range, 12.5f);
    EXPECT_EQ(key->falloff, 2);
    Light* fill = scene.lights[1];
    EXPECT_EQ(fill->name, "Fill");
    // The short LightColor line sets the first component only; the second keeps the 0 a new light
    // starts with.
    EXPECT_EQ(fill->color[0], 0.5f);
    EXPECT_EQ(fill->color[1], 0.0f);
    // The second light begins with its own defaults: the range of 12.5 and the falloff of 2 set on
    // the first one do not carry over.
    EXPECT_EQ(fill->range, 0.0f);
    EXPECT_EQ(fill->falloff, 0);
}

// The first camera line carries an item identifier and the second does not; both cameras are
// numbered by their order in the file. The viewport comes from the attached system, not from the
// scene file.
TEST_F(LwsItems, CamerasAreNumberedNamedAndGetTheirViewport) {
    lws::SceneWriter writer;
    writer.AddCamera(lws::ItemId(lws::ItemKind::Camera, 0)).CameraName("Main").AddCamera().CameraName("Second Cam");
    ASSERT_TRUE(Load(writer));
    ASSERT_EQ(scene.cameraCount(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        Camera* camera = scene.cameras[i];
        EXPECT_EQ(camera->id, i);
        EXPECT_EQ(camera->system, &system);
        EXPECT_FLOAT_EQ(camera->fieldOfView, 34.71f);
        EXPECT_EQ(camera->viewportWidth, 640u);
        EXPECT_EQ(camera->viewportHeight, 480);
        EXPECT_FLOAT_EQ(camera->aspect, 640.0f / 480.0f);
    }
    EXPECT_EQ(scene.cameras[0]->name, "Main");
    EXPECT_EQ(scene.cameras[1]->name, "Second");

    // Letterboxing changes the height only: 640 by 360 raises the aspect from about 1.33 to about
    // 1.78. A second scene is loaded because the camera takes its viewport during the load.
    system.settings.letterbox = 1;
    system.letterboxHeight = 360;
    Scene letterboxed;
    letterboxed.Attach(&system);
    ASSERT_TRUE(Load(writer, &letterboxed));
    EXPECT_EQ(letterboxed.cameras[0]->viewportHeight, 360);
    EXPECT_FLOAT_EQ(letterboxed.cameras[0]->aspect, 640.0f / 360.0f);
}

// The top hex digit of an identifier gives the kind (1 object, 2 light, 3 camera) and the low 16
// bits the number, counted from 0. So 0x1FFF0001 is object 1, and the digits between are ignored.
// Kinds 0 and 4 leave the item without a parent.
TEST_F(LwsItems, ParentItemKinds) {
    struct Case {
        uint32_t identifier;
        int parentKind;  // -1: no parent
        uint32_t number;
    };
    const Case cases[] = {
        {0x10000002, ObjectItem, 2}, {0x30000000, CameraItem, 0}, {0x20000001, LightItem, 1},
        {0x40000000, -1, 0},  // a bone
        {0x00000001, -1, 0},  {0x1FFF0001, ObjectItem, 1},  // only the low 16 bits count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.identifier);
        Scene target;
        target.Attach(&system);
        lws::SceneWriter writer;
        // These items exist to be parents: objects 0 to 2, lights 0 and 1, camera 0. The children
        // added after them therefore sit at objects[3], lights[2] and cameras[1], the indices used
        // below.
        writer.AddNullObject("A").AddNullObject("B").AddNullObject("C");
        writer.AddLight().AddLight().AddCamera();
        // The same parent for one item of each kind.
        writer.AddNullObject("Child").ParentItem(c.identifier);
        writer.AddLight().ParentItem(c.identifier);
        writer.AddCamera().ParentItem(c.identifier);
        ASSERT_TRUE(Load(writer, &target));

        const std::pair<const ItemReference*, uint8_t> children[] = {
            {&target.objects[3]->parent, target.objects[3]->parentKind},
            {&target.lights[2]->parent, target.lights[2]->parentKind},
            {&target.cameras[1]->parent, target.cameras[1]->parentKind},
        };
        for (const auto& [parent, kind] : children) {
            // The number read from the file has to be gone after the load, both when it was turned
            // into a pointer and when the item has no parent.
            EXPECT_EQ(parent->number, 0u);  // resolved
            if (c.parentKind < 0) {
                EXPECT_FALSE(parent->IsSet());
                continue;
            }
            EXPECT_EQ(kind, c.parentKind);
            // The kind decides which pointer of the reference is meaningful, so only that one is
            // compared.
            switch (c.parentKind) {
                case ObjectItem: EXPECT_EQ(parent->object, target.FindObjectWithId(static_cast<int32_t>(c.number))); break;
                case CameraItem: EXPECT_EQ(parent->camera, target.FindCamera(c.number)); break;
                case LightItem: EXPECT_EQ(parent->light, target.FindLight(c.number)); break;
            }
            // Needed beside the pointer comparison: if the search found nothing, two null pointers
            // would compare equal and the case would pass without a parent.
            EXPECT_TRUE(parent->IsSet());
        }
    }
}

// ParentItem goes to the item added last, whatever its kind, while PivotPosition goes to the last
// object even after a camera was added. So the cube gets pivot y 5 and the camera gets the cube,
// id 1, as parent. The bone line clears the parent that the line before it had set.
TEST_F(LwsItems, ParentLinesFollowTheCurrentKindAndBonesUnsetAParent) {
    PutObject();
    lws::SceneWriter writer;
    writer.AddNullObject("Root")
        .LoadObjectLayer(1, "cube.lwo")
        .ParentItem(lws::ItemId(lws::ItemKind::Object, 0))
        .AddCamera()
        .PivotPosition(4, 5, 6)  // object lines still go to the object
        .ParentItem(lws::ItemId(lws::ItemKind::Object, 1))
        .AddNullObject("Boned")
        .ParentItem(lws::ItemId(lws::ItemKind::Object, 0))
        .ParentItem(lws::ItemId(lws::ItemKind::Bone, 0));
    ASSERT_TRUE(Load(writer));
    SceneObject* cube = scene.objects[1];
    EXPECT_EQ(cube->parent.object, scene.objects[0]);
    EXPECT_EQ(cube->pivot.y, 5.0f);
    EXPECT_EQ(scene.cameras[0]->parent.object, cube);
    EXPECT_FALSE(scene.objects[2]->parent.IsSet());
}

// The two lines count differently: TargetItem 1 is the object with id 1, TargetObject 1 the one
// with id 0. They work only while a camera is the current item; after a light or another object
// they leave the camera as it was.
TEST_F(LwsItems, CameraTargets) {
    struct Case {
        const char* name;
        // Writes the lines of the case after the nulls A and B, which take ids 0 and 1.
        std::function<void(lws::SceneWriter&)> lines;
        int targetObject;  // -1: none
    };
    const Case cases[] = {
        {"TargetItem by number", [](auto& w) { w.AddCamera().TargetItem(lws::ItemId(lws::ItemKind::Object, 1)); }, 1},
        {"TargetObject counts from 1", [](auto& w) { w.AddCamera().TargetObject(1); }, 0},
        {"kind digit of TargetItem is not examined",
         [](auto& w) { w.AddCamera().TargetItem(lws::ItemId(lws::ItemKind::Light, 1)); }, 1},
        {"missing object", [](auto& w) { w.AddCamera().TargetItem(lws::ItemId(lws::ItemKind::Object, 9)); }, -1},
        {"a light has no target",
         [](auto& w) { w.AddCamera().AddLight().TargetItem(lws::ItemId(lws::ItemKind::Object, 1)); }, -1},
        {"an object has no target",
         [](auto& w) { w.AddCamera().AddNullObject("C").TargetObject(1); }, -1},
        {"a missing target keeps the earlier one",
         [](auto& w) { w.AddCamera().TargetObject(2).TargetObject(40); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene target;
        target.Attach(&system);
        lws::SceneWriter writer;
        writer.AddNullObject("A").AddNullObject("B");
        c.lines(writer);
        ASSERT_TRUE(Load(writer, &target));
        // A camera's target is a pointer to the position inside the object, so the check compares
        // addresses, not coordinates.
        const Vec3* expected = c.targetObject < 0 ? nullptr : &target.objects[c.targetObject]->position;
        EXPECT_EQ(target.cameras[0]->target, expected);
    }
}

// The id is the low byte of the number less 1: 3 gives 2, which is C itself, and 258 has low byte
// 2 and gives 1, which is B. 60 gives 59, an id no object has, and 0 gives -1 for no target.
TEST_F(LwsItems, MorphTargetsCountFromOneAndAnimateTheObject) {
    lws::SceneWriter writer;
    writer.AddNullObject("A").AddNullObject("B").AddNullObject("C").MorphTarget(3)  // itself
        .AddNullObject("D").MorphTarget(258)                                         // low 8 bits: 2
        .AddNullObject("E").MorphTarget(60)                                          // missing
        .AddNullObject("F").MorphTarget(0);                                          // none
    ASSERT_TRUE(Load(writer));
    struct Expect {
        int32_t id;
        SceneObject* target;
        bool animated;
    };
    const Expect expected[] = {{-1, nullptr, false}, {-1, nullptr, false}, {2, scene.objects[2], true},
                               {1, scene.objects[1], true}, {59, nullptr, true}, {-1, nullptr, false}};
    for (uint32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(scene.objects[i]->morphTargetId, expected[i].id);
        EXPECT_EQ(scene.objects[i]->morphTarget, expected[i].target);
        // Animated depends on the number, not on the search: E asks for the missing object 59 and
        // is animated with a null target, while F with -1 is not.
        EXPECT_EQ((scene.objects[i]->flags & Animated) != 0, expected[i].animated);
    }
}

// Unlit needs a low byte of exactly 4. 260 is 256 + 4, and -252 ends in the byte 0x04 as well, so
// both count; 7 contains the bit of 4 but is another value and does not. UnseenByCamera adds
// nothing here, since a null is Hidden from the start.
TEST_F(LwsItems, ObjectSwitches) {
    struct Case {
        const char* line;
        uint32_t flags;  // beyond Hidden | Null
    };
    const Case cases[] = {{"ShadowOptions 4", Unlit},      {"ShadowOptions 7", 0},   {"ShadowOptions 260", Unlit},
                          {"ShadowOptions -252", Unlit},   {"ShadowOptions", 0},     {"UnseenByCamera", 0},
                          {"ShadowOptions 0x104", Unlit}};
    lws::SceneWriter writer;
    // Object lines ahead of the first object have nothing to apply to: the load still succeeds,
    // and the nulls added later do not pick up the 4.
    writer.Line("ShadowOptions 4").Line("PivotPosition 1 1 1");  // no object yet
    // One null per case, so the index in the table is also the index in the object list.
    for (const Case& c : cases) writer.AddNullObject("N").Line(c.line);
    ASSERT_TRUE(Load(writer));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(scene.objects[i]->flags, Hidden | Null | cases[i].flags) << cases[i].line;
}

}  // namespace
