// The shader path against the fixed-function path: every demo screen (the
// pictures, the flicker flash, the four scenes at several frames, picture in
// picture, the sprite burst, the particle swarm, the fade item, the
// credits) and fades over a picture, drawn from the same data by each path
// in a world of its own and compared.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "demo_screens.h"
#include "image_compare.h"
#include "render/fade.h"
#include "render/picture_screen.h"
#include "render/render_path.h"

namespace {

using screens::DemoWorld;
using screens::Screen;

// A picture faded half-way to black, then flashed a quarter to white, as a
// sync demo lays its fade and flash over a part.
void FadedTitle(DemoWorld& world) {
    screens::NamedScreen("title").draw(world);
    EndPictureScreen();
    const float black[4] = {0, 0, 0, 0.5f};
    DrawFade(black);
    const float white[4] = {1, 1, 1, 0.25f};
    DrawFade(white);
}

// A scene with the white fade over it at full strength but half transparent
// colour: the fade item's quad over lit, textured faces.
void FadedScene(DemoWorld& world) {
    screens::NamedScreen("b1_030").draw(world);
    const float red[4] = {1, 0, 0, 0.4f};
    DrawFade(red);
}

std::vector<Screen> Cases() {
    std::vector<Screen> cases = screens::DemoScreens();
    cases.push_back({"title_faded", FadedTitle});
    cases.push_back({"b1_faded", FadedScene});
    // Scenes at more frames, where the cameras and lights have moved on.
    const std::pair<const char*, float> more[] = {{"wuerfel", 90}, {"b1", 240}, {"b3", 100}, {"b5", 60}};
    const demo::SceneSlot slots[] = {demo::kCubeScene, demo::kSceneB1, demo::kSceneB3, demo::kSceneB5};
    for (size_t i = 0; i < std::size(more); ++i) {
        const demo::SceneSlot slot = slots[i];
        const float time = more[i].second;
        cases.push_back({std::string(more[i].first) + "_" + std::to_string(static_cast<int>(time)),
                         [slot, time](DemoWorld& world) {
                             for (float t : {time - 1.0f, time}) {
                                 screens::ClearToBlack(world);
                                 world.scenes[slot].Render(t);
                             }
                         }});
    }
    return cases;
}

struct Drawn {
    std::string problem;  // empty when the world loaded and drew without a GL error
    std::map<std::string, PixelImage> pictures;
};

// Every case drawn in order by one path, in a fresh world of its own (a
// world's objects keep the draw lists of the path that drew them first).
Drawn DrawAll(RenderPath path) {
    UseRenderPath(path);
    Drawn drawn;
    DemoWorld world(SCREENS_DATA_FILE);
    drawn.problem = world.Problem();
    if (!drawn.problem.empty()) return drawn;
    for (const Screen& screen : Cases()) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        screen.draw(world);
        drawn.pictures[screen.name] = world.gl.ReadPixels();
        if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
            drawn.problem = screen.name + ": GL error " + std::to_string(error);
            break;
        }
    }
    return drawn;
}

std::unique_ptr<Drawn> fixedPath, shaderPath;

class RenderPathsTest : public testing::TestWithParam<Screen> {
protected:
    static void SetUpTestSuite() {
        fixedPath = std::make_unique<Drawn>(DrawAll(RenderPath::FixedFunction));
        shaderPath = std::make_unique<Drawn>(DrawAll(RenderPath::Shader));
        UseRenderPath(RenderPath::FixedFunction);
    }
    static void TearDownTestSuite() {
        fixedPath.reset();
        shaderPath.reset();
    }
};

TEST_P(RenderPathsTest, ShaderPathDrawsTheFixedFunctionPicture) {
    ASSERT_EQ(fixedPath->problem, "") << "fixed-function path";
    ASSERT_EQ(shaderPath->problem, "") << "shader path";
    const std::string& name = GetParam().name;
    const PixelImage& fixed = fixedPath->pictures.at(name);
    const PixelImage& shader = shaderPath->pictures.at(name);
    const screens::ImageDifference difference = screens::Compare(shader, fixed);
    std::printf("%-16s mean difference %.3f per channel, %.3f%% of pixels off by more than %d\n", name.c_str(),
                difference.meanAbsolute, difference.farShare * 100.0, screens::kFarChannel);
    EXPECT_TRUE(screens::WithinTolerance(difference))
        << name << ": mean difference " << difference.meanAbsolute << " per channel (at most "
        << screens::kMaxMeanAbsolute << "), " << difference.farShare * 100.0 << "% of pixels off by more than "
        << screens::kFarChannel << " (at most " << screens::kMaxFarShare * 100.0 << "%)";
}

INSTANTIATE_TEST_SUITE_P(Demo, RenderPathsTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Screen>& info) { return info.param.name; });

TEST(RenderPathWord, NamesOneOfTheTwoPaths) {
    const struct {
        const char* word;
        std::optional<RenderPath> path;
    } cases[] = {
        {"fixed", RenderPath::FixedFunction},
        {"shader", RenderPath::Shader},
        {"", std::nullopt},
        {"Shader", std::nullopt},
        {"shaders", std::nullopt},
        {"gl", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseRenderPath(c.word), c.path) << '"' << c.word << '"';
}

}  // namespace
