// lwinspect end to end: the built tool on the real LightWave files and on
// writer-built ones, its JSON read back with a strict reader.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "json_value.h"
#include "lwo_writer/lwo_writer.h"
#include "lws/writer.h"
#include "temp_dir.h"
#include "tool_run.h"
#include "tpf/writer.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(ROROZ_FIXTURES) / "lightwave";

// Runs the tool inside a temporary folder of its own for each test, so a bare file name in the
// arguments means a file the test wrote through temp.
class LwInspect : public testing::Test {
protected:
    ToolRun Run(const std::vector<std::string>& arguments) { return RunTool(arguments, temp.path()); }

    // The run's standard output as a document; a failed test when it is not JSON.
    static std::unique_ptr<JsonValue> Doc(const ToolRun& run) {
        std::string error;
        auto doc = JsonValue::Parse(run.out, &error);
        // EXPECT, because ASSERT cannot leave a function that returns a value. Callers therefore
        // check the pointer themselves before they use it.
        EXPECT_NE(doc, nullptr) << error << "\nstdout:\n" << run.out << "\nstderr:\n" << run.err;
        return doc;
    }

    TempDir temp;
};

// The element of an "envelopes" array with that channel, or nothing.
const JsonValue* Envelope(const JsonValue& envelopes, const std::string& channel) {
    // The pointer leads into the document and is valid only as long as that document. A missing
    // channel fails the test here, so callers need only guard against null.
    for (size_t i = 0; i < envelopes.size(); ++i) {
        if (envelopes[i]["channel"].AsString() == channel) return &envelopes[i];
    }
    ADD_FAILURE() << "no envelope on channel " << channel;
    return nullptr;
}

// Keeps the order of the array, so comparing the result also checks the order in which the tool
// lists channels.
std::vector<std::string> Channels(const JsonValue& envelopes) {
    std::vector<std::string> channels;
    for (size_t i = 0; i < envelopes.size(); ++i) channels.push_back(envelopes[i]["channel"].AsString());
    return channels;
}

tpf::Entry PackedEntry(const std::string& name, std::vector<uint8_t> content) {
    tpf::Entry entry;
    entry.name = name;
    entry.content = std::move(content);
    return entry;
}

// An element that is not a number fails the test and counts as 0.
std::vector<double> Numbers(const JsonValue& array) {
    std::vector<double> numbers;
    for (size_t i = 0; i < array.size(); ++i) numbers.push_back(array[i].AsNumber());
    return numbers;
}

// ------------------------------------------------------------ real files ---

struct FixtureCase {
    const char* file;
    // 0 when the reader accepted the file, 1 when it refused; a document is written in both cases,
    // and its result field must agree.
    int exitCode;
    const char* kind;
    size_t objects;
    size_t cameras;
    size_t lights;
    double vertices;  // of the first object
    double faces;
};

void PrintTo(const FixtureCase& c, std::ostream* out) { *out << c.file; }

// Takes the parameter through WithParamInterface because LwInspect already derives from
// testing::Test; TestWithParam would bring in that base a second time.
class LwInspectFixtures : public LwInspect, public testing::WithParamInterface<FixtureCase> {};

TEST_P(LwInspectFixtures, ReportTheReadersResultAndTheGeometry) {
    const FixtureCase& c = GetParam();
    // The file is given by its full path, while the document must name only the file itself and
    // give its folder as the source.
    const ToolRun run = Run({(kFixtures / c.file).string()});
    ASSERT_EQ(run.exitCode, c.exitCode) << run.err;
    auto doc = Doc(run);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ((*doc)["file"].AsString(), c.file);
    EXPECT_EQ((*doc)["kind"].AsString(), c.kind);
    EXPECT_EQ((*doc)["result"].AsBool(), c.exitCode == 0);
    EXPECT_EQ((*doc)["source"]["kind"].AsString(), "directory");
    EXPECT_EQ(fs::path((*doc)["source"]["path"].AsString()), kFixtures);
    // ASSERT, because the first object is looked at below.
    ASSERT_EQ((*doc)["objects"].size(), c.objects);
    EXPECT_EQ((*doc)["counts"]["objects"].AsNumber(), static_cast<double>(c.objects));
    EXPECT_EQ((*doc)["cameras"].size(), c.cameras);
    EXPECT_EQ((*doc)["lights"].size(), c.lights);
    // With no object there is no geometry to compare, and indexing the empty array would fail the
    // test.
    if (c.objects > 0) {
        const JsonValue& object = (*doc)["objects"][0];
        EXPECT_EQ(object["vertexCount"].AsNumber(), c.vertices);
        EXPECT_EQ(object["faceCount"].AsNumber(), c.faces);
    }
}

// Refused files are listed with exit code 1 and the counts of what was read up to then; for
// quads_box.lwo these are 8 points and no face.
INSTANTIATE_TEST_SUITE_P(RealFiles, LwInspectFixtures,
                         testing::Values(FixtureCase{"simple_cube.lwo", 0, "object", 1, 0, 0, 8, 12},
                                         FixtureCase{"boxuv.lwo", 0, "object", 1, 0, 0, 24, 12},
                                         FixtureCase{"move_x.lws", 0, "scene", 1, 1, 1, 8, 12},
                                         // A weight map in the second layer: refused, the first layer stays.
                                         FixtureCase{"hierarchy.lwo", 1, "object", 2, 0, 0, 8, 12},
                                         // Quads: the reader refuses the file after reading the points.
                                         FixtureCase{"quads_box.lwo", 1, "object", 1, 0, 0, 8, 0}));

// Without a scene nothing places the layer: there are no settings, the id is -1, and name, flags,
// parent and envelopes are empty.
TEST_F(LwInspect, ObjectFileAloneLeavesItsLayerUnplaced) {
    const ToolRun run = Run({(kFixtures / "simple_cube.lwo").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto doc = Doc(run);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE((*doc)["settings"].IsNull());
    const JsonValue& cube = (*doc)["objects"][0];
    EXPECT_EQ(cube["id"].AsNumber(), -1);
    // The tool counts layers from 1.
    EXPECT_EQ(cube["layer"].AsNumber(), 1);
    EXPECT_EQ(cube["fileName"].AsString(), "simple_cube.lwo");
    EXPECT_TRUE(cube["itemName"].IsNull());
    EXPECT_EQ(cube["flags"].size(), 0u);
    EXPECT_TRUE(cube["parent"].IsNull());
    EXPECT_EQ(cube["envelopes"].size(), 0u);
    // Every face's surface is listed among the file's surfaces.
    ASSERT_GE(cube["surfaces"].size(), 1u);
    // The numbers in an object's surfaces array are positions in the document's surfaces array.
    // Each must be in range, and the entry found there must carry the same number as its own
    // index.
    for (double index : Numbers(cube["surfaces"])) {
        ASSERT_LT(index, static_cast<double>((*doc)["surfaces"].size()));
        EXPECT_EQ((*doc)["surfaces"][static_cast<size_t>(index)]["index"].AsNumber(), index);
    }
}

TEST_F(LwInspect, RealSceneShowsItsSettingsPlacementAndKeys) {
    const ToolRun run = Run({(kFixtures / "move_x.lws").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto doc = Doc(run);
    ASSERT_NE(doc, nullptr);
    const JsonValue& settings = (*doc)["settings"];
    EXPECT_EQ(settings["firstFrame"].AsNumber(), 0);
    EXPECT_EQ(settings["lastFrame"].AsNumber(), 60);
    EXPECT_EQ(settings["framesPerSecond"].AsNumber(), 30);

    const JsonValue& cube = (*doc)["objects"][0];
    EXPECT_EQ(cube["id"].AsNumber(), 0);
    EXPECT_EQ(cube["fileName"].AsString(), "simple_cube.lwo");
    EXPECT_EQ(cube["flags"].Strings(), std::vector<std::string>{"Placed"});
    // An item lists its channels in this fixed order, and index is the position in it: positionX
    // is 0, bank 5.
    EXPECT_EQ(Channels(cube["envelopes"]), (std::vector<std::string>{"positionX", "positionY", "positionZ", "heading",
                                                                     "pitch", "bank", "scaleX", "scaleY", "scaleZ"}));
    const JsonValue* x = Envelope(cube["envelopes"], "positionX");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ((*x)["index"].AsNumber(), 0);
    EXPECT_EQ((*x)["keyCount"].AsNumber(), 3);
    // Three keys but one name: shapes names each kind of span once, not once for each key.
    EXPECT_EQ((*x)["shapes"].Strings(), std::vector<std::string>{"tcb"});
    EXPECT_EQ((*x)["firstKeyTime"].AsNumber(), 0);
    // Key times are given in frames, while the scene stores seconds as decimal text, hence the
    // tolerance.
    EXPECT_NEAR((*x)["lastKeyTime"].AsNumber(), 40, 1e-4);  // 1.333 s at 30 frames per second
    EXPECT_EQ((*x)["oscillatorCount"].AsNumber(), 0);

    EXPECT_EQ((*doc)["cameras"][0]["id"].AsNumber(), 0);
    EXPECT_EQ((*doc)["lights"][0]["id"].AsNumber(), 0);
    // Only the presence of the channel matters here; Envelope reports it by name when it is
    // missing.
    EXPECT_TRUE(Envelope((*doc)["lights"][0]["envelopes"], "heading") != nullptr);
}

TEST_F(LwInspect, RealTexturedObjectNamesItsImage) {
    const ToolRun run = Run({(kFixtures / "boxuv.lwo").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto doc = Doc(run);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ((*doc)["surfaces"].size(), 1u);
    const JsonValue& surface = (*doc)["surfaces"][0];
    EXPECT_EQ(surface["name"].AsString(), "boxSurface");
    ASSERT_EQ(surface["layers"].size(), 1u);
    EXPECT_EQ(surface["layers"][0]["imageName"].AsString(), "boxuv.png");
    EXPECT_EQ(surface["layers"][0]["projectionName"].AsString(), "uv");
    ASSERT_EQ((*doc)["images"].size(), 1u);
    EXPECT_EQ((*doc)["images"][0]["name"].AsString(), "boxuv.png");
    // The image is looked up in the same source as the object, here the fixture folder.
    EXPECT_TRUE((*doc)["images"][0]["found"].AsBool());  // the picture lies beside the object
}

// ------------------------------------------------------ writer-built files ---

// Names that need every kind of escaping: quotes, backslashes, control
// bytes, a Latin-1 byte that is not UTF-8, and real UTF-8.
const std::string kAwkwardTag = std::string("Odd \"tag\" \\ \x01\t caf\xe9 \xc3\xa9");
// The text expected back from the document. The lone byte 0xE9 has become the three bytes of
// U+FFFD; the quotes, the backslash, the control bytes and the valid C3 A9 return unchanged.
const std::string kAwkwardTagRead = std::string("Odd \"tag\" \\ \x01\t caf\xef\xbf\xbd \xc3\xa9");

// Builds an object file whose values the next test expects one by one. The first layer has a pivot
// and a name with an invalid byte; the second has flag 1, which is read as Hidden. The tag Unused
// belongs to no triangle and has no surface block. Envelope 1 drives diffuse and envelope 2
// transparency. The texture centre takes envelopes 1, 2 and 1 for x, y and z, so only center.y has
// the oscillator. The image is clip 1, stored with a full Windows path.
std::vector<uint8_t> TexturedObject() {
    lwo::ObjectWriter object;
    object.Tags({kAwkwardTag, "Unused"})
        .Layer(0, "front\xff", 0, {0.5f, 1.0f, -2.0f})
        .Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}})
        .Triangles({{0, 1, 2}, {0, 2, 3}})
        .SurfaceTags({{0, 0}, {1, 0}})
        .Layer(1, "hidden", 1)
        .Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}})
        .Triangles({{0, 1, 2}})
        .SurfaceTags({{0, 0}})
        .StillClip(1, "C:\\Textures\\wood.png")
        .Envelope(1, lwo::EnvelopeBody().Key(0, 0).SpanLinear().Key(2, 1).SpanHermite(0.5f, 0.5f))
        .Envelope(2, lwo::EnvelopeBody().Key(0.5f, 1).SpanTcb(0, 0, 0).Oscillator({2, 0.5f, 0, 0, 0, 0, 1, 3}))
        .Surface(kAwkwardTag, lwo::SurfaceBody()
                                  .Color(0.25f, 0.5f, 1)
                                  .Diffuse(0.75f, 1)
                                  .Luminosity(0.125f)
                                  .Specular(0.2f)
                                  .Reflection(0.3f)
                                  .Transparency(0.4f, 2)
                                  .Translucency(0.5f)
                                  .Smoothing(1.5f)
                                  .Sides(3)
                                  .Block(lwo::BlockBody()
                                             .ImageMap(lwo::BlockHeader().Channel("COLR"))
                                             .Tmap(lwo::TmapBody().Center(1, 2, 3, 1, {1, 2, 1}).Size(4, 5, 6))
                                             .Image(1)
                                             .Projection(5)
                                             .Axis(1)));
    return object.Build();
}

TEST_F(LwInspect, ObjectSurfacesLayersAndEnvelopesWithAwkwardNames) {
    temp.Write("thing.lwo", TexturedObject());
    // Plain text is enough here: the image only has to exist beside the object to count as found.
    temp.Write("wood.png", std::string("not decoded by the inspector"));
    const ToolRun run = Run({"thing.lwo"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto doc = Doc(run);
    ASSERT_NE(doc, nullptr);

    ASSERT_EQ((*doc)["objects"].size(), 2u);
    const JsonValue& front = (*doc)["objects"][0];
    // The invalid last byte of the stored name comes back as U+FFFD in UTF-8.
    EXPECT_EQ(front["layerName"].AsString(), "front\xef\xbf\xbd");
    // Stored as layer 0 and reported as 1; the hidden layer, stored as 1, is reported as 2.
    EXPECT_EQ(front["layer"].AsNumber(), 1);
    EXPECT_EQ(Numbers(front["pivot"]), (std::vector<double>{0.5, 1, -2}));
    EXPECT_EQ(front["vertexCount"].AsNumber(), 4);
    EXPECT_EQ(front["faceCount"].AsNumber(), 2);
    // Two triangles share the surface, yet its number appears once.
    EXPECT_EQ(Numbers(front["surfaces"]), std::vector<double>{0});
    EXPECT_FALSE(front["facesWithoutSurface"].AsBool());
    const JsonValue& hidden = (*doc)["objects"][1];
    EXPECT_EQ(hidden["layer"].AsNumber(), 2);
    EXPECT_EQ(hidden["flags"].Strings(), std::vector<std::string>{"Hidden"});

    // There is one surface for each tag, although the file describes only the first.
    ASSERT_EQ((*doc)["surfaces"].size(), 2u);
    const JsonValue& skin = (*doc)["surfaces"][0];
    EXPECT_EQ(skin["name"].AsString(), kAwkwardTagRead);
    EXPECT_TRUE((*doc)["surfaces"][1]["name"].IsNull());  // no face uses the tag
    EXPECT_EQ(Numbers(skin["color"]), (std::vector<double>{0.25, 0.5, 1}));
    EXPECT_EQ(skin["diffuse"].AsNumber(), 0.75);
    EXPECT_EQ(skin["luminosity"].AsNumber(), 0.125);
    // 0.2 has no exact float, so the number read back is narrowed to float before the comparison.
    // Values such as 0.25 and 0.75 are exact and are compared directly.
    EXPECT_EQ(static_cast<float>(skin["specular"].AsNumber()), 0.2f);
    EXPECT_EQ(static_cast<float>(skin["reflection"].AsNumber()), 0.3f);
    EXPECT_EQ(static_cast<float>(skin["transparency"].AsNumber()), 0.4f);
    EXPECT_EQ(skin["translucency"].AsNumber(), 0.5);
    EXPECT_EQ(skin["smoothing"].AsNumber(), 1.5);
    EXPECT_TRUE(skin["doubleSided"].AsBool());
    EXPECT_FALSE((*doc)["surfaces"][1]["doubleSided"].AsBool());

    // Only the two parameters that were written with an envelope number appear here.
    EXPECT_EQ(Channels(skin["envelopes"]), (std::vector<std::string>{"diffuse", "transparency"}));
    const JsonValue* diffuse = Envelope(skin["envelopes"], "diffuse");
    ASSERT_NE(diffuse, nullptr);
    // Surface envelopes carry no index, unlike those of scene items, where positionX had index 0.
    EXPECT_FALSE(diffuse->Has("index"));
    EXPECT_EQ((*diffuse)["keyCount"].AsNumber(), 2);
    // Each key but the first takes its span from the writer's call before it is closed:
    // SpanLinear, then SpanHermite, and both names are listed in that order.
    EXPECT_EQ((*diffuse)["shapes"].Strings(), (std::vector<std::string>{"linear", "hermite"}));
    EXPECT_EQ((*diffuse)["firstKeyTime"].AsNumber(), 0);
    EXPECT_EQ((*diffuse)["lastKeyTime"].AsNumber(), 60);  // 2 s at the engine's 30
    const JsonValue* transparency = Envelope(skin["envelopes"], "transparency");
    ASSERT_NE(transparency, nullptr);
    EXPECT_EQ((*transparency)["shapes"].Strings(), std::vector<std::string>{"none"});  // TCB spans of object files
    // The key lies at 0.5 s, which is frame 15 at 30 frames per second.
    EXPECT_EQ((*transparency)["firstKeyTime"].AsNumber(), 15);
    EXPECT_EQ((*transparency)["oscillatorCount"].AsNumber(), 1);

    ASSERT_EQ(skin["layerCount"].AsNumber(), 1);
    const JsonValue& layer = skin["layers"][0];
    // Only the last part of the stored path C:\Textures\wood.png is kept, and that name is
    // searched for in the source.
    EXPECT_EQ(layer["imageName"].AsString(), "wood.png");
    EXPECT_EQ(layer["projection"].AsNumber(), 5);
    EXPECT_EQ(layer["projectionName"].AsString(), "uv");
    EXPECT_EQ(layer["axis"].AsNumber(), 1);
    EXPECT_EQ(layer["axisName"].AsString(), "y");
    // Channel 1 is what the COLR of the texture block is read as.
    EXPECT_EQ(layer["channel"].AsNumber(), 1);
    EXPECT_EQ(layer["channelName"].AsString(), "color");
    EXPECT_EQ(Numbers(layer["center"]), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Numbers(layer["size"]), (std::vector<double>{4, 5, 6}));
    EXPECT_EQ(Numbers(layer["rotation"]), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(Channels(layer["envelopes"]), (std::vector<std::string>{"center.x", "center.y", "center.z"}));
    // center.y uses envelope 2, the one written with an oscillator.
    EXPECT_EQ((*Envelope(layer["envelopes"], "center.y"))["oscillatorCount"].AsNumber(), 1);

    ASSERT_EQ((*doc)["images"].size(), 1u);
    EXPECT_EQ((*doc)["images"][0]["name"].AsString(), "wood.png");
    EXPECT_TRUE((*doc)["images"][0]["found"].AsBool());
}

// An object file of `layers` layers, four points and two triangles each.
std::vector<uint8_t> LayeredObject(int layers) {
    lwo::ObjectWriter object;
    object.Tags({"Skin"});
    // Layers are numbered and named from 0 here, so layer0 is the one the tool and the scene files
    // call layer 1.
    for (int layer = 0; layer < layers; ++layer) {
        object.Layer(static_cast<uint16_t>(layer), "layer" + std::to_string(layer))
            .Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}})
            .Triangles({{0, 1, 2}, {0, 2, 3}})
            .SurfaceTags({{0, 0}, {1, 0}});
    }
    // Written once after the layers; all their triangles refer to tag 0, Skin.
    object.Surface("Skin", lwo::SurfaceBody().Color(1, 1, 1).Diffuse(1));
    return object.Build();
}

// An envelope with keys and no oscillators; the caller adds those afterwards when needed.
lws::Envelope Keys(std::initializer_list<lws::Key> keys) {
    lws::Envelope envelope;
    envelope.keys = keys;
    return envelope;
}

// These names hold a quote, a backslash and a control byte, so they must pass from the scene text
// through JSON escaping and back unchanged.
const std::string kNullName = "Pivot\"Q\\x";
const std::string kLightName = "Key\x01Light";

// Builds a scene in which each call sets a property of the item added last. Objects get the ids 0
// to 3 in file order: two layers of box.lwo, the clone, and the null object. Lights and cameras
// count from 0 on their own. The light has camera 0 as its parent although the camera is added
// after it, so parents must also be found when they come later in the file.
std::string FullScene() {
    lws::SceneWriter scene;
    scene.FramesPerSecond(25)
        .PreviewFrames(10, 250)
        .Ambient(0.25, 0.5, 0.75, 0.5)
        .LoadObjectLayer(1, "Objects/box.lwo")
        .PivotPosition(1, 2, 3)
        .ObjectMotion(1)
        .Channel(0, Keys({lws::MakeKey(0, 0, lws::SpanType::Linear), lws::MakeKey(1, 2, lws::SpanType::Hermite)}))
        .LoadObjectLayer(2, "box.lwo")
        .PointCache("C:\\caches/wave.mdd", 120)
        .LoadObjectLayer(1, "box.lwo")  // placed again: a clone
        .MorphTarget(2)
        .AddNullObject(kNullName)
        .ParentItem(lws::ItemId(lws::ItemKind::Object, 0))
        .AddLight()
        .LightName(kLightName)
        .LightColor(1, 0.5, 0.25)
        .LightIntensity(0.75)
        .LightType(2)
        .LightRange(10)
        .LightFalloffType(2)
        .ParentItem(lws::ItemId(lws::ItemKind::Camera, 0))
        .LightMotion(1);
    // A single resting key plus one oscillator, so the oscillator counts in the document have
    // exactly one source.
    lws::Envelope wobble = Keys({lws::MakeKey(0, 0)});
    wobble.oscillators.push_back(lws::MakeOscillator(1, 0.5, 0, 4));
    scene.Channel(0, wobble)
        .AddCamera()
        .CameraName("Main")
        .TargetItem(lws::ItemId(lws::ItemKind::Object, 0))
        .ParentItem(lws::ItemId(lws::ItemKind::Object, 3))
        .CameraMotion(1)
        .Channel(4, Keys({lws::MakeKey(0, 1, lws::SpanType::Stepped), lws::MakeKey(1, 3, lws::SpanType::Stepped)}));
    return scene.Text();
}

TEST_F(LwInspect, SceneItemsParentsTargetsAndSettings) {
    // Two layers, because the scene loads layer 1 and layer 2. The file lies directly in the
    // folder although the scene names it Objects/box.lwo once, so the directory part is ignored.
    temp.Write("box.lwo", LayeredObject(2));
    temp.Write("scene.lws", FullScene());
    const ToolRun run = Run({"scene.lws"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // An accepted scene leaves standard error empty.
    EXPECT_EQ(run.err, "");
    auto doc = Doc(run);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE((*doc)["result"].AsBool());
    EXPECT_EQ((*doc)["kind"].AsString(), "scene");

    const JsonValue& settings = (*doc)["settings"];
    EXPECT_EQ(settings["firstFrame"].AsNumber(), 10);
    EXPECT_EQ(settings["lastFrame"].AsNumber(), 250);
    EXPECT_EQ(settings["framesPerSecond"].AsNumber(), 25);
    EXPECT_EQ(Numbers(settings["ambientColor"]), (std::vector<double>{0.25, 0.5, 0.75}));
    EXPECT_EQ(settings["ambientIntensity"].AsNumber(), 0.5);

    const JsonValue& objects = (*doc)["objects"];
    ASSERT_EQ(objects.size(), 4u);  // two layers, a clone, a null object
    const JsonValue& first = objects[0];
    EXPECT_EQ(first["id"].AsNumber(), 0);
    EXPECT_EQ(first["layer"].AsNumber(), 1);
    EXPECT_EQ(first["layerName"].AsString(), "layer0");
    // The layers of box.lwo are written without a pivot, so these numbers come from the scene.
    EXPECT_EQ(Numbers(first["pivot"]), (std::vector<double>{1, 2, 3}));
    const JsonValue* x = Envelope(first["envelopes"], "positionX");
    ASSERT_NE(x, nullptr);
    // MakeKey takes the value first and the time second: the keys lie at 0 s and 2 s.
    EXPECT_EQ((*x)["shapes"].Strings(), (std::vector<std::string>{"linear", "hermite"}));
    EXPECT_EQ((*x)["lastKeyTime"].AsNumber(), 50);  // 2 s at the scene's 25
    EXPECT_TRUE(first["pointCache"].IsNull());

    const JsonValue& second = objects[1];
    EXPECT_EQ(second["id"].AsNumber(), 1);
    EXPECT_EQ(second["layer"].AsNumber(), 2);
    // The Windows path of the point cache is also cut to its file name.
    EXPECT_EQ(second["pointCache"]["fileName"].AsString(), "wave.mdd");
    EXPECT_EQ(second["pointCache"]["startFrame"].AsNumber(), 120);

    const JsonValue& clone = objects[2];
    EXPECT_EQ(clone["id"].AsNumber(), 2);
    // Loading layer 1 a second time gives a clone: layer 0, and a name made from its id, 2. It
    // still reports the four vertices of the layer it repeats.
    EXPECT_EQ(clone["layer"].AsNumber(), 0);
    EXPECT_EQ(clone["fileName"].AsString(), "Clone ID 2");
    EXPECT_EQ(clone["itemName"].AsString(), "Clone ID 2");
    EXPECT_EQ(clone["flags"].Strings(), (std::vector<std::string>{"Placed", "Animated"}));
    EXPECT_EQ(clone["vertexCount"].AsNumber(), 4);
    // The scene text says 2 and the document 1: morph targets count from 1 in the file and from 0
    // in the ids, so this is the second object.
    EXPECT_EQ(clone["morphTarget"]["id"].AsNumber(), 1);
    EXPECT_TRUE(clone["morphTarget"]["found"].AsBool());
    EXPECT_EQ(clone["morphTarget"]["name"].AsString(), "box.lwo");

    const JsonValue& null = objects[3];
    EXPECT_EQ(null["id"].AsNumber(), 3);
    EXPECT_EQ(null["itemName"].AsString(), kNullName);
    // A null object has a name but no file, and it is flagged Hidden as well as Null.
    EXPECT_TRUE(null["fileName"].IsNull());
    EXPECT_EQ(null["flags"].Strings(), (std::vector<std::string>{"Hidden", "Null"}));
    EXPECT_EQ(null["parent"]["kind"].AsString(), "object");
    EXPECT_EQ(null["parent"]["id"].AsNumber(), 0);
    EXPECT_EQ(null["parent"]["name"].AsString(), "box.lwo");
    EXPECT_EQ(null["actionPhase"].AsNumber(), 0);

    ASSERT_EQ((*doc)["lights"].size(), 1u);
    const JsonValue& light = (*doc)["lights"][0];
    EXPECT_EQ(light["name"].AsString(), kLightName);
    // The names are expected beside the numbers: light type 2 reads as directional and falloff
    // type 2 as quadratic.
    EXPECT_EQ(light["typeName"].AsString(), "directional");
    EXPECT_EQ(Numbers(light["color"]), (std::vector<double>{1, 0.5, 0.25}));
    EXPECT_EQ(light["intensity"].AsNumber(), 0.75);
    EXPECT_EQ(light["range"].AsNumber(), 10);
    EXPECT_EQ(light["falloff"].AsNumber(), 2);
    EXPECT_EQ(light["falloffName"].AsString(), "quadratic");
    EXPECT_EQ(light["parent"]["kind"].AsString(), "camera");
    // The name proves that the parent was really found, although the camera follows the light in
    // the scene.
    EXPECT_EQ(light["parent"]["name"].AsString(), "Main");
    const JsonValue* wobble = Envelope(light["envelopes"], "positionX");
    ASSERT_NE(wobble, nullptr);
    EXPECT_EQ((*wobble)["oscillatorCount"].AsNumber(), 1);
    // The document's total agrees with the one oscillator on the light.
    EXPECT_EQ((*doc)["counts"]["oscillators"].AsNumber(), 1);

    ASSERT_EQ((*doc)["cameras"].size(), 1u);
    const JsonValue& camera = (*doc)["cameras"][0];
    EXPECT_EQ(camera["name"].AsString(), "Main");
    EXPECT_EQ(camera["target"]["id"].AsNumber(), 0);
    EXPECT_EQ(camera["parent"]["kind"].AsString(), "object");
    // Object 3 is the null object, so items without geometry can be parents too.
    EXPECT_EQ(camera["parent"]["id"].AsNumber(), 3);
    EXPECT_EQ(camera["parent"]["name"].AsString(), kNullName);
    // Channel 4 is the fifth in the order positionX, positionY, positionZ, heading, pitch.
    // Channels the scene does not write are left out.
    EXPECT_EQ(Channels(camera["envelopes"]), std::vector<std::string>{"pitch"});
    const JsonValue* pitch = Envelope(camera["envelopes"], "pitch");
    ASSERT_NE(pitch, nullptr);
    EXPECT_EQ((*pitch)["shapes"].Strings(), std::vector<std::string>{"stepped"});
    // The keys lie at 1 s and 3 s, so at 25 frames per second they become frames 25 and 75.
    EXPECT_EQ((*pitch)["firstKeyTime"].AsNumber(), 25);
    EXPECT_EQ((*pitch)["lastKeyTime"].AsNumber(), 75);
}

TEST_F(LwInspect, RefusedSceneKeepsWhatWasReadWithUnresolvedParents) {
    lws::SceneWriter scene;
    // The null object is read before the missing file makes the reader refuse the scene, so the
    // object survives while its parent is known only by kind and id.
    scene.AddNullObject("Lonely").ParentItem(lws::ItemId(lws::ItemKind::Object, 0)).LoadObjectLayer(1, "missing.lwo");
    temp.Write("broken.lws", scene.Text());
    const ToolRun run = Run({"broken.lws"});
    // Refusal is exit code 1 with a full document, unlike the usage errors, which end with 2 and
    // no output.
    ASSERT_EQ(run.exitCode, 1) << run.err;
    auto doc = Doc(run);
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE((*doc)["result"].AsBool());
    ASSERT_EQ((*doc)["objects"].size(), 1u);
    const JsonValue& parent = (*doc)["objects"][0]["parent"];
    EXPECT_EQ(parent["kind"].AsString(), "object");
    EXPECT_EQ(parent["id"].AsNumber(), 0);
    EXPECT_FALSE(parent["resolved"].AsBool());
}

TEST_F(LwInspect, DamagedFilesGetAnAnswerAndValidJson) {
    // Cut copies of a full object and scene, an empty file and noise: the
    // tool answers 0 or 1 with a document every time, never crashes.
    const std::vector<uint8_t> object = TexturedObject();
    const std::string scene = FullScene();
    // Whole and valid, so a cut scene that still names box.lwo gets past the loading of its
    // objects.
    temp.Write("box.lwo", LayeredObject(2));
    struct Damaged {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Damaged> files;
    // Cuts at nothing, inside the first four-byte chunk name, right after a 12-byte IFF header, in
    // the middle of the data, and one byte short of the end.
    for (size_t cut : {size_t{0}, size_t{3}, size_t{12}, object.size() / 3, object.size() / 2, object.size() - 1}) {
        files.push_back({"cut" + std::to_string(cut) + ".lwo", {object.begin(), object.begin() + static_cast<long>(cut)}});
    }
    for (size_t cut : {size_t{0}, size_t{4}, size_t{11}, scene.size() / 2, scene.size() - 1}) {
        files.push_back({"cut" + std::to_string(cut) + ".lws", {scene.begin(), scene.begin() + static_cast<long>(cut)}});
    }
    std::vector<uint8_t> noise(300);
    // A fixed formula instead of a random generator, so a failing run can be repeated with the
    // same bytes. For i = 1 it gives 193 + 71 = 264, cut to the low byte 8.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>((i * 193 + 71) ^ (i >> 3));
    files.push_back({"noise.lwo", noise});
    files.push_back({"noise.lws", noise});
    for (const Damaged& file : files) temp.Write(file.name, file.bytes);

    for (const Damaged& file : files) {
        // Adds the file name to each failure in the loop, since all the files share the same
        // checks.
        SCOPED_TRACE(file.name);
        const ToolRun run = Run({file.name});
        // A crash shows up as 128 plus the signal number and a sanitizer finding as 86, so both
        // fail here.
        EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.exitCode << "\n" << run.err;
        auto doc = Doc(run);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ((*doc)["result"].AsBool(), run.exitCode == 0);
    }
}

// -------------------------------------------------------------- sources ---

TEST_F(LwInspect, DataFileSourceOpensNamesWithoutRegardToCase) {
    lws::SceneWriter scene;
    scene.FramesPerSecond(30).LoadObjectLayer(1, "box.lwo").LoadObjectLayer(2, "box.lwo");
    const tpf::Image image = tpf::Build({PackedEntry("scene.lws", scene.Bytes()), PackedEntry("box.lwo", LayeredObject(2))});
    std::string error;
    ASSERT_TRUE(tpf::WriteFile(temp.path() / "A.DAT", image.bytes, &error)) << error;
    // An empty working folder: the scene and its object can come only from the data file.
    fs::create_directory(temp.path() / "elsewhere");

    struct Case {
        std::string file;
        const char* kind;
    };
    // Both names differ in case from the packed entries scene.lws and box.lwo.
    for (const Case& c : {Case{"SCENE.LWS", "scene"}, Case{"Box.LWO", "object"}}) {
        SCOPED_TRACE(c.file);
        const ToolRun run = RunTool({c.file, "--dat", (temp.path() / "A.DAT").string()}, temp.path() / "elsewhere");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        auto doc = Doc(run);
        ASSERT_NE(doc, nullptr);
        // The document repeats the argument as it was spelled, while the object's fileName below
        // is box.lwo in both runs.
        EXPECT_EQ((*doc)["file"].AsString(), c.file);
        EXPECT_EQ((*doc)["kind"].AsString(), c.kind);
        EXPECT_EQ((*doc)["source"]["kind"].AsString(), "dataFile");
        // Two in both runs: the scene loads two layers, and the object file read by itself has
        // two.
        ASSERT_EQ((*doc)["objects"].size(), 2u);
        EXPECT_EQ((*doc)["objects"][1]["fileName"].AsString(), "box.lwo");
    }
}

TEST_F(LwInspect, DirectorySourceTakesTheBaseNameOfTheFileArgument) {
    fs::create_directory(temp.path() / "content");
    fs::create_directory(temp.path() / "elsewhere");
    const fs::path content = temp.path() / "content";
    // The two calls build equal bytes, so the size fits the data, and both temporaries live until
    // the statement ends. The stream closes there too, so the file is complete before the tool
    // runs.
    std::ofstream(content / "box.lwo", std::ios::binary).write(
        reinterpret_cast<const char*>(LayeredObject(1).data()), static_cast<std::streamsize>(LayeredObject(1).size()));
    lws::SceneWriter scene;
    scene.LoadObjectLayer(1, "box.lwo");
    scene.Save(content / "scene.lws");

    // The option may stand before or after the file. With --dir only the last part of the file
    // argument counts, so the folders in some/other/place need not exist. Relative folders count
    // from elsewhere, the working folder.
    const std::vector<std::vector<std::string>> runs = {
        {"scene.lws", "--dir", content.string()},
        {"--dir", "../content", "some/other/place/scene.lws"},
        {"../content/scene.lws"},  // default: the file's own directory
    };
    for (const auto& arguments : runs) {
        SCOPED_TRACE(arguments.back());
        const ToolRun run = RunTool(arguments, temp.path() / "elsewhere");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        auto doc = Doc(run);
        ASSERT_NE(doc, nullptr);
        // The same for all three: the name without the folders given in the argument.
        EXPECT_EQ((*doc)["file"].AsString(), "scene.lws");
        EXPECT_EQ((*doc)["objects"].size(), 1u);
    }
}

TEST_F(LwInspect, KindComesFromTheContentWhenTheNameDoesNotTell) {
    lws::SceneWriter scene;
    scene.FramesPerSecond(24);
    temp.Write("scene.txt", scene.Text());
    temp.Write("object.bin", LayeredObject(1));
    // Has neither a telling name nor content of a known kind.
    temp.Write("notes.txt", std::string("hello"));

    ToolRun run = Run({"scene.txt"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto doc = Doc(run);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ((*doc)["kind"].AsString(), "scene");
    // The frame rate shows that the file was read as a scene, not merely labelled as one.
    EXPECT_EQ((*doc)["settings"]["framesPerSecond"].AsNumber(), 24);

    run = Run({"object.bin"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    doc = Doc(run);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ((*doc)["kind"].AsString(), "object");

    run = Run({"notes.txt"});
    // A file of unknown kind is treated like a usage error: code 2, the reason on standard error,
    // and no document.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("neither a scene"), std::string::npos) << run.err;
}

// ------------------------------------------------------------ usage errors ---

struct UsageCase {
    const char* what;
    // The temporary folder is not known when the table of cases is built, so the word is replaced
    // while the test runs.
    std::vector<std::string> arguments;  // "@" stands for the test's directory
    const char* message;
};

void PrintTo(const UsageCase& c, std::ostream* out) { *out << c.what; }

class LwInspectUsage : public LwInspect, public testing::WithParamInterface<UsageCase> {};

TEST_P(LwInspectUsage, ExitWithTwoAndSayWhyOnStandardError) {
    const UsageCase& c = GetParam();
    // A valid scene lies both in the folder and in the data file, so each case fails for the
    // reason it names and not because here.lws is absent.
    temp.Write("here.lws", lws::SceneWriter().Text());
    const tpf::Image image = tpf::Build({PackedEntry("here.lws", lws::SceneWriter().Bytes())});
    std::string error;
    ASSERT_TRUE(tpf::WriteFile(temp.path() / "A.DAT", image.bytes, &error)) << error;

    std::vector<std::string> arguments;
    for (const std::string& word : c.arguments) arguments.push_back(word == "@" ? temp.path().string() : word);
    const ToolRun run = Run(arguments);
    EXPECT_EQ(run.exitCode, 2);
    // Nothing may reach standard output, so a program that reads it never gets half a document.
    EXPECT_EQ(run.out, "");
    // Looks for part of the text only, which leaves room for a path or a hint around the message.
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
}

// there.lws does not exist either, yet the complaint is about the number of files: the arguments
// are judged before the files are looked up. A missing file has its own wording when a source was
// named, so gone.lws appears three times.
INSTANTIATE_TEST_SUITE_P(
    Arguments, LwInspectUsage,
    testing::Values(UsageCase{"nothing", {}, "no file given"},
                    UsageCase{"unknown option", {"--bogus", "here.lws"}, "unknown option --bogus"},
                    UsageCase{"option without value", {"here.lws", "--dir"}, "--dir needs a value"},
                    UsageCase{"both sources", {"here.lws", "--dir", "@", "--dat", "A.DAT"}, "exclude each other"},
                    UsageCase{"two files", {"here.lws", "there.lws"}, "only one file"},
                    UsageCase{"missing file", {"gone.lws"}, "gone.lws: no such file"},
                    UsageCase{"missing in directory", {"gone.lws", "--dir", "@"}, "gone.lws: not found in"},
                    UsageCase{"missing directory", {"here.lws", "--dir", "no/such/dir"}, "no such directory"},
                    UsageCase{"missing data file", {"here.lws", "--dat", "NONE.DAT"}, "no such data file"},
                    UsageCase{"missing in data file", {"gone.lws", "--dat", "A.DAT"}, "gone.lws: not found in"},
                    UsageCase{"directory as file", {"."}, "not a file name"}));

}  // namespace
