// The demo's screens drawn offscreen from the generated data file, as the
// script draws them, and compared with reference pictures in reference/.
//
// ROROZ_UPDATE_REFERENCES=1 writes the references from this build instead of
// comparing (and says which it wrote); look at them before keeping them.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/demo_files.h"
#include "app/picture_names.h"
#include "actions/music_channels.h"
#include "actions/particle_random.h"
#include "gl_offscreen.h"
#include "image_compare.h"
#include "message_box_recorder.h"
#include "render/picture_screen.h"
#include "render/screen_quad.h"
#include "resources/texture.h"
#include "scene/scene.h"
#include "system/fixed_gl_state.h"
#include "system/system.h"
#include "vfs/file_system.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// What the demo loads before its first phase, in its order, once for all
// screens.
struct World {
    World() {
        if (!gl.ok()) return;
        System::SetDefaults(system.settings);
        system.settings.width = kWidth;
        system.settings.height = kHeight;
        system.SetFrameRate(30);
        SetFixedGlState();
        mounted = files.Mount(SourceKind::DataFile, SCREENS_DATA_FILE, nullptr, 0);
        for (int i = 0; i < demo::kPictureCount; ++i) {
            pictures[i].glName = demo::PictureName(static_cast<demo::PictureSlot>(i));
            picturesLoaded &= pictures[i].Load(files.Open(demo::kPictureFiles[i]));
        }
        // As a fresh run of the demo: a world loaded again in the same
        // process lays its particles out and numbers its modules the same way.
        particle_random::Reset();
        music_channels::Reset();
        for (int i = 0; i < demo::kSceneCount; ++i) {
            scenes[i].Attach(&system);
            scenesLoaded &= scenes[i].Load(&files, demo::kSceneFiles[i]);
            scenes[i].Precalc(&files);
        }
        texturesLoaded = system.textureCache.Load(&files);
    }
    ~World() {
        for (Scene& scene : scenes) scene.Destroy();
        system.textureCache.Release();
        files.Close();
    }

    GlOffscreen gl{kWidth, kHeight};
    MessageBoxRecorder boxes;
    System system;
    FileSystem files{&system};
    Texture pictures[demo::kPictureCount];
    Scene scenes[demo::kSceneCount];
    bool mounted = false;
    bool picturesLoaded = true;
    bool scenesLoaded = true;
    bool texturesLoaded = false;
};

World* world = nullptr;

// The scenes by their slot, the order World loads them in.
using SceneIndex = demo::SceneSlot;
constexpr SceneIndex Wuerfel = demo::kCubeScene, B1 = demo::kSceneB1, B3 = demo::kSceneB3, B5 = demo::kSceneB5;

void ClearToBlack() {
    glClearColor(0, 0, 0, 0);
    world->system.Clear();
}

// A picture phase's set-up (as the title's) and one frame of it.
void PictureFrame(uint32_t picture) {
    glDisable(GL_LIGHTING);
    LoadScreenMatrices();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, picture);
    ClearToBlack();
    DrawPictureFrame();
}

// A flicker phase's set-up and a frame showing its first picture.
void FlickerFrame(bool flash) {
    glDisable(GL_LIGHTING);
    LoadScreenMatrices();
    glEnable(GL_TEXTURE_2D);
    LoadScreenModelView();
    glBindTexture(GL_TEXTURE_2D, demo::PictureName(demo::kFlickerAFirst));
    DrawFlickerFrame(world->system, flash);
}

// A scene frame, after the one before it (a camera follows where its
// target was a frame ago).
void SceneFrame(SceneIndex scene, float time) {
    for (float t : {time - 1.0f, time}) {
        ClearToBlack();
        world->scenes[scene].Render(t);
    }
}

// A run of scene frames, each after the one before it, as the demo plays
// them; for items that keep state from frame to frame (a picture sequence
// started a few frames ago). `from` lies far enough back that no run left
// over from an earlier screen reaches `to`.
void SceneFrames(SceneIndex scene, float from, float to) {
    for (float t = from; t <= to; t += 1.0f) {
        ClearToBlack();
        world->scenes[scene].Render(t);
    }
}

// The credits set neither lighting nor texturing: they inherit both, and
// the material, from the last frame of B5 (drawn at 210 and never shown), so
// that frame is drawn first. This is the screen the demo shows.
void CreditsFrame() {
    SceneFrame(B5, 210.0f);
    LoadScreenMatrices();
    glBindTexture(GL_TEXTURE_2D, demo::PictureName(demo::kCreditsPicture));
    ClearToBlack();
    DrawPictureFrame();
}

struct Screen {
    std::string name;
    std::function<void()> draw;
};

void PrintTo(const Screen& screen, std::ostream* out) { *out << screen.name; }

const std::vector<Screen>& Screens() {
    static const std::vector<Screen> screens = {
        {"title", [] { PictureFrame(demo::PictureName(demo::kTitlePicture)); }},
        {"flicker_flash", [] { FlickerFrame(true); }},
        {"flicker_plain", [] { FlickerFrame(false); }},
        {"wuerfel_030", [] { SceneFrame(Wuerfel, 30); }},
        {"wuerfel_150", [] { SceneFrame(Wuerfel, 150); }},
        {"b1_030", [] { SceneFrame(B1, 30); }},
        {"b1_150", [] { SceneFrame(B1, 150); }},
        {"b3_030", [] { SceneFrame(B3, 30); }},
        {"b3_150", [] { SceneFrame(B3, 150); }},
        {"b5_030", [] { SceneFrame(B5, 30); }},
        {"b5_150", [] { SceneFrame(B5, 150); }},
        // The action items at work: the monitor showing the guard camera's
        // view, the burst's fourth picture (it starts at frame 102), the
        // moth swarm rising, and the fade to white half-way.
        {"b3_pip", [] { SceneFrame(B3, 200); }},
        {"b5_burst", [] { SceneFrames(B5, 88, 105); }},
        {"b5_swarm", [] { SceneFrame(B5, 130); }},
        {"b5_fade", [] { SceneFrame(B5, 170); }},
        {"credits", CreditsFrame},
        // The credits picture itself, with texturing on and lighting off.
        {"credits_picture", [] { PictureFrame(demo::PictureName(demo::kCreditsPicture)); }},
    };
    return screens;
}

// Draws one screen from the GL state the loading left, on a black screen
// with a clear depth buffer, and puts that state back afterwards.
PixelImage Draw(const Screen& screen) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    screen.draw();
    PixelImage image = world->gl.ReadPixels();
    glPopAttrib();
    return image;
}

bool Updating() {
    const char* update = std::getenv("ROROZ_UPDATE_REFERENCES");
    return update && std::string(update) == "1";
}

class ScreensTest : public testing::TestWithParam<Screen> {
protected:
    static void SetUpTestSuite() { world = new World; }
    static void TearDownTestSuite() {
        delete world;
        world = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(world->gl.ok()) << world->gl.error();
        ASSERT_TRUE(world->mounted) << "no data file at " << SCREENS_DATA_FILE;
        ASSERT_TRUE(world->picturesLoaded);
        ASSERT_TRUE(world->scenesLoaded);
        ASSERT_TRUE(world->texturesLoaded);
        ASSERT_TRUE(world->boxes.boxes().empty()) << world->boxes.boxes().front().text;
    }
};

TEST_P(ScreensTest, MatchesItsReference) {
    const Screen& screen = GetParam();
    const PixelImage image = Draw(screen);
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    const std::filesystem::path reference = std::filesystem::path(SCREENS_REFERENCE_DIR) / (screen.name + ".png");

    if (Updating()) {
        ASSERT_TRUE(screens::SavePng(image, reference.string())) << "cannot write " << reference;
        std::printf("wrote reference %s\n", reference.c_str());
        return;
    }

    const std::optional<PixelImage> expected = screens::LoadPng(reference.string());
    ASSERT_TRUE(expected.has_value()) << "no reference picture " << reference
                                      << "; run with ROROZ_UPDATE_REFERENCES=1 to write it";
    const screens::ImageDifference difference = screens::Compare(image, *expected);
    if (screens::WithinTolerance(difference)) return;

    const std::filesystem::path actualDir = SCREENS_ACTUAL_DIR;
    std::filesystem::create_directories(actualDir);
    const std::filesystem::path actual = actualDir / (screen.name + ".png");
    const bool saved = screens::SavePng(image, actual.string());
    ADD_FAILURE() << screen.name << " differs from " << reference << ": "
                  << (difference.sameSize ? "" : "the sizes differ; ") << "mean difference "
                  << difference.meanAbsolute << " per channel (at most " << screens::kMaxMeanAbsolute << "), "
                  << difference.farShare * 100.0 << "% of pixels off by more than " << screens::kFarChannel
                  << " (at most " << screens::kMaxFarShare * 100.0 << "%); the drawn picture is "
                  << (saved ? actual.string() : std::string("not saved (cannot write ") + actual.string() + ")");
}

INSTANTIATE_TEST_SUITE_P(Demo, ScreensTest, testing::ValuesIn(Screens()),
                         [](const testing::TestParamInfo<Screen>& info) { return info.param.name; });

// Checks that hold whatever the references say: the flash is the picture
// half-way to white, and the same frame drawn twice is the same picture.
class ScreenRules : public ScreensTest {};

const Screen& Named(const std::string& name) {
    for (const Screen& screen : Screens())
        if (screen.name == name) return screen;
    throw std::logic_error("no screen " + name);
}

TEST_F(ScreenRules, AFlashIsThePictureHalfWayToWhite) {
    const PixelImage plain = Draw(Named("flicker_plain"));
    const PixelImage flash = Draw(Named("flicker_flash"));
    ASSERT_EQ(plain.pixels.size(), flash.pixels.size());
    size_t off = 0;
    double plainSum = 0, flashSum = 0;
    for (size_t i = 0; i < plain.pixels.size(); ++i) {
        const Rgba p = plain.pixels[i], f = flash.pixels[i];
        for (auto [pc, fc] : {std::pair{p.r, f.r}, std::pair{p.g, f.g}, std::pair{p.b, f.b}}) {
            off += std::abs(fc - (pc + 255) / 2.0) > 2.0;
            plainSum += pc;
            flashSum += fc;
        }
    }
    EXPECT_EQ(off, 0u) << "channels not half-way between the picture and white";
    // The picture is not white already, so the flash is visibly lighter.
    EXPECT_GT(flashSum - plainSum, 40.0 * 3 * static_cast<double>(plain.pixels.size()));
}

TEST_F(ScreenRules, DrawingAScreenAgainGivesTheSamePicture) {
    for (const char* name : {"title", "b3_150", "credits"}) {
        SCOPED_TRACE(name);
        const PixelImage first = Draw(Named(name));
        const PixelImage second = Draw(Named(name));
        EXPECT_TRUE(first.pixels == second.pixels);
    }
}

}  // namespace
