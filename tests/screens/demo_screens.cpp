#include "demo_screens.h"

#include <GL/gl.h>

#include <stdexcept>

#include "actions/music_channels.h"
#include "actions/particle_random.h"
#include "render/picture_screen.h"
#include "render/screen_quad.h"
#include "system/fixed_gl_state.h"

namespace screens {

DemoWorld::DemoWorld(const char* dataFile) {
    if (!gl.ok()) return;
    System::SetDefaults(system.settings);
    system.settings.width = kWidth;
    system.settings.height = kHeight;
    system.SetFrameRate(30);
    SetFixedGlState();
    mounted = files.Mount(SourceKind::DataFile, dataFile, nullptr, 0);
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

DemoWorld::~DemoWorld() {
    for (Scene& scene : scenes) scene.Destroy();
    system.textureCache.Release();
    files.Close();
}

std::string DemoWorld::Problem() const {
    if (!gl.ok()) return gl.error();
    if (!mounted) return "no data file";
    if (!picturesLoaded) return "a picture did not load";
    if (!scenesLoaded) return "a scene did not load";
    if (!texturesLoaded) return "a texture did not load";
    if (!boxes.boxes().empty()) return boxes.boxes().front().text;
    return "";
}

void ClearToBlack(DemoWorld& world) {
    glClearColor(0, 0, 0, 0);
    world.system.Clear();
}

namespace {

// The scenes by their slot, the order DemoWorld loads them in.
constexpr demo::SceneSlot Wuerfel = demo::kCubeScene, B1 = demo::kSceneB1, B3 = demo::kSceneB3, B5 = demo::kSceneB5;

// A picture phase's set-up (as the title's) and one frame of it.
void PictureFrame(DemoWorld& world, demo::PictureSlot picture) {
    SetUpPictureScreen();
    BindPicture(demo::PictureName(picture));
    ClearToBlack(world);
    DrawPictureFrame();
}

// A flicker phase's set-up and a frame showing its first picture.
void FlickerFrame(DemoWorld& world, bool flash) {
    SetUpPictureScreen();
    LoadScreenModelView();
    BindPicture(demo::PictureName(demo::kFlickerAFirst));
    DrawFlickerFrame(world.system, flash);
}

// A scene frame, after the one before it (a camera follows where its
// target was a frame ago).
void SceneFrame(DemoWorld& world, demo::SceneSlot scene, float time) {
    for (float t : {time - 1.0f, time}) {
        ClearToBlack(world);
        world.scenes[scene].Render(t);
    }
}

// A run of scene frames, each after the one before it, as the demo plays
// them; for items that keep state from frame to frame (a picture sequence
// started a few frames ago). `from` lies far enough back that no run left
// over from an earlier screen reaches `to`.
void SceneFrames(DemoWorld& world, demo::SceneSlot scene, float from, float to) {
    for (float t = from; t <= to; t += 1.0f) {
        ClearToBlack(world);
        world.scenes[scene].Render(t);
    }
}

// The credits set neither lighting nor texturing: they inherit both, and
// the material, from the last frame of B5 (drawn at 210 and never shown), so
// that frame is drawn first. This is the screen the demo shows.
void CreditsFrame(DemoWorld& world) {
    SceneFrame(world, B5, 210.0f);
    LoadScreenMatrices();
    BindPicture(demo::PictureName(demo::kCreditsPicture));
    ClearToBlack(world);
    DrawPictureFrame();
}

}  // namespace

const std::vector<Screen>& DemoScreens() {
    static const std::vector<Screen> screens = {
        {"title", [](DemoWorld& w) { PictureFrame(w, demo::kTitlePicture); }},
        {"flicker_flash", [](DemoWorld& w) { FlickerFrame(w, true); }},
        {"flicker_plain", [](DemoWorld& w) { FlickerFrame(w, false); }},
        {"wuerfel_030", [](DemoWorld& w) { SceneFrame(w, Wuerfel, 30); }},
        {"wuerfel_150", [](DemoWorld& w) { SceneFrame(w, Wuerfel, 150); }},
        {"b1_030", [](DemoWorld& w) { SceneFrame(w, B1, 30); }},
        {"b1_150", [](DemoWorld& w) { SceneFrame(w, B1, 150); }},
        {"b3_030", [](DemoWorld& w) { SceneFrame(w, B3, 30); }},
        {"b3_150", [](DemoWorld& w) { SceneFrame(w, B3, 150); }},
        {"b5_030", [](DemoWorld& w) { SceneFrame(w, B5, 30); }},
        {"b5_150", [](DemoWorld& w) { SceneFrame(w, B5, 150); }},
        // The action items at work: the monitor showing the guard camera's
        // view, the burst's fourth picture (it starts at frame 102), the
        // moth swarm rising, and the fade to white half-way.
        {"b3_pip", [](DemoWorld& w) { SceneFrame(w, B3, 200); }},
        {"b5_burst", [](DemoWorld& w) { SceneFrames(w, B5, 88, 105); }},
        {"b5_swarm", [](DemoWorld& w) { SceneFrame(w, B5, 130); }},
        {"b5_fade", [](DemoWorld& w) { SceneFrame(w, B5, 170); }},
        {"credits", CreditsFrame},
        // The credits picture itself, with texturing on and lighting off.
        {"credits_picture", [](DemoWorld& w) { PictureFrame(w, demo::kCreditsPicture); }},
    };
    return screens;
}

const Screen& NamedScreen(const std::string& name) {
    for (const Screen& screen : DemoScreens())
        if (screen.name == name) return screen;
    throw std::logic_error("no screen " + name);
}

}  // namespace screens
