// The demo: load everything, then play the phases in their fixed order.
// Every loop tests the run flags at the top of each frame; once they are
// set, every later loop is skipped while the steps between loops (music,
// matrices, textures) still run.

#include "app/demo_main.h"

#include <GL/gl.h>

#include "app/demo_load.h"
#include "app/demo_trace.h"
#include "app/globals.h"
#include "app/screen_quad.h"
#include "sound/sound_library.h"

namespace {

RunFlagsWord* runFlags = nullptr;

bool Quit() { return runFlags->load() != 0; }

uint32_t MusicPosition() { return snd::ChannelGetPosition(mainMusic.music); }
uint32_t MusicOrder() { return MusicPosition() & 0xFFFF; }
// Rows whose number is a multiple of 8 flash.
bool FlashRow() { return (MusicPosition() & 0x70000) == 0; }

void SetMusicVolume(int volume) { snd::ChannelSetAttributes(mainMusic.music, 0, volume, -101); }

void ClearToBlack() {
    glClearColor(0, 0, 0, 0);
    engineSystem.Clear();
}

// A picture filling the screen, drawn opaque.
void PictureFrame() {
    ClearToBlack();
    DrawPictureFrame();
    engineSystem.Swap();
}

// Two pictures alternating every 4 engine frames, with a white flash on
// every eighth row of the music, until the music reaches `endOrder`.
void PictureFlicker(Texture* first, Texture* second, uint32_t endOrder) {
    DemoTrace("flicker until order %u", endOrder);
    glDisable(GL_LIGHTING);
    LoadScreenMatrices();
    engineSystem.SetTime(0);
    glEnable(GL_TEXTURE_2D);
    bool showingFirst = false;  // nothing bound yet: the previous picture stays until the first switch
    while (!Quit()) {
        LoadScreenModelView();
        if (engineSystem.GetTime() >= 4) {
            glBindTexture(GL_TEXTURE_2D, showingFirst ? second->glName : first->glName);
            showingFirst = !showingFirst;
            engineSystem.SetTime(0);
        }
        DrawFlickerFrame(engineSystem, FlashRow());
        engineSystem.Swap();
        if (MusicOrder() == endOrder) break;
    }
    glEnable(GL_LIGHTING);
}

// The cube scene, restarted every 200 engine frames, until `endOrder`.
void CubeScene(uint32_t endOrder) {
    DemoTrace("cube scene until order %u", endOrder);
    engineSystem.SetTime(0);
    while (!Quit()) {
        ClearToBlack();
        const float t = engineSystem.GetTime();
        sceneWuerfel.Render(t);
        if (t >= 200) engineSystem.SetTime(0);
        engineSystem.Swap();
        if (MusicOrder() == endOrder) break;
    }
}

// A scene for 210 engine frames with the main music muted; afterwards the
// music restarts at order 11 at volume 40.
void MutedScene(Scene& scene, const char* name) {
    DemoTrace("scene %s", name);
    SetMusicVolume(0);
    engineSystem.SetTime(0);
    while (!Quit()) {
        ClearToBlack();
        const float t = engineSystem.GetTime();
        scene.Render(t);
        if (t >= 210) break;  // this last frame is not shown
        engineSystem.Swap();
    }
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

    Texture* flickerA[2] = {pictures[0], pictures[1]};
    Texture* flickerB[2] = {pictures[3], pictures[2]};

    DemoTrace("title");
    glDisable(GL_LIGHTING);
    LoadScreenMatrices();
    engineSystem.SetTime(0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 124);
    while (!Quit() && MusicOrder() != 1) PictureFrame();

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
    engineSystem.SetTime(0);
    glBindTexture(GL_TEXTURE_2D, 125);
    while (!Quit()) {
        ClearToBlack();
        if (engineSystem.GetTime() >= 300) break;
        DrawPictureFrame();
        engineSystem.Swap();
    }

    fileSystem.ReleaseFiles();
    DemoTrace("end");
    return 0;
}
