// Scene particles: another scene file replayed once per particle, laid out
// by the run's one random generator, flying out from the owner between two
// frames of the scene's time.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "actions/act_sps.h"
#include "actions/particle_random.h"
#include "action_gl_support.h"
#include "lwo_writer/lwo_writer.h"
#include "lws/writer.h"
#include "message_box_recorder.h"
#include "temp_dir.h"
#include "vfs/file_system.h"

namespace {

using namespace action_gl;

// The first values of the generator of a fresh run (the classic ones of
// this linear congruential generator).
constexpr uint32_t kClassic[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};

// A green, unlit square of edge 1 around the origin of its object, facing
// a camera on its -z side.
std::vector<uint8_t> DotObject() {
    lwo::ObjectWriter object;
    object.Tags({"Dot"});
    object.Layer(0, "dot")
        .Points({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}})
        .Triangles({{0, 3, 2}, {0, 2, 1}})
        .SurfaceTags({{0, 0}, {1, 0}});
    object.Surface("Dot", lwo::SurfaceBody().Color(0, 1, 0).Diffuse(1).Sides(3));
    return object.Build();
}

// A particle scene: the dot, unlit, previewed from frame 0 to `lastFrame`.
std::string ParticleScene(int lastFrame, const std::string& extraNull = "") {
    lws::SceneWriter writer;
    writer.PreviewFrames(0, lastFrame).FramesPerSecond(30).LoadObjectLayer(1, "dot.lwo").ShadowOptions(4);
    if (!extraNull.empty()) writer.AddNullObject(extraNull);
    return writer.Text();
}

// The main scene has the camera of ScreenTest at (0, 0, -5); particle scenes
// are files in a mounted directory.
class ParticleTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        AddCamera(scene, system, {0, 0, -5});
        temp.Write("dot.lwo", DotObject());
        temp.Write("particle.lws", ParticleScene(60));
        temp.Write("short.lws", ParticleScene(0));
        temp.Write("unbounded.lws", lws::SceneWriter().LoadObjectLayer(1, "dot.lwo").Text());
        temp.Write("self.lws", ParticleScene(60, "ACTSPS self.lws 1 0 10 0 0 0 0 0 0"));
        ASSERT_TRUE(fileSystem.Mount(SourceKind::Directory, temp.path().c_str(), nullptr, 0));
        particle_random::Reset();
    }
    void TearDown() override { scene.Destroy(); }
    ~ParticleTest() override { fileSystem.Close(); }

    // An item made as a scene line makes it, on a null owner in the main
    // scene, which is then precalculated.
    ActSps* Make(const char* arguments) {
        ActionItem* item = CreateActionItem("ACTSPS", arguments, &fileSystem, &scene);
        owner = AddOwner(scene, "ACTSPS", item);
        scene.Precalc(&fileSystem);
        return dynamic_cast<ActSps*>(item);
    }

    // A refused item has no particle scene and no particles, leaves nothing
    // registered with the texture cache, and, attached to a scene, draws
    // nothing where an accepted one would draw its dots at the owner.
    void ExpectRefused(const char* arguments) {
        const PixelImage empty = Frame(5);
        const uint32_t scenes = system.textureCache.clientCount();
        {
            ActSps direct;
            EXPECT_FALSE(direct.Parse(arguments, &fileSystem, &scene));
            EXPECT_EQ(direct.particleScene, nullptr);
            EXPECT_TRUE(direct.particles.empty());
            direct.Delete();
        }
        EXPECT_EQ(system.textureCache.clientCount(), scenes) << "no particle scene stays registered";

        Scene main;
        main.Attach(&system);
        AddCamera(main, system, {0, 0, -5});
        ActionItem* item = CreateActionItem("ACTSPS", arguments, &fileSystem, &main);
        auto* sps = dynamic_cast<ActSps*>(item);
        ASSERT_NE(sps, nullptr) << "the item stays attached";
        EXPECT_EQ(sps->particleScene, nullptr);
        AddOwner(main, "ACTSPS", item);
        main.Precalc(&fileSystem);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        main.Render(5);
        EXPECT_EQ(gl.ReadPixels().pixels, empty.pixels);
        main.Destroy();
        system.textureCache.RemoveClient(&main);
        EXPECT_EQ(system.textureCache.clientCount(), scenes);
    }

    MessageBoxRecorder boxes;
    TempDir temp;
    FileSystem fileSystem{&system};
    SceneObject* owner = nullptr;
};

TEST(ParticleRandom, FreshRunStartsWithTheClassicSequence) {
    particle_random::Reset();
    std::vector<uint32_t> drawn;
    for (size_t i = 0; i < std::size(kClassic); ++i) drawn.push_back(particle_random::Next());
    EXPECT_EQ(drawn, std::vector<uint32_t>(std::begin(kClassic), std::end(kClassic)));
}

TEST_F(ParticleTest, LayoutComesFromTheGeneratorInDrawOrder) {
    ActSps* sps = Make(" particle.lws 2 0 30 4 6 8 1 1 1");
    ASSERT_NE(sps, nullptr);
    ASSERT_NE(sps->particleScene, nullptr);
    EXPECT_EQ(sps->particleScene->lastFrame, 60.0f) << "PreviewLastFrame 60";
    ASSERT_EQ(sps->particles.size(), 2u);
    EXPECT_EQ(sps->particleCount, 2);
    EXPECT_EQ(sps->startFrame, 0);
    EXPECT_EQ(sps->endFrame, 30);

    const auto spreadOf = [](uint32_t r, float spread) { return (static_cast<float>(r % 255) / 255.0f - 0.5f) * spread; };
    const ActSps::Particle& first = sps->particles[0];
    // 41 % 255 = 41, 18467 % 255 = 107, 6334 % 255 = 214; 26500 is not used.
    EXPECT_FLOAT_EQ(first.offset.x, spreadOf(kClassic[0], 4));
    EXPECT_FLOAT_EQ(first.offset.x, (41.0f / 255.0f - 0.5f) * 4);
    EXPECT_FLOAT_EQ(first.offset.y, (107.0f / 255.0f - 0.5f) * 6);
    EXPECT_FLOAT_EQ(first.offset.z, (214.0f / 255.0f - 0.5f) * 8);
    EXPECT_FLOAT_EQ(first.offset.y, spreadOf(kClassic[1], 6));
    EXPECT_FLOAT_EQ(first.offset.z, spreadOf(kClassic[2], 8));
    // 19169 % 255 = 44, 15724 % 255 = 169, 11478 % 255 = 3.
    EXPECT_FLOAT_EQ(first.velocity.x, 44.0f / 4000.0f - 0.031875f);
    EXPECT_FLOAT_EQ(first.velocity.y, 169.0f / 4000.0f);
    EXPECT_FLOAT_EQ(first.velocity.z, 3.0f / 4000.0f - 0.031875f);
    // 29358 % 60 = 18.
    EXPECT_EQ(first.timeOffset, static_cast<float>(kClassic[7] % 60));
    EXPECT_EQ(first.timeOffset, 18.0f);
    // The second particle starts with the ninth value: 26962 % 255 = 187.
    EXPECT_FLOAT_EQ(sps->particles[1].offset.x, (187.0f / 255.0f - 0.5f) * 4);
    for (const ActSps::Particle& particle : sps->particles) {
        EXPECT_EQ(particle.position.x, 0.0f);
        EXPECT_EQ(particle.position.y, 0.0f);
        EXPECT_EQ(particle.position.z, 0.0f);
        EXPECT_EQ(particle.time, 0.0f);
    }
}

TEST_F(ParticleTest, AxesFlyOutUntilTheirLimitAndStayThere) {
    // x: limit 0; y: free; z: limit 5 with no spread.
    ActSps* sps = Make(" particle.lws 4 10 40 2 2 0 0 1000000 5");
    ASSERT_NE(sps, nullptr);
    ASSERT_EQ(sps->particles.size(), 4u);

    Frame(30);  // elapsed 20 = endFrame / 2
    std::vector<float> zAtHalf;
    for (const ActSps::Particle& p : sps->particles) {
        EXPECT_EQ(p.position.x, 0.0f) << "an axis with limit 0 never moves";
        EXPECT_NEAR(p.position.y, p.offset.y + p.velocity.y * 7000.0f, 1e-3f);
        EXPECT_NEAR(p.position.z, p.velocity.z * 7000.0f, 1e-3f);
        zAtHalf.push_back(p.position.z);
    }
    // The first particle's z velocity is 3 / 4000 - 0.031875: it is far past
    // its limit of 5 now.
    EXPECT_NEAR(sps->particles[0].position.z, -217.875f, 1e-3f);

    Frame(35);  // elapsed 25: k = 25 * 2 / 40 = 1.25
    int stopped = 0;
    for (size_t i = 0; i < sps->particles.size(); ++i) {
        const ActSps::Particle& p = sps->particles[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(p.position.x, 0.0f);
        EXPECT_NEAR(p.position.y, p.offset.y + p.velocity.y * 1.25f * 7000.0f, 1e-3f);
        if (std::fabs(zAtHalf[i]) >= 5.0f) {
            EXPECT_EQ(p.position.z, zAtHalf[i]) << "a limited axis keeps its value";
            ++stopped;
        } else {
            EXPECT_NEAR(p.position.z, p.velocity.z * 1.25f * 7000.0f, 1e-3f);
        }
    }
    EXPECT_GE(stopped, 1);
}

TEST_F(ParticleTest, NothingMovesBeforeTheStartFrameOrFromTheEndFrameOn) {
    ActSps* sps = Make(" particle.lws 3 10 40 2 2 2 1000 1000 1000");
    ASSERT_NE(sps, nullptr);
    const auto snapshot = [&] {
        std::vector<float> values;
        for (const ActSps::Particle& p : sps->particles)
            values.insert(values.end(), {p.position.x, p.position.y, p.position.z, p.time});
        return values;
    };
    const std::vector<float> initial = snapshot();
    for (float t : {0.0f, 5.0f, 9.99f}) {
        Frame(t);
        EXPECT_EQ(snapshot(), initial) << "before the start, t = " << t;
    }
    Frame(20);
    const std::vector<float> moved = snapshot();
    EXPECT_NE(moved, initial);
    for (float t : {40.0f, 41.0f, 1000.0f}) {
        Frame(t);
        EXPECT_EQ(snapshot(), moved) << "from the end on, t = " << t;
    }
}

TEST_F(ParticleTest, ParticleTimeWrapsByTheLastFrame) {
    ActSps* sps = Make(" particle.lws 1 0 1000 0 0 0 0 0 0");
    ASSERT_NE(sps, nullptr);
    ASSERT_EQ(sps->particles[0].timeOffset, 18.0f);
    struct Case {
        float elapsed;
        float time;  // elapsed + 18, wrapped by 60
    };
    const Case cases[] = {{0, 18}, {41, 59}, {42, 0}, {50, 8}, {130, 28}, {250.5f, 28.5f}, {101.25f, 59.25f}};
    for (const Case& c : cases) {
        Frame(c.elapsed);
        EXPECT_FLOAT_EQ(sps->particles[0].time, c.time) << "elapsed " << c.elapsed;
    }
}

TEST_F(ParticleTest, ParticleCopiesAreDrawnAtTheirPlacesOnlyWhileActive) {
    // Two particles spread along x only; at the start frame k is 0, so each
    // sits at its offset: (41 / 255 - 0.5) * 3 = -1.018 and
    // (187 / 255 - 0.5) * 3 = 0.700, moved by the owner's 0.1 along y.
    ActSps* sps = Make(" particle.lws 2 10 100 3 0 0 100 100 100");
    ASSERT_NE(sps, nullptr);
    owner->localRenderMatrix.MakeTranslation(0, 0.1f, 0);
    const Rgba black{0, 0, 0, 255}, green{0, 255, 0, 255};
    // 64 pixels show 2 * 5 * tan(34.71 / 2) = 3.126 units: x -1.018 is column
    // 11, x 0.7 column 46; each dot is about 20 pixels wide.
    const PixelImage before = Frame(5);
    EXPECT_EQ(before.At(11, 30), black);
    EXPECT_EQ(before.At(46, 30), black);

    const PixelImage during = Frame(10);
    EXPECT_EQ(during.At(11, 30), green);
    EXPECT_EQ(during.At(46, 30), green);
    EXPECT_EQ(during.At(29, 30), black) << "between the two dots";
    EXPECT_EQ(during.At(46, 50), black) << "below the dot";
    EXPECT_EQ(during.At(62, 30), black);

    const PixelImage after = Frame(100);
    EXPECT_EQ(after.pixels, before.pixels);
}

TEST_F(ParticleTest, UnusableParticleScenesAreRefused) {
    struct Case {
        const char* name;
        const char* arguments;
    };
    const Case cases[] = {
        {"missing scene file", " missing.lws 2 0 10 0 0 0 0 0 0"},
        {"last frame 0", " short.lws 2 0 10 0 0 0 0 0 0"},
        {"no last frame", " unbounded.lws 2 0 10 0 0 0 0 0 0"},
        {"no scene name", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRefused(c.arguments);
    }
}

// A scene file that names itself would load itself inside itself for ever:
// the item whose scene file is being read right now is refused, which cuts
// the cycle where it closes.
TEST_F(ParticleTest, SceneThatNamesItselfIsCutWhereTheCycleCloses) {
    ActSps* outer = Make(" self.lws 2 0 10 0 0 0 0 0 0");
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(outer->particleScene, nullptr) << "self.lws itself is a good particle scene";
    SceneObject* innerNull = nullptr;
    for (SceneObject* object : outer->particleScene->objects)
        if (object->action) innerNull = object;
    ASSERT_NE(innerNull, nullptr);
    auto* inner = dynamic_cast<ActSps*>(innerNull->action);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->particleScene, nullptr) << "the copy inside does not load self.lws again";

    // Read as a scene of its own, its item is refused at once.
    Scene own;
    own.Attach(&system);
    ASSERT_TRUE(own.Load(&fileSystem, "self.lws"));
    auto* item = dynamic_cast<ActSps*>(own.objects[own.objectCount() - 1]->action);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->particleScene, nullptr);
    own.Destroy();
    system.textureCache.RemoveClient(&own);
}

TEST_F(ParticleTest, AcceptedItemDrawsWhereARefusedOneDoesNot) {
    // The counterpart of the refusals: the same arguments on a good scene
    // draw the dot over the centre of the frame.
    ASSERT_NE(Make(" particle.lws 2 0 10 0 0 0 0 0 0"), nullptr);
    EXPECT_EQ(Frame(5).At(32, 32), (Rgba{0, 255, 0, 255}));
}

TEST_F(ParticleTest, DeleteFreesTheParticleSceneAndTheParticles) {
    const uint32_t scenes = system.textureCache.clientCount();
    ActSps direct;
    ASSERT_TRUE(direct.Parse(" particle.lws 5 0 10 1 1 1 1 1 1", &fileSystem, &scene));
    ASSERT_NE(direct.particleScene, nullptr);
    EXPECT_EQ(system.textureCache.clientCount(), scenes + 1) << "its pictures load with the others";
    EXPECT_EQ(direct.particleScene->system, &system);
    direct.Delete();
    EXPECT_EQ(direct.particleScene, nullptr);
    EXPECT_TRUE(direct.particles.empty());
    EXPECT_EQ(direct.particleCount, 0);
    EXPECT_EQ(system.textureCache.clientCount(), scenes);
}

}  // namespace
