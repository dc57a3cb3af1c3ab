// How the reader cuts a scene file into lines and matches keywords.

#include <string>

#include "lws_test_support.h"

namespace {

using LwsLines = LwsTest;

// The tag line and the number line that must come before any body. Both end in a carriage return
// and line feed, so in the cases below only the line ends of the body vary.
const std::string kHeader = "LWSC\r\n3\r\n";

TEST_F(LwsLines, OnlyCarriageReturnLineFeedEndsALine) {
    struct Case {
        const char* name;
        std::string body;  // after the header
        uint32_t lights;
        uint32_t cameras;
    };
    // Two traces. "AddLight\r AddCamera\r\n" is a single line whose first word stops at the
    // carriage return, so AddLight matches and AddCamera is only the rest of that line: 1 light, 0
    // cameras. "AddLight\nAddCamera\n" never reaches a line end, so all of it counts as an
    // unfinished last line and nothing is read.
    const Case cases[] = {
        {"both ends", "AddLight\r\nAddCamera\r\n", 1, 1},
        {"final line without an end is not read", "AddLight\r\nAddCamera", 1, 0},
        {"line feeds alone end nothing", "AddLight\nAddCamera\n", 0, 0},
        {"a carriage return alone joins the lines", "AddLight\r AddCamera\r\n", 1, 0},
        {"line feed before carriage return", "AddLight\n\r AddCamera\r\n", 1, 0},
        {"empty lines are skipped", "\r\n\r\nAddLight\r\n\r\nAddCamera\r\n", 1, 1},
        {"a blank line repeats no keyword", "AddLight\r\n   \r\n\t\r\n", 1, 0},
        {"indented keyword", "   AddLight\r\n\tAddCamera\r\n", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene target;
        target.Attach(&system);
        // The load must succeed even where no keyword is found: unread text is not an error.
        EXPECT_TRUE(Load(kHeader + c.body, &target));
        EXPECT_EQ(target.lightCount(), c.lights);
        EXPECT_EQ(target.cameraCount(), c.cameras);
    }
}

TEST_F(LwsLines, WriterLineEndsDecideWhetherAnythingIsRead) {
    lws::SceneWriter crlf;
    crlf.AddLight().AddCamera();
    lws::SceneWriter lf({.crlf = false});
    lf.AddLight().AddCamera();

    // The line feed file goes first because both loads use the same scene: the sum of zero has to
    // be taken before the second load adds a light and a camera.
    EXPECT_TRUE(Load(lf));
    EXPECT_EQ(scene.lightCount() + scene.cameraCount() + scene.objectCount(), 0u);
    EXPECT_TRUE(Load(crlf));
    EXPECT_EQ(scene.lightCount(), 1u);
    EXPECT_EQ(scene.cameraCount(), 1u);
}

// A keyword has to equal the whole first word. AddLights and AddNullObjectX begin with a known
// keyword and still match nothing, while the space in "AddNullObject N" ends the word.
TEST_F(LwsLines, KeywordsMatchExactlyWithTheirCase) {
    struct Case {
        const char* line;
        uint32_t lights;
        uint32_t objects;
    };
    const Case cases[] = {
        {"AddLight", 1, 0},        {"addlight", 0, 0},        {"ADDLIGHT", 0, 0},
        {"AddLights", 0, 0},       {"Add Light", 0, 0},       {"AddNullObject N", 0, 1},
        {"addNullObject N", 0, 0}, {"ADDNULLOBJECT N", 0, 0}, {"AddNullObjectX N", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Scene target;
        target.Attach(&system);
        lws::SceneWriter writer;
        writer.Line(c.line);
        EXPECT_TRUE(Load(writer, &target));
        EXPECT_EQ(target.lightCount(), c.lights);
        EXPECT_EQ(target.objectCount(), c.objects);
    }
}

TEST_F(LwsLines, OverlongLinesAreCutAt255Characters) {
    lws::SceneWriter writer;
    writer.AddLight();
    // The name would run to 300 characters; the tail, which spells a
    // keyword, is dropped with the rest of the line.
    writer.Line("LightName " + std::string(290, 'n') + " AddCamera");
    // A first word longer than 63 characters names no keyword.
    writer.Line("AddLight" + std::string(70, 'x'));
    // The keyword starts after 300 spaces, beyond the 255 characters that are kept, so what
    // remains is a blank line. A second light in the count below would mean that the tail had been
    // read.
    writer.Line(std::string(300, ' ') + "AddLight");
    ASSERT_TRUE(Load(writer));
    ASSERT_EQ(scene.lightCount(), 1u);
    EXPECT_EQ(scene.cameraCount(), 0u);
    ASSERT_TRUE(scene.lights[0]->name);
    // "LightName " takes 10 of the 255 characters, which leaves 245 of the 290 letters.
    EXPECT_EQ(*scene.lights[0]->name, std::string(255 - 10, 'n'));
}

TEST_F(LwsLines, SceneSettings) {
    lws::SceneWriter writer;
    // The fractions have exact binary forms, so the float comparisons below can ask for equality,
    // and they differ from each other so that swapped components would show.
    writer.PreviewFrames(12, 340).FramesPerSecond(25).Ambient(0.25, 0.5, 0.75, 0.125);
    ASSERT_TRUE(Load(writer));
    EXPECT_EQ(scene.firstFrame, 12.0f);
    EXPECT_EQ(scene.lastFrame, 340.0f);
    EXPECT_EQ(scene.framesPerSecond, 25.0f);  // kept although the engine runs at 30
    EXPECT_EQ(scene.ambientColor[0], 0.25f);
    EXPECT_EQ(scene.ambientColor[1], 0.5f);
    EXPECT_EQ(scene.ambientColor[2], 0.75f);
    EXPECT_EQ(scene.ambientIntensity, 0.125f);
}

TEST_F(LwsLines, FrameNumbersAreReadAsUnsignedAndMissingOnesChangeNothing) {
    lws::SceneWriter writer;
    // The last line repeats a keyword without its number, and the 30 from the line before it has
    // to survive. The 0x20 shows that a hexadecimal prefix is understood.
    writer.Line("PreviewFirstFrame -1").Line("PreviewLastFrame 0x20").Line("FramesPerSecond 30").Line("FramesPerSecond");
    ASSERT_TRUE(Load(writer));
    // -1 wraps to the largest unsigned 32-bit number. As a float both sides round to 4294967296,
    // so the comparison holds.
    EXPECT_EQ(scene.firstFrame, 4294967295.0f);
    EXPECT_EQ(scene.lastFrame, 32.0f);
    EXPECT_EQ(scene.framesPerSecond, 30.0f);
}

TEST_F(LwsLines, BoneLinesAreTakenWithoutMakingItems) {
    PutObject();
    lws::SceneWriter writer;
    // The object is number 0. If the bone took a number as well, the null object added after the
    // bone lines would get 2 instead of 1.
    writer.LoadObjectLayer(1, "cube.lwo").AddBone("Arm");
    for (const char* line : {"BoneFalloffType 5", "BoneRestPosition 0 0 0", "BoneRestDirection 0 0 0",
                             "BoneRestLength 1", "BoneStrength 1", "ScaleBoneStrength 1", "BoneActive 1",
                             "BoneMotion", "ShowBone 1 -1"})
        writer.Line(line);
    writer.AddNullObject("After");
    ASSERT_TRUE(Load(writer));
    ASSERT_EQ(scene.objectCount(), 2u);
    EXPECT_EQ(scene.objects[1]->id, 1);  // bones take no number
}

TEST_F(LwsLines, FailuresBeforeTheFirstLine) {
    Put("bad.lws", std::string("LWSX\r\n3\r\nAddLight\r\n"));
    Put("short.lws", std::string("LWS"));
    Put("header.lws", std::string("LWSC\r\n"));
    // Here the scene is loaded directly and not through the fixture's Load, so the test has to
    // mount the directory itself once the files are written.
    Mount();
    EXPECT_FALSE(scene.Load(&fileSystem, "missing.lws"));
    EXPECT_FALSE(scene.Load(&fileSystem, "bad.lws"));
    EXPECT_FALSE(scene.Load(&fileSystem, "short.lws"));
    EXPECT_TRUE(scene.Load(&fileSystem, "header.lws"));  // a header and no lines
    EXPECT_EQ(scene.lightCount(), 0u);

    Scene detached;  // no System: nothing is opened or created
    lws::SceneWriter writer;
    writer.AddLight();
    Put("light.lws", writer.Text());
    // light.lws was written after the first mount, so the directory is mounted again.
    Mount();
    EXPECT_FALSE(detached.Load(&fileSystem, "light.lws"));
    EXPECT_EQ(detached.lightCount(), 0u);
    EXPECT_FALSE(scene.Load(nullptr, "light.lws"));
    // The same file loads into the attached scene, so the refusal above came from the missing
    // System and not from the file.
    EXPECT_TRUE(scene.Load(&fileSystem, "light.lws"));
    EXPECT_EQ(scene.lightCount(), 1u);
}

}  // namespace
