// The two real scene files: they load with the cube they place, and their
// channels hold the keys written in the files.

#include <filesystem>
#include <fstream>
#include <iterator>

#include "lws_test_support.h"
#include "tpf/writer.h"

namespace {

// Reads the fixture byte for byte; binary mode keeps Windows from translating line ends inside the
// object file. A file that cannot be opened gives an empty vector, not an error, so a missing
// fixture only shows up once a test loads it.
std::vector<uint8_t> Fixture(const char* name) {
    std::ifstream in(std::filesystem::path(ROROZ_FIXTURES) / "lightwave" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Picks whose channels a FileKey row is checked against; the lookup in the test takes whatever is
// neither TheObject nor TheLight as the camera.
enum Item { TheObject, TheLight, TheCamera };

// One key as the file writes it: value, time in seconds, span type, and the
// fourth and fifth span parameters (in and out tangent).
struct FileKey {
    Item item;
    int channel;
    int key;
    double value;
    // The loader stores key times in frames, so the test multiplies this by the 30 frames per
    // second of both scenes: 0.6666 s becomes frame 20.
    double seconds;
    int shape;
    double inTangent;
    double outTangent;
};

struct SceneCase {
    const char* file;
    float lastFrame;
    // Keys per object channel 0..8.
    int objectKeyCounts[9];
    // A selection, not the full content of the file: in move_x.lws channels 2 to 5 of the object
    // have one key each by the counts above, yet no row here.
    std::vector<FileKey> keys;
};

const SceneCase kScenes[] = {
    {"move_x.lws",
     60,
     {3, 1, 1, 1, 1, 1, 1, 1, 1},
     {
         {TheObject, 0, 0, 0.0, 0.0, Tcb, 0.0, 2.0682507681379909},
         {TheObject, 0, 1, 2.0691125392913818, 0.66666666666666663, Tcb, -1.1874328851699829, -1.1874328851699829},
         {TheObject, 0, 2, -2.3748657703399658, 1.3333333333333333, Tcb, -4.4421274232050125, 0.0},
         {TheObject, 1, 0, -0.040000002831220627, 0.0, Tcb, 0.0, 0.0},
         {TheObject, 6, 0, 0.97975808382034302, 0.0, Tcb, 0.0, 0.0},
         {TheObject, 7, 0, 0.88587331771850586, 0.0, Tcb, 0.0, 0.0},
         {TheObject, 8, 0, 0.95491594076156616, 0.0, Tcb, 0.0, 0.0},
         {TheLight, 0, 0, -2.0, 0.0, Tcb, 0.0, 0.0},
         {TheLight, 3, 0, 0.78539813999999997, 0.0, Tcb, 0.0, 0.0},
         {TheLight, 4, 0, 0.61086521999999999, 0.0, Tcb, 0.0, 0.0},
         {TheCamera, 1, 0, 0.94999998807907104, 0.0, Tcb, 0.0, 0.0},
         {TheCamera, 2, 0, -6.384000301361084, 0.0, Tcb, 0.0, 0.0},
     }},
    {"move_xz_hermite.lws",
     120,
     {3, 1, 3, 1, 1, 1, 1, 1, 1},
     {
         {TheObject, 0, 0, 0.0, 0.0, Hermite, 0.0, 2.0144942798797212},
         {TheObject, 0, 1, 1.924918483918713, 0.66666666666666663, Hermite, -0.17433448632558185, -0.3486689726511637},
         {TheObject, 0, 2, -0.52300345897674561, 2.0, Hermite, -2.4474120653818376, 0.0},
         {TheObject, 2, 0, 0.0, 0.0, Hermite, 0.0, -2.6555634816222775},
         {TheObject, 2, 1, -2.6561167240142822, 1.3333333333333333, Hermite, -0.043056378768120331, -0.062782856771785217},
         {TheObject, 2, 2, -0.095800442759067794, 2.9666666666666668, Hermite, 2.5416503021393155, 0.0},
         {TheObject, 6, 0, 1.0, 0.0, Tcb, 0.0, 0.0},
         {TheLight, 1, 0, 2.0, 0.0, Tcb, 0.0, 0.0},
         {TheCamera, 0, 0, -0.10000002384185791, 0.0, Tcb, 0.0, 0.0},
     }},
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// SceneCase. Without it a failing case would be printed as a dump of the struct's bytes.
void PrintTo(const SceneCase& c, std::ostream* out) { *out << c.file; }

// Joins the shared scene fixture with a parameter; GoogleTest builds a new fixture object for each
// case, so no scene carries over from one file to the next.
class LwsFixtureScenes : public LwsTest, public testing::WithParamInterface<SceneCase> {};

TEST_P(LwsFixtureScenes, LoadWithTheirCubeAndHoldTheKeysOfTheFile) {
    const SceneCase& c = GetParam();
    // The scene places this object, and a layer whose file is missing ends the load with false, so
    // both files must be in place.
    Put("simple_cube.lwo", Fixture("simple_cube.lwo"));
    Put(c.file, Fixture(c.file));
    Mount();
    ASSERT_TRUE(scene.Load(&fileSystem, c.file));

    EXPECT_EQ(scene.firstFrame, 0.0f);
    EXPECT_EQ(scene.lastFrame, c.lastFrame);
    EXPECT_EQ(scene.framesPerSecond, 30.0f);
    EXPECT_FLOAT_EQ(scene.ambientColor[1], 1.0f);
    EXPECT_FLOAT_EQ(scene.ambientIntensity, 0.05f);

    ASSERT_EQ(scene.objectCount(), 1u);
    SceneObject* cube = scene.objects[0];
    EXPECT_EQ(*cube->fileName, "simple_cube.lwo");
    EXPECT_EQ(cube->layer, 1);
    EXPECT_EQ(cube->id, 0);
    EXPECT_TRUE(cube->flags & Placed);
    EXPECT_FALSE(cube->flags & Unlit);  // ShadowOptions 7
    EXPECT_EQ(cube->vertexCount(), 8);
    EXPECT_EQ(cube->faceCount(), 12u);
    EXPECT_FALSE(cube->parent.IsSet());
    // The morph channel lies outside the nine motion channels checked below and stays null, as
    // nothing animates a morph in these scenes.
    EXPECT_EQ(cube->channels[MorphAmountChannel], nullptr);
    for (int channel = 0; channel < 9; ++channel) {
        // ASSERT rather than EXPECT: the next line dereferences the channel, so a null one has to
        // end the test here.
        ASSERT_NE(cube->channels[channel], nullptr) << channel;
        EXPECT_EQ(cube->channels[channel]->keyCount(), c.objectKeyCounts[channel]) << channel;
    }

    ASSERT_EQ(scene.lightCount(), 1u);
    Light* light = scene.lights[0];
    EXPECT_EQ(*light->name, "Light");
    EXPECT_EQ(light->lightType, Positional);  // LightType 0
    EXPECT_FLOAT_EQ(light->intensity, 1.0f);
    EXPECT_FLOAT_EQ(light->color[2], 1.0f);
    for (int channel = 0; channel < 9; ++channel) EXPECT_NE(light->channels[channel], nullptr) << channel;

    ASSERT_EQ(scene.cameraCount(), 1u);
    Camera* camera = scene.cameras[0];
    EXPECT_EQ(*camera->name, "Camera");
    EXPECT_EQ(camera->system, &system);
    // Cameras are checked for the first six channels only, while the object and the light must
    // have all nine.
    for (int channel = 0; channel < 6; ++channel) EXPECT_NE(camera->channels[channel], nullptr) << channel;

    for (const FileKey& k : c.keys) {
        SCOPED_TRACE(testing::Message() << "item " << k.item << " channel " << k.channel << " key " << k.key);
        // The three items have different types, but their channels all hand out an Envelope, so
        // one raw pointer serves the checks that follow.
        const Envelope* envelope = k.item == TheObject  ? cube->channels[k.channel].get()
                                   : k.item == TheLight ? light->channels[k.channel].get()
                                                        : camera->channels[k.channel].get();
        ASSERT_NE(envelope, nullptr);
        // Keeps the index below inside the key array when a channel has fewer keys than the table
        // expects.
        ASSERT_LT(k.key, envelope->keyCount());
        const EnvelopeKey& key = envelope->keys[k.key];
        EXPECT_FLOAT_EQ(key.value, static_cast<float>(k.value));
        // The product is formed in double and narrowed once, as with the values:
        // 2.9666666666666668 s * 30 gives frame 89.
        EXPECT_FLOAT_EQ(key.time, static_cast<float>(k.seconds * 30.0));
        EXPECT_EQ(key.shape, k.shape);
        EXPECT_FLOAT_EQ(key.inTangent, static_cast<float>(k.inTangent));
        EXPECT_FLOAT_EQ(key.outTangent, static_cast<float>(k.outTangent));
        EXPECT_EQ(key.tension, 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(RealFiles, LwsFixtureScenes, testing::ValuesIn(kScenes),
                         [](const testing::TestParamInfo<SceneCase>& info) {
                             // Parameter names must be unique within a suite. Only index 0 is told
                             // apart, so a third entry in kScenes needs a name of its own here.
                             return info.index == 0 ? std::string("MoveX") : std::string("MoveXZHermite");
                         });

// The same scene served from a packed data file, whose entries carry zero
// bytes after their content: the result does not depend on the source.
TEST_F(LwsTest, ADataFileServesTheSameScene) {
    // Packs a fixture under its own name, so the scene finds the cube in the data file by the name
    // it would have on disk.
    auto entry = [](const char* name) {
        tpf::Entry e;
        e.name = name;
        e.content = Fixture(name);
        return e;
    };
    // No loose copy of either file has been put yet, so both the scene and the cube it places have
    // to come out of A.DAT.
    Put("A.DAT", tpf::Build({entry("move_xz_hermite.lws"), entry("simple_cube.lwo")}).bytes);
    ASSERT_TRUE(fileSystem.Mount(SourceKind::DataFile, (temp.path() / "A.DAT").c_str(), nullptr, 0));
    Scene packed;
    packed.Attach(&system);
    ASSERT_TRUE(packed.Load(&fileSystem, "MOVE_XZ_HERMITE.LWS"));  // names match in any case

    // Switches the source: the data file is closed before it is deleted, since Windows refuses to
    // remove an open file, and once it is gone the second load can only read the loose files. The
    // packed scene stays in memory for the comparison.
    fileSystem.Close();
    Put("move_xz_hermite.lws", Fixture("move_xz_hermite.lws"));
    Put("simple_cube.lwo", Fixture("simple_cube.lwo"));
    std::filesystem::remove(temp.path() / "A.DAT");
    Mount();
    ASSERT_TRUE(scene.Load(&fileSystem, "move_xz_hermite.lws"));

    ASSERT_EQ(packed.objectCount(), scene.objectCount());
    ASSERT_EQ(packed.lightCount(), scene.lightCount());
    ASSERT_EQ(packed.cameraCount(), scene.cameraCount());
    for (int channel = 0; channel < 9; ++channel) {
        const Envelope* a = packed.objects[0]->channels[channel].get();
        const Envelope* b = scene.objects[0]->channels[channel].get();
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a->keyCount(), b->keyCount());
        for (int k = 0; k < a->keyCount(); ++k) {
            // Exact comparison without a float tolerance: the same text read by the same loader
            // must give identical numbers from either source.
            EXPECT_EQ(a->keys[k].value, b->keys[k].value);
            EXPECT_EQ(a->keys[k].time, b->keys[k].time);
            EXPECT_EQ(a->keys[k].outTangent, b->keys[k].outTangent);
        }
    }
}

}  // namespace
