// The shared fixtures the reader refuses, prepared by lwprep and drawn by
// the engine through a scene: the object shows up where the camera looks.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <cstring>

#include "loaders/lwo/lwo_loader.h"
#include "lws/writer.h"
#include "lwprep/prepare.h"
#include "scene/scene.h"
#include "system/system.h"
#include "tests/support/gl_offscreen.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/temp_dir.h"
#include "vfs/file_system.h"
#include "vfs/memory_file.h"

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

lws::Envelope Constant(double value) {
    lws::Envelope envelope;
    envelope.keys = {lws::MakeKey(value, 0.0)};
    return envelope;
}

struct Case {
    const char* file;
    int layer;  // of the scene file's LoadObjectLayer
    uint32_t triangles;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.file << " layer " << c.layer; }

class LwprepRender : public ::testing::TestWithParam<Case> {};

TEST_P(LwprepRender, PreparedFixtureIsDrawn) {
    const Case& c = GetParam();
    MessageBoxRecorder boxes;
    GlOffscreen gl{kWidth, kHeight};
    ASSERT_TRUE(gl.ok()) << gl.error();
    glClearColor(0, 0, 0, 1);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_LIGHTING);
    glEnable(GL_NORMALIZE);

    std::ifstream in(std::string(ROROZ_FIXTURES) + "/lightwave/" + c.file, std::ios::binary);
    const std::vector<uint8_t> original{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<uint8_t> prepared;
    lwprep::Report report;
    std::string error;
    ASSERT_TRUE(lwprep::Prepare(original, &prepared, &report, &error)) << error;

    // Where to stand: in front of the layer's points, far enough to see them all.
    TempDir temp;
    temp.Write("object.lwo", prepared);
    System system;
    System::SetDefaults(system.settings);
    system.settings.width = kWidth;
    system.settings.height = kHeight;
    system.settings.fullscreen = 0;
    system.SetFrameRate(30);
    FileSystem fileSystem{&system};
    double low[3] = {1e9, 1e9, 1e9}, high[3] = {-1e9, -1e9, -1e9};
    {
        // The engine's reader alone, for the points.
        MemoryFile file;
        file.name = "object.lwo";
        file.bytes.Allocate(prepared.size());
        std::memcpy(file.bytes.data(), prepared.data(), prepared.size());
        file.size = static_cast<uint32_t>(prepared.size());
        Scene probe;
        LwoLoader loader;
        ASSERT_TRUE(loader.Load(&file, &probe));
        SceneObject* layer = nullptr;
        for (SceneObject* object : probe.objects)
            if (object->layer == c.layer) layer = object;
        ASSERT_NE(layer, nullptr);
        for (const Vertex& v : layer->vertices) {
            const float p[3] = {v.position.x, v.position.y, v.position.z};
            for (int a = 0; a < 3; ++a) {
                low[a] = std::min(low[a], double(p[a]));
                high[a] = std::max(high[a], double(p[a]));
            }
        }
        probe.Destroy();
    }
    const double extent = std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
    const double cameraZ = low[2] - 4.0 * extent;

    lws::SceneWriter writer;
    writer.FramesPerSecond(30).PreviewFrames(0, 10).LoadObjectLayer(c.layer, "object.lwo").ObjectMotion(9);
    const double placement[9] = {0, 0, 0, 0, 0, 0, 1, 1, 1};
    for (int k = 0; k < 9; ++k) writer.Channel(k, Constant(placement[k]));
    writer.AddLight().LightName("Key").LightType(2).LightColor(1, 1, 1).LightMotion(9);
    const double light[9] = {0, 0, -10, 0, 0, 0, 1, 1, 1};
    for (int k = 0; k < 9; ++k) writer.Channel(k, Constant(light[k]));
    writer.AddCamera().CameraName("Eye").CameraMotion(6);
    writer.Channel(0, Constant((low[0] + high[0]) / 2))
        .Channel(1, Constant((low[1] + high[1]) / 2))
        .Channel(2, Constant(cameraZ));
    for (int k = 3; k < 6; ++k) writer.Channel(k, Constant(0));
    temp.Write("view.lws", writer.Text());
    // The directory is read whole when mounted.
    ASSERT_TRUE(fileSystem.Mount(SourceKind::Directory, temp.path().c_str(), nullptr, 0));

    Scene scene;
    scene.Attach(&system);
    ASSERT_TRUE(scene.Load(&fileSystem, "view.lws"));
    // The reader makes an object of every layer of the file; the scene places one.
    SceneObject* placed = nullptr;
    for (SceneObject* object : scene.objects)
        if (object->flags & Placed) placed = object;
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->layer, c.layer);
    EXPECT_EQ(placed->faceCount(), c.triangles);
    scene.Precalc(&fileSystem);
    system.textureCache.Load(&fileSystem);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.Render(0);
    const PixelImage image = gl.ReadPixels();
    int lit = 0;
    for (const Rgba& p : image.pixels) lit += (p.r | p.g | p.b) != 0;
    EXPECT_GT(lit, kWidth * kHeight / 50) << "hardly anything drawn";
    EXPECT_LT(lit, kWidth * kHeight) << "the whole picture covered";
    const Rgba centre = image.At(kWidth / 2, kHeight / 2);
    EXPECT_NE(centre.r | centre.g | centre.b, 0) << "nothing where the camera looks";
    scene.Destroy();
    system.textureCache.Release();
    fileSystem.Close();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LwprepRender,
                         ::testing::Values(Case{"quads_box.lwo", 1, 12}, Case{"hierarchy.lwo", 5, 528}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return info.index == 0 ? std::string("QuadsBox") : std::string("HierarchyRoot");
                         });

}  // namespace
