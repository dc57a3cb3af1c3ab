// Files nobody here wrote: the real cube drawn through a scene of ours, and
// the real Hermite scene's motion against values worked out from its keys.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lws/writer.h"
#include "scene/scene.h"
#include "system/system.h"
#include "tests/support/gl_offscreen.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/temp_dir.h"
#include "vfs/file_system.h"

namespace {

const std::filesystem::path kLightwave = std::filesystem::path(ROROZ_FIXTURES) / "lightwave";

std::vector<uint8_t> Fixture(const char* name) {
    std::ifstream in(kLightwave / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

lws::Envelope Constant(double value) {
    lws::Envelope envelope;
    envelope.keys = {lws::MakeKey(value, 0.0)};
    return envelope;
}

lws::Envelope LinearFromTo(double from, double to, double seconds) {
    lws::Envelope envelope;
    envelope.keys = {lws::MakeKey(from, 0.0, lws::SpanType::Linear), lws::MakeKey(to, seconds, lws::SpanType::Linear)};
    return envelope;
}

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr float kFieldOfView = 34.71f;  // degrees, vertical, every camera
// The GL default light-model ambient: the demo's fixed state leaves it.
constexpr float kModelAmbient = 0.2f;
// A coloured light, so each channel of a pixel says something of its own.
constexpr float kLight[3] = {1.0f, 0.5f, 0.25f};

struct Box {
    float left, right, top, bottom;  // pixel columns and rows (row 0 at the top)
};

// simple_cube.lwo placed at the origin, lit from the camera's side by a
// directional light along +z, seen by a camera with zero rotation whose
// position channels are given.
class RealCubeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok()) << gl.error();
        // The state the render thread sets before the demo draws.
        glClearColor(0, 0, 0, 1);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glEnable(GL_LIGHTING);
        glEnable(GL_NORMALIZE);
        glDisable(GL_COLOR_MATERIAL);
        System::SetDefaults(system.settings);
        system.settings.width = kWidth;
        system.settings.height = kHeight;
        system.settings.fullscreen = 0;
        system.SetFrameRate(30);
    }
    void TearDown() override {
        scene.Destroy();
        system.textureCache.Release();
        fileSystem.Close();
    }

    void Load(const lws::Envelope& x, const lws::Envelope& y, const lws::Envelope& z) {
        lws::SceneWriter writer;
        writer.FramesPerSecond(30).PreviewFrames(0, 60).LoadObjectLayer(1, "simple_cube.lwo").ObjectMotion(9);
        const double placement[9] = {0, 0, 0, 0, 0, 0, 1, 1, 1};
        for (int c = 0; c < 9; ++c) writer.Channel(c, Constant(placement[c]));
        writer.AddLight().LightName("Key").LightType(2).LightColor(kLight[0], kLight[1], kLight[2]).LightMotion(9);
        const double light[9] = {0, 0, -10, 0, 0, 0, 1, 1, 1};
        for (int c = 0; c < 9; ++c) writer.Channel(c, Constant(light[c]));
        writer.AddCamera().CameraName("Eye").CameraMotion(6).Channel(0, x).Channel(1, y).Channel(2, z);
        for (int c = 3; c < 6; ++c) writer.Channel(c, Constant(0));
        temp.Write("cube.lws", writer.Text());
        temp.Write("simple_cube.lwo", Fixture("simple_cube.lwo"));
        ASSERT_TRUE(fileSystem.Mount(SourceKind::Directory, temp.path().c_str(), nullptr, 0));
        scene.Attach(&system);
        ASSERT_TRUE(scene.Load(&fileSystem, "cube.lws"));
        scene.Precalc(&fileSystem);
        system.textureCache.Load(&fileSystem);
        ASSERT_EQ(scene.objectCount(), 1u);
        ASSERT_EQ(scene.cameraCount(), 1u);
        ASSERT_EQ(scene.lightCount(), 1u);
    }

    PixelImage Frame(float time) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene.Render(time);
        return gl.ReadPixels();
    }

    // Where the cube's face nearest the camera lands on the screen, from the
    // loaded points and the pinhole model of the camera (zero rotation: it
    // looks along +z of the scene).
    Box PredictedFrontFace(float cameraX, float cameraY, float cameraZ) const {
        const SceneObject& cube = *scene.objects[0];
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f, minZ = 1e9f;
        for (const Vertex& v : cube.vertices) {
            minX = std::min(minX, v.position.x);
            maxX = std::max(maxX, v.position.x);
            minY = std::min(minY, v.position.y);
            maxY = std::max(maxY, v.position.y);
            minZ = std::min(minZ, v.position.z);
        }
        const float focal = 1.0f / std::tan(kFieldOfView * 0.5f * 3.14159265f / 180.0f);
        const float aspect = static_cast<float>(kWidth) / kHeight;
        const float distance = minZ - cameraZ;
        auto column = [&](float x) { return (focal / aspect * (x - cameraX) / distance + 1.0f) * 0.5f * kWidth; };
        auto row = [&](float y) { return (1.0f - focal * (y - cameraY) / distance) * 0.5f * kHeight; };
        return Box{column(minX), column(maxX), row(maxY), row(minY)};
    }

    // Bounding box of the pixels that are not black (exclusive right and bottom).
    static Box LitBox(const PixelImage& image, int* litCount) {
        int left = image.width, right = -1, top = image.height, bottom = -1;
        *litCount = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const Rgba p = image.At(x, y);
                if (p.r == 0 && p.g == 0 && p.b == 0) continue;
                ++*litCount;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        return Box{float(left), float(right + 1), float(top), float(bottom + 1)};
    }

    void ExpectCubeAt(const PixelImage& image, const Box& predicted) {
        int lit = 0;
        const Box box = LitBox(image, &lit);
        ASSERT_GT(lit, 0) << "nothing drawn";
        EXPECT_NEAR(box.left, predicted.left, 1.0f);
        EXPECT_NEAR(box.right, predicted.right, 1.0f);
        EXPECT_NEAR(box.top, predicted.top, 1.0f);
        EXPECT_NEAR(box.bottom, predicted.bottom, 1.0f);
        // Only the face straight ahead is seen: the whole box is lit, one colour.
        const float area = (box.right - box.left) * (box.bottom - box.top);
        EXPECT_EQ(static_cast<float>(lit), area);

        // Faces the light head on: colour * (model ambient + light colour).
        const Surface* surface = scene.objects[0]->faces[0].surface;
        ASSERT_NE(surface, nullptr);
        const Rgba centre =
            image.At(static_cast<int>((box.left + box.right) / 2), static_cast<int>((box.top + box.bottom) / 2));
        const uint8_t got[3] = {centre.r, centre.g, centre.b};
        for (int c = 0; c < 3; ++c) {
            const float level = std::min(1.0f, surface->color[c] * surface->diffuse * (kModelAmbient + kLight[c]));
            EXPECT_NEAR(got[c], level * 255.0f, 3.0f) << "channel " << c << " of " << centre;
        }
    }

    MessageBoxRecorder boxes;
    GlOffscreen gl{kWidth, kHeight};
    TempDir temp;
    System system;
    FileSystem fileSystem{&system};
    Scene scene;
};

TEST_F(RealCubeTest, TheCubesSurfaceIsTheFilesGrey) {
    Load(Constant(-0.1), Constant(0.95), Constant(-6.384));
    const Surface* surface = scene.FindSurface("Default");
    ASSERT_NE(surface, nullptr);
    for (const Face& face : scene.objects[0]->faces) EXPECT_EQ(face.surface, surface);
    // COLR 0.784314 (200/255) on every channel, DIFF 1: no channel dominates,
    // so the light's colour alone tints the pixels.
    EXPECT_FLOAT_EQ(surface->color[0], 200.0f / 255.0f);
    EXPECT_FLOAT_EQ(surface->color[1], surface->color[0]);
    EXPECT_FLOAT_EQ(surface->color[2], surface->color[0]);
    EXPECT_FLOAT_EQ(surface->diffuse, 1.0f);
    EXPECT_EQ(surface->transparency, 0.0f);
}

struct Placement {
    const char* name;
    float x, y, z;
};

void PrintTo(const Placement& placement, std::ostream* out) { *out << placement.name; }

class RealCubePlacements : public RealCubeTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(RealCubePlacements, TheLitCubeIsWhereTheCameraPutsIt) {
    const Placement& p = GetParam();
    Load(Constant(p.x), Constant(p.y), Constant(p.z));
    const PixelImage image = Frame(0);
    ExpectCubeAt(image, PredictedFrontFace(p.x, p.y, p.z));
    // The corners of the screen are background.
    for (auto [x, y] :
         {std::pair{0, 0}, std::pair{kWidth - 1, 0}, std::pair{0, kHeight - 1}, std::pair{kWidth - 1, kHeight - 1}})
        EXPECT_EQ(image.At(x, y), (Rgba{0, 0, 0, 255})) << x << "," << y;
}

const Placement kPlacements[] = {
    {"Centred", -0.1f, 0.95f, -6.384f},  // where the fixture scenes put their camera
    {"CameraRight", 0.6f, 0.95f, -6.384f}, {"CameraUp", -0.1f, 1.5f, -6.384f},
    {"CameraBack", -0.1f, 0.95f, -10.0f},  {"CameraLeftDownNearer", -0.9f, 0.3f, -8.0f},
};

INSTANTIATE_TEST_SUITE_P(Cameras, RealCubePlacements, ::testing::ValuesIn(kPlacements),
                         [](const ::testing::TestParamInfo<Placement>& info) { return std::string(info.param.name); });

TEST_F(RealCubeTest, AnAnimatedCameraMovesTheCubeAcrossTheScreen) {
    // x from -0.6 to 0.6 over one second (30 engine frames).
    Load(LinearFromTo(-0.6, 0.6, 1.0), Constant(0.95), Constant(-6.384));
    int lit = 0;
    float previousLeft = 1e9f;
    for (float time : {0.0f, 15.0f, 30.0f}) {
        SCOPED_TRACE(testing::Message() << "time " << time);
        const float cameraX = -0.6f + 1.2f * time / 30.0f;
        const PixelImage image = Frame(time);
        ExpectCubeAt(image, PredictedFrontFace(cameraX, 0.95f, -6.384f));
        const Box box = LitBox(image, &lit);
        EXPECT_LT(box.left, previousLeft - 10) << "the camera went right, the cube must go left";
        previousLeft = box.left;
    }
}

// move_xz_hermite.lws keys its cube's x and z channels with three Hermite
// keys each. Key lines: value, time (seconds), span type, tension,
// continuity, bias, in tangent, out tangent. At 30 frames per second:
//
//   x: k0 (t 0,  v 0,                  in 0,                    out 2.0144942798797212)
//      k1 (t 20, v 1.924918483918713,  in -0.17433448632558185, out -0.3486689726511637)
//      k2 (t 60, v -0.52300345897674561, in -2.4474120653818376, out 0)
//   z: k0 (t 0,  v 0,                    in 0,                     out -2.6555634816222775)
//      k1 (t 40, v -2.6561167240142822,  in -0.043056378768120331, out -0.062782856771785217)
//      k2 (t 89, v -0.095800442759067794, in 2.5416503021393155,   out 0)
//
// (1.3333333 s and 2.9666667 s give frames 40 and 89.) A span k0..k1 at
// u = (t - t0) / (t1 - t0) is h1 v0 + h2 v1 + h3 out + h4 in with
// h2 = 3u^2 - 2u^3, h1 = 1 - h2, h4 = u^3 - u^2, h3 = h4 - u^2 + u; the
// tangents are scaled to the span when a neighbour key exists:
// out = k0.out * (t1 - t0) / (t1 - t_prev), in = k1.in * (t1 - t0) / (t_next - t0).
//
//   x at 5:  span k0..k1, u 0.25, h = (0.84375, 0.15625, 0.140625, -0.046875),
//            out 2.0144942798797212 (no key before), in -0.17433448632558185 * 20/60 = -0.05811149544186062
//            -> 0.15625 * 1.924918483918713 + 0.140625 * 2.0144942798797212 + 0.046875 * 0.05811149544186062
//             = 0.5867807475692219
//   x at 10: u 0.5, h = (0.5, 0.5, 0.125, -0.125), same tangents
//            -> 0.9624592419593565 + 0.25181178498496515 + 0.0072639369302326 = 1.221534963874554
//   x at 20: k1's own value, 1.924918483918713 (u = 0 on the next span)
//   x at 40: span k1..k2, u 0.5, out -0.3486689726511637 * 40/60 = -0.23244598176744247,
//            in -2.4474120653818376 (no key after)
//            -> 0.5 * 1.924918483918713 + 0.5 * -0.52300345897674561 + 0.125 * -0.23244598176744247
//               + 0.125 * 2.4474120653818376 = 0.9778282729227831
//   x at 70: after the last key: -0.52300345897674561; at -3: before the first: 0
//   z at 10: span k0..k1, u 0.25, out -2.6555634816222775, in -0.043056378768120331 * 40/89
//            = -0.019351181468818125 -> 0.15625 * -2.6561167240142822 + 0.140625 * -2.6555634816222775
//               + 0.046875 * 0.019351181468818125 = -0.7875497660990135
//   z at 20: u 0.5 -> -1.3280583620071411 - 0.33194543520278469 + 0.0024188976836022656 = -1.6575848995263234
//   z at 64.5: span k1..k2, u 0.5, out -0.062782856771785217 * 49/89 = -0.03456584249233119,
//            in 2.5416503021393155 -> -1.3280583620071411 - 0.047900221379533897
//               - 0.0043207303115413988 - 0.31770628776741444 = -1.6979856014656307
//   z at 100: -0.095800442759067794
struct MotionCase {
    int channel;
    float time;
    double value;
};

const MotionCase kHermiteCases[] = {
    {PositionX, -3.0f, 0.0},
    {PositionX, 5.0f, 0.5867807475692219},
    {PositionX, 10.0f, 1.221534963874554},
    {PositionX, 20.0f, 1.924918483918713},
    {PositionX, 40.0f, 0.9778282729227831},
    {PositionX, 70.0f, -0.52300345897674561},
    {PositionZ, 10.0f, -0.7875497660990135},
    {PositionZ, 20.0f, -1.6575848995263234},
    {PositionZ, 64.5f, -1.6979856014656307},
    {PositionZ, 100.0f, -0.095800442759067794},
};

class HermiteFixture : public ::testing::Test {
protected:
    void SetUp() override {
        system.SetFrameRate(30);
        System::SetDefaults(system.settings);
        // The fixture directory is only read: mounting loads every file into memory.
        ASSERT_TRUE(fileSystem.Mount(SourceKind::Directory, kLightwave.c_str(), nullptr, 0));
        scene.Attach(&system);
        ASSERT_TRUE(scene.Load(&fileSystem, "move_xz_hermite.lws"));
        ASSERT_EQ(scene.objectCount(), 1u);
    }
    void TearDown() override {
        scene.Destroy();
        fileSystem.Close();
    }
    MessageBoxRecorder boxes;
    System system;
    FileSystem fileSystem{&system};
    Scene scene;
};

TEST_F(HermiteFixture, MotionChannelsFollowTheKeysWorkedOutByHand) {
    const SceneObject& cube = *scene.objects[0];
    for (const MotionCase& c : kHermiteCases) {
        SCOPED_TRACE(testing::Message() << "channel " << c.channel << " at " << c.time);
        ASSERT_NE(cube.channels[c.channel], nullptr);
        EXPECT_NEAR(cube.channels[c.channel]->Evaluate(c.time), c.value, 2e-6);
    }
    // y is constant 0 the whole time.
    for (float time : {0.0f, 33.0f, 120.0f}) EXPECT_EQ(cube.channels[PositionY]->Evaluate(time), 0.0f);
}

TEST_F(HermiteFixture, TheObjectTakesThosePositionsWhenAnimated) {
    struct Pose {
        float time;
        double x, z;
    };
    const Pose poses[] = {{10.0f, 1.221534963874554, -0.7875497660990135},
                          {20.0f, 1.924918483918713, -1.6575848995263234}};
    SceneObject& cube = *scene.objects[0];
    for (const Pose& pose : poses) {
        SCOPED_TRACE(testing::Message() << "time " << pose.time);
        cube.Animate(pose.time);
        EXPECT_NEAR(cube.position.x, pose.x, 2e-6);
        EXPECT_EQ(cube.position.y, 0.0f);
        EXPECT_NEAR(cube.position.z, pose.z, 2e-6);
        EXPECT_EQ(cube.scale.x, 1.0f);
    }
}

}  // namespace
