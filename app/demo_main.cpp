// The demo: load everything, then play the phases in their fixed order.
// Every loop tests the run flags at the top of each frame; once they are
// set, every later loop is skipped while the steps between loops (music,
// matrices, textures) still run.

#include "app/demo_main.h"

#include "app/demo_load.h"
#include "app/demo_phases.h"
#include "app/demo_trace.h"
#include "app/globals.h"
#include "app/picture_names.h"
#include "render/picture_screen.h"
#include "render/screen_quad.h"
#include "sound/sound_library.h"

namespace {

RunFlagsWord* runFlags = nullptr;

void SetMusicVolume(int volume) { snd::ChannelSetAttributes(mainMusic.music, 0, volume, snd::kPanUnchanged); }

// The phases' frames on the engine: its clock, the main music and GL.
class EngineHost final : public PhaseHost {
public:
    bool Quit() override { return runFlags->load() != 0; }
    uint32_t MusicPosition() override { return snd::ChannelGetPosition(mainMusic.music); }
    float Time() override { return engineSystem.GetTime(); }
    void SetTime(float time) override { engineSystem.SetTime(time); }
    void ClearToBlack() override { ClearScreenToBlack(engineSystem); }
    void Swap() override { engineSystem.Swap(); }
    void DrawPicture() override { DrawPictureFrame(); }
    void StartFlickerFrame() override { LoadScreenModelView(); }
    void BindPicture(uint32_t glName) override { ::BindPicture(glName); }
    void DrawFlickerFrame(bool flash) override { ::DrawFlickerFrame(engineSystem, flash); }
    void RenderScene(Scene& scene, float time) override { scene.Render(time); }
};

EngineHost host;

// Two pictures alternating every 4 engine frames, with a white flash on
// every eighth row of the music, until the music reaches `endOrder`.
void PictureFlicker(Texture* first, Texture* second, uint32_t endOrder) {
    DemoTrace("flicker until order %u", endOrder);
    SetUpPictureScreen();
    FlickerLoop(host, first->glName, second->glName, endOrder);
    EndPictureScreen();
}

// The cube scene, restarted every 200 engine frames, until `endOrder`.
void CubeScene(uint32_t endOrder) {
    DemoTrace("cube scene until order %u", endOrder);
    CubeSceneLoop(host, sceneWuerfel, endOrder);
}

// A scene for 210 engine frames with the main music muted; afterwards the
// music restarts at order 11 at volume 40.
void MutedScene(Scene& scene, const char* name) {
    DemoTrace("scene %s", name);
    SetMusicVolume(0);
    TimedSceneLoop(host, scene);
    mainMusic.Stop();
    mainMusic.Play(11, 0, false);
    SetMusicVolume(40);
    DemoTrace("music restarted at order 11");
}

}  // namespace

int DemoMain(RunFlagsWord* flags) {
    runFlags = flags;
    DemoTrace("loading");
    DemoLoad();
    if (!engineSystem.textureCache.Load(&fileSystem)) return 0;

    Texture* flickerA[2] = {pictures[demo::kFlickerAFirst], pictures[demo::kFlickerASecond]};
    Texture* flickerB[2] = {pictures[demo::kFlickerBFirst], pictures[demo::kFlickerBSecond]};

    DemoTrace("title");
    SetUpPictureScreen();
    BindPicture(demo::PictureName(demo::kTitlePicture));
    TitleLoop(host);

    PictureFlicker(flickerA[0], flickerA[1], 3);
    PictureFlicker(flickerB[0], flickerB[1], 5);
    CubeScene(6);
    PictureFlicker(flickerA[0], flickerA[1], 8);
    PictureFlicker(flickerB[0], flickerB[1], 10);

    MutedScene(sceneB1, "B1");
    PictureFlicker(flickerA[0], flickerA[1], 12);
    PictureFlicker(flickerB[0], flickerB[1], 13);
    CubeScene(14);

    MutedScene(sceneB3, "B3");
    PictureFlicker(flickerA[0], flickerA[1], 12);
    PictureFlicker(flickerB[0], flickerB[1], 13);

    MutedScene(sceneB5, "B5");

    DemoTrace("credits");
    LoadScreenMatrices();
    BindPicture(demo::PictureName(demo::kCreditsPicture));
    CreditsLoop(host);

    fileSystem.ReleaseFiles();
    DemoTrace("end");
    return 0;
}
