// The benchmark's floor frame draws the same picture as the engine's frame:
// the benchmark scene (textures, flat and smooth surfaces, two lights, a
// transparent sphere, a morphing object, a moving camera) drawn both ways
// and read back pixel by pixel. Were the pictures to differ, the ratio
// between the two frame times would compare different work.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "bench_scene.h"
#include "floor_frame.h"
#include "scene/scene.h"
#include "system/fixed_gl_state.h"
#include "system/system.h"
#include "tests/support/gl_offscreen.h"
#include "tests/support/temp_dir.h"
#include "vfs/file_system.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

PixelImage Cleared(GlOffscreen& gl, System& system, const auto& draw) {
    glClearColor(0, 0, 0, 0);
    system.Clear();
    draw();
    return gl.ReadPixels();
}

// The number of pixels that differ, and where the first one is.
std::string Differences(const PixelImage& engine, const PixelImage& floor) {
    size_t count = 0;
    std::string first;
    for (int y = 0; y < engine.height; ++y)
        for (int x = 0; x < engine.width; ++x)
            if (!(engine.At(x, y) == floor.At(x, y)) && count++ == 0) {
                std::ostringstream where;
                where << " (first at " << x << ", " << y << ": engine " << engine.At(x, y) << ", floor "
                      << floor.At(x, y) << ")";
                first = where.str();
            }
    return count ? std::to_string(count) + " pixels differ" + first : "";
}

TEST(FloorFrame, DrawsTheEnginesPixels) {
    GlOffscreen gl(kWidth, kHeight);
    ASSERT_TRUE(gl.ok()) << gl.error();
    SetFixedGlState();
    TempDir directory;
    std::string error;
    ASSERT_GT(WriteBenchScene(directory.path(), error), 0u) << error;
    System system;
    SetUpBenchSystem(system, kWidth, kHeight);
    FileSystem fileSystem(&system);
    Scene scene;
    ASSERT_TRUE(LoadBenchScene(directory.path(), system, fileSystem, scene));
    ASSERT_EQ(system.textureCache.textureCount(), 1u);

    // Times between keys, on keys, and a morph at its fullest (frame 60,
    // two seconds in); the first frame also compiles the display lists.
    const std::vector<float> times = {0.0f, 7.5f, 33.0f, 60.0f, 101.25f};
    FloorFrame floor;
    ASSERT_TRUE(floor.Build(scene, times)) << floor.error();
    ASSERT_EQ(floor.frameCount(), times.size());

    std::vector<PixelImage> pictures;
    for (size_t i = 0; i < times.size(); ++i) {
        // Either frame first: neither may leave state that changes the other.
        PixelImage engine, lean;
        if (i % 2 == 0) {
            engine = Cleared(gl, system, [&] { scene.Render(times[i]); });
            lean = Cleared(gl, system, [&] { floor.Draw(i); });
        } else {
            lean = Cleared(gl, system, [&] { floor.Draw(i); });
            engine = Cleared(gl, system, [&] { scene.Render(times[i]); });
        }
        EXPECT_EQ(Differences(engine, lean), "") << "at time " << times[i];
        pictures.push_back(engine);
    }

    // The pictures hold the scene, not an empty screen: many colours (the
    // texture under two lights, the glass over the ground), and the camera
    // and the morph change them from one time to the next.
    std::set<std::tuple<int, int, int>> colours;
    for (const Rgba& p : pictures[0].pixels) colours.insert({p.r, p.g, p.b});
    EXPECT_GT(colours.size(), 200u);
    for (size_t i = 1; i < pictures.size(); ++i)
        EXPECT_TRUE(pictures[i].pixels != pictures[i - 1].pixels) << "times " << times[i - 1] << " and " << times[i];
}

}  // namespace
