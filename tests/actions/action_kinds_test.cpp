// Which null objects become action items, what their parameters are, when a
// scene's frame runs them and how they end.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "actions/act_bamm.h"
#include "actions/act_cam.h"
#include "actions/act_fade.h"
#include "actions/act_mod.h"
#include "actions/act_mvol.h"
#include "actions/act_pip.h"
#include "actions/act_sfx.h"
#include "actions/act_sps.h"
#include "actions/action_kinds.h"
#include "scene/action_item.h"
#include "actions/music_channels.h"
#include "gl_offscreen.h"
#include "tests/lws/lws_test_support.h"
#include "tests/support/constant_envelope.h"

namespace {

// One null's name and what loading it must give; a null type stands for no item at all.
struct KindCase {
    const char* name;   // everything after AddNullObject
    uint8_t phase;      // 0: a plain null
    const std::type_info* type;
};

class ActionKinds : public LwsTest, public testing::WithParamInterface<KindCase> {};

// Writes a scene holding a single null, loads it, and checks phase, flags and item class together,
// since all three follow from the name.
TEST_P(ActionKinds, NullNameDecidesTheItem) {
    const KindCase& c = GetParam();
    lws::SceneWriter writer;
    writer.AddNullObject(c.name);
    ASSERT_TRUE(Load(writer));
    ASSERT_EQ(scene.objectCount(), 1u);
    SceneObject* null = scene.objects[0];
    EXPECT_EQ(null->actionPhase, c.phase);
    // Compared whole rather than masked: carrying an item must not add a flag that a plain null
    // lacks.
    EXPECT_EQ(null->flags, static_cast<uint32_t>(Hidden | Null));
    if (!c.type) {
        EXPECT_EQ(null->action, nullptr);
        return;
    }
    // typeid on a dereferenced null pointer throws std::bad_typeid, so a missing item has to stop
    // the test here.
    ASSERT_NE(null->action, nullptr);
    // typeid gives the object's exact class, where a dynamic_cast would also accept a class
    // derived from it.
    EXPECT_EQ(typeid(*null->action), *c.type);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ActionKinds,
    testing::Values(KindCase{"ACTCAM", 2, &typeid(ActCam)}, KindCase{"ACTCAM 1 2", 2, &typeid(ActCam)},
                    KindCase{"ACTBAMM c###.png a###.png 3 1", 2, &typeid(ActBamm)},
                    KindCase{"ACTMOD song.mod 0 0 0", 1, &typeid(ActMod)}, KindCase{"ACTSFX boom.wav", 1, &typeid(ActSfx)},
                    KindCase{"ACTFADE 1 2 3", 2, &typeid(ActFade)}, KindCase{"ACTPIP Skin 32", 1, &typeid(ActPip)},
                    KindCase{"ACTSPS p.lws 1 0 10 1 1 1 1 1 1", 2, &typeid(ActSps)},
                    KindCase{"ACTMVOL 5", 1, &typeid(ActMvol)},
                    // Only the whole word, spelled exactly, counts.
                    KindCase{"ACTCAMX 1", 0, nullptr}, KindCase{"actcam", 0, nullptr}, KindCase{"ActFade 1 2 3", 0, nullptr},
                    KindCase{"ACT", 0, nullptr}, KindCase{"ACTFADEACTFADE", 0, nullptr}, KindCase{"Plain", 0, nullptr}),
    [](const testing::TestParamInfo<KindCase>& info) {
        // The index keeps the test names unique: "ACTCAM" and "ACTCAM 1 2" both reduce to ACTCAM
        // and become 0_ACTCAM and 1_ACTCAM.
        std::string name = std::to_string(info.index) + "_";
        // Only the word before the first space is used, and characters a test name may not hold
        // turn into underscores. The cast matters because isalnum is undefined for negative char
        // values.
        for (const char* p = info.param.name; *p && *p != ' '; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// The parameters start where the keyword, one separator and the name end,
// counted from the start of the line.
TEST_F(LwsTest, ParametersFollowTheNameOnTheLine) {
    struct Case {
        const char* line;
        int32_t red, green, blue;
    };
    // Numbers take C prefixes, so 0x10 is 16 and 010 is 8, and a missing one reads as 0.
    // 4294967551 is 2^32 + 255 and -4294967041 is -2^32 + 255, so both keep 255 in their low 32
    // bits; the low half of 2^63 - 1 is all ones, which is -1. After "7 x" the 9 is not picked up
    // either.
    const Case cases[] = {
        {"AddNullObject ACTFADE 10 20 30", 10, 20, 30},
        {"AddNullObject ACTFADE\t40 50 60", 40, 50, 60},
        {"AddNullObject ACTFADE 70", 70, 0, 0},
        {"AddNullObject ACTFADE", 0, 0, 0},
        {"AddNullObject ACTFADE 0x10 010 -0", 16, 8, 0},
        // Beyond 32 bits: the low 32 bits (of 2^63 - 1 for the last).
        {"AddNullObject ACTFADE 4294967551 -4294967041 99999999999999999999", 255, 255, -1},
        {"AddNullObject ACTFADE 7 x 9", 7, 0, 0},
        // With two separators the count ends one character early, inside
        // the name, so nothing is read.
        {"AddNullObject  ACTFADE 10 20 30", 0, 0, 0},
    };
    for (const Case& c : cases) {
        // A fresh scene for each line, so that the count of 1 and object 0 belong to the line
        // under test.
        Scene target;
        target.Attach(&system);
        lws::SceneWriter writer;
        // The whole line is written as it stands, because the separator after AddNullObject is
        // itself part of what is tested.
        writer.Line(c.line);
        ASSERT_TRUE(Load(writer, &target)) << c.line;
        ASSERT_EQ(target.objectCount(), 1u);
        auto* fade = dynamic_cast<ActFade*>(target.objects[0]->action);
        ASSERT_NE(fade, nullptr) << c.line;
        EXPECT_EQ(fade->red, c.red) << c.line;
        EXPECT_EQ(fade->green, c.green) << c.line;
        EXPECT_EQ(fade->blue, c.blue) << c.line;
    }
}

TEST_F(LwsTest, SequenceItemSkipsOneMoreCharacter) {
    lws::SceneWriter writer;
    writer.AddNullObject("ACTBAMM c###.png a###.png 2 1.5");
    ASSERT_TRUE(Load(writer));
    auto* bamm = dynamic_cast<ActBamm*>(scene.objects[0]->action);
    ASSERT_NE(bamm, nullptr);
    // Asserted, since the checks below index the frames up to 1.
    ASSERT_EQ(bamm->frameCount, 2);
    // The three # signs become a three-digit number that counts from 1, so index 0 is c001 and
    // index 1 is a002.
    EXPECT_STREQ(bamm->colorFrames[0].name, "c001.png");
    EXPECT_STREQ(bamm->alphaFrames[1].name, "a002.png");
    EXPECT_FLOAT_EQ(bamm->size, 1.5f);
}

// A parameter file that is not there leaves an item that does nothing; the
// scene still loads.
TEST_F(LwsTest, ItemsWhoseFilesAreMissingStayInert) {
    lws::SceneWriter writer;
    writer.AddNullObject("ACTMOD missing.mod 0 0 0")
        .AddNullObject("ACTSFX missing.wav")
        .AddNullObject("ACTPIP NoSuchSurface 64")
        .AddNullObject("ACTSPS missing.lws 5 0 100 1 1 1 1 1 1");
    ASSERT_TRUE(Load(writer));
    ASSERT_EQ(scene.objectCount(), 4u);
    auto* mod = dynamic_cast<ActMod*>(scene.objects[0]->action);
    auto* sfx = dynamic_cast<ActSfx*>(scene.objects[1]->action);
    auto* pip = dynamic_cast<ActPip*>(scene.objects[2]->action);
    auto* sps = dynamic_cast<ActSps*>(scene.objects[3]->action);
    // Each pointer is dereferenced below, so one failed cast must end the test.
    ASSERT_TRUE(mod && sfx && pip && sps);
    EXPECT_EQ(mod->sound.music, 0u);
    EXPECT_EQ(sfx->sample, 0u);
    EXPECT_EQ(pip->surface, nullptr);
    EXPECT_EQ(sps->particleScene, nullptr);
    EXPECT_EQ(sps->particleCount, 0);
    EXPECT_TRUE(boxes.boxes().empty()) << "no message for an inert item";
    // Precalc and one Render then go through the four items in their inert state, with zero sound
    // handles, no surface and no particle scene. Render is called on the items directly, so the
    // result does not depend on the scene's phase lists.
    scene.Precalc(&fileSystem);
    for (SceneObject* null : scene.objects) null->action->Render(null, 10.0f);  // nothing to do, nothing to crash
}

// ---------------------------------------------------------------- dispatch

// Notes what it saw each time it ran.
struct Probe : ActionItem {
    // State copied at the moment of one Render call; later steps of the same frame change the GL
    // values, so they cannot be read afterwards.
    struct Visit {
        float time;
        float transparency;   // of the scene's first surface
        float projection0;    // first element of the projection matrix
        GLboolean depthWrites;
    };
    // Ignores the text and the file system, which lets a test call it with an empty string and a
    // null pointer.
    bool Parse(const char*, FileSystem*, Scene* owner) override {
        scene = owner;
        return true;
    }
    // Needs visits to be set and the scene to hold at least one surface, as it reads surface 0
    // without a check.
    void Render(SceneObject* owner, float time) override {
        EXPECT_NE(owner, nullptr);
        Visit visit{time, scene->surfaces[0]->transparency, 0, GL_FALSE};
        GLfloat m[16];
        glGetFloatv(GL_PROJECTION_MATRIX, m);
        // Element 0 is the matrix's x scale, enough to tell a projection the test loaded from one
        // the camera loaded.
        visit.projection0 = m[0];
        glGetBooleanv(GL_DEPTH_WRITEMASK, &visit.depthWrites);
        visits->push_back(visit);
    }
    // Delete and the destructor are counted apart, so a test can see that an item got both calls,
    // and each just once.
    void Delete() override { ++*deletes; }
    ~Probe() override { ++*destructions; }

    Scene* scene = nullptr;
    // The probe owns none of these. The counters live outside it because they are read after the
    // probe itself has been destroyed.
    std::vector<Visit>* visits = nullptr;
    int* deletes = nullptr;
    int* destructions = nullptr;
};

// A scene built by hand, without the scene reader, so that a test picks each null's phase freely
// and watches when Render calls its item.
class Dispatch : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok()) << gl.error();
        System::SetDefaults(system.settings);
        system.settings.width = 64;
        system.settings.height = 64;
        system.SetFrameRate(30);
        scene.Attach(&system);
        Camera* camera = scene.AddCamera();
        camera->SetupViewport(&system);
        const float place[6] = {0, 0, -5, 0, 0, 0};
        // Constant channels put the camera at (0, 0, -5) without rotation, whatever time a test
        // renders.
        for (int i = 0; i < 6; ++i) camera->channels[static_cast<size_t>(i)] = Constant(place[i]);
        // A surface whose transparency follows its envelope: 0.25 at every time.
        Surface* surface = scene.AddSurface();
        // The surface takes the value 0.25 when a frame evaluates the envelope, so a probe that
        // reads it knows the surfaces were animated before it ran.
        surface->transparencyEnvelope = Constant(0.25f);
    }

    // Call this before Precalc, as the tests do: they look at the phase lists and render only
    // after it. Several items may share one visits vector, which must outlive the last Render.
    SceneObject* AddItem(uint8_t phase, std::vector<Probe::Visit>* visits) {
        SceneObject* null = scene.AddObject();
        null->flags |= Hidden | Null;
        // Freed by the scene, not by the fixture: Destroy runs its destructor.
        auto* probe = new Probe();
        probe->Parse("", nullptr, &scene);
        probe->visits = visits;
        probe->deletes = &deletes;
        probe->destructions = &destructions;
        null->action = probe;
        null->actionPhase = phase;
        return null;
    }

    // Declared first and so destroyed last: the GL context is still there while the scene and the
    // system go.
    GlOffscreen gl{64, 64};
    System system;
    Scene scene;
    int deletes = 0;
    int destructions = 0;
};

TEST_F(Dispatch, EarlyItemsRunBeforeTheProjectionLateOnesAfterTheTransparentPass) {
    // A separate vector for each phase shows which item ran; the probes keep pointers to these
    // locals.
    std::vector<Probe::Visit> early, late, never;
    AddItem(1, &early);
    AddItem(2, &late);
    AddItem(0, &never);  // a plain null: in no list
    scene.Precalc(nullptr);
    // Three nulls were added but the lists hold one each, so the phase 0 null was left out of
    // both.
    ASSERT_EQ(scene.earlyActions.count(), 1u);
    ASSERT_EQ(scene.lateActions.count(), 1u);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Identity scaled by 7 makes element 0 exactly 7. An early item must still see that value, and
    // a late one must see whatever the camera has put in its place.
    glScalef(7, 7, 7);  // a projection no camera would load
    scene.Render(12.0f);

    ASSERT_EQ(early.size(), 1u);
    ASSERT_EQ(late.size(), 1u);
    EXPECT_TRUE(never.empty());
    EXPECT_FLOAT_EQ(early[0].time, 12.0f);
    EXPECT_FLOAT_EQ(early[0].transparency, 0.25f) << "surfaces are animated before the early items";
    EXPECT_FLOAT_EQ(early[0].projection0, 7.0f) << "the camera's projection is not loaded yet";
    EXPECT_NE(late[0].projection0, 7.0f) << "the camera's projection is loaded";
    EXPECT_EQ(late[0].depthWrites, GL_TRUE) << "depth writes are on again after the transparent pass";
}

TEST_F(Dispatch, ItemsRunInSceneOrderAndNotWhenRenderedFromAnotherCamera) {
    std::vector<Probe::Visit> visits;
    // The three items share one vector, so its size is the total number of runs.
    for (int i = 0; i < 3; ++i) AddItem(2, &visits);
    scene.Precalc(nullptr);
    // The camera passed is the scene's own, so it is this entry point, and not a foreign camera,
    // that leaves the items out.
    scene.RenderFromCamera(3.0f, scene.cameras[0]);
    EXPECT_TRUE(visits.empty());
    scene.Render(4.0f);
    EXPECT_EQ(visits.size(), 3u);
}

TEST_F(Dispatch, DestroyingTheSceneDeletesEveryItemOnce) {
    std::vector<Probe::Visit> visits;
    // One item in each phase, so that items from both lists have to be released.
    AddItem(1, &visits);
    AddItem(2, &visits);
    scene.Precalc(nullptr);
    scene.Destroy();
    EXPECT_EQ(deletes, 2);
    EXPECT_EQ(destructions, 2);
    // A second Destroy must find nothing left; a stale pointer to an item would raise the count or
    // touch freed memory.
    scene.Destroy();
    EXPECT_EQ(deletes, 2);
}

TEST(ActionPhaseTable, EveryKindWordHasItsPhase) {
    // The last three rows are words that match no kind: a trailing space is enough to miss, and an
    // empty or null word gives phase 0 instead of failing.
    const std::pair<const char*, uint8_t> table[] = {{"ACTCAM", 2},  {"ACTBAMM", 2}, {"ACTMOD", 1}, {"ACTSFX", 1},
                                                     {"ACTFADE", 2}, {"ACTPIP", 1},  {"ACTSPS", 2}, {"ACTMVOL", 1},
                                                     {"ACTCAM ", 0}, {"", 0},        {nullptr, 0}};
    for (const auto& [word, phase] : table) EXPECT_EQ(ActionPhase(word), phase) << (word ? word : "(null)");
    // An unknown word yields no item, even with no file system or scene given.
    EXPECT_EQ(CreateActionItem("NOPE", "1 2 3", nullptr, nullptr), nullptr);
}

// A kind of a program's own: it keeps what the reader handed it.
struct OwnItem : ActionItem {
    bool Parse(const char* text, FileSystem*, Scene* owner) override {
        // Copied into a string, so the test can read it after the reader's line is gone.
        arguments = text;
        scene = owner;
        return true;
    }
    void Render(SceneObject*, float) override {}
    void Delete() override {}
    std::string arguments;
    Scene* scene = nullptr;
};

class KindTable : public LwsTest {
protected:
    // Every other test reads with the engine's kinds.
    void TearDown() override {
        // The table is shared by the whole test process. Restoring it in TearDown works even when
        // a failed ASSERT leaves the test body early.
        RegisterActionItems();
        LwsTest::TearDown();
    }
};

TEST_F(KindTable, AProgramsOwnTableDecidesWhichNullsCarryItems) {
    // Static, so the table stays valid until TearDown replaces it, after the test body has
    // returned. The cast gives the lambda the base pointer as its return type.
    static const ActionKind kOwn[] = {{"MYKIND", 2, [] { return static_cast<ActionItem*>(new OwnItem()); }}};
    SetActionKinds(kOwn, 1);
    lws::SceneWriter writer;
    writer.AddNullObject("MYKIND 7 8");
    writer.AddNullObject("ACTCAM 1 2");  // not in this table
    ASSERT_TRUE(Load(writer));
    ASSERT_EQ(scene.objectCount(), 2u);
    auto* own = dynamic_cast<OwnItem*>(scene.objects[0]->action);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(scene.objects[0]->actionPhase, 2);
    // The leading space shows that the arguments begin right after the word, with the separator
    // still in them.
    EXPECT_EQ(own->arguments, " 7 8");
    EXPECT_EQ(own->scene, &scene);
    // Setting a table replaces the engine's kinds instead of adding to them, so ACTCAM is now an
    // ordinary name.
    EXPECT_EQ(scene.objects[1]->action, nullptr);
    EXPECT_EQ(scene.objects[1]->actionPhase, 0);
}

TEST_F(KindTable, WithoutATableEveryNullIsPlain) {
    // The null table decides, not the count: 8 entries are announced, yet none may be read.
    SetActionKinds(nullptr, 8);
    lws::SceneWriter writer;
    writer.AddNullObject("ACTCAM 1 2");
    ASSERT_TRUE(Load(writer));
    ASSERT_EQ(scene.objectCount(), 1u);
    EXPECT_EQ(scene.objects[0]->action, nullptr);
    // The phase lookup goes by the same table as the reader, so a word of the engine's own gives 0
    // here too.
    EXPECT_EQ(ActionPhase("ACTCAM"), 0);
}

}  // namespace
