// my_demo: a small demo on the engine, in one file.
//
//   my_demo [DIR [SCENE [MODULE]]]
//
// Mounts the directory DIR (default "data"), loads the LightWave scene SCENE
// (default "scene.lws") with its objects and the music module MODULE
// (default "music.it"), then plays the scene on the engine clock with the
// music in a 640x480 window. It ends on Escape, when the window is closed,
// or after the scene's last frame, and says which on standard output.
//
// The shape is the one every demo on the engine has: global objects with
// explicit Load/Precalc/Destroy, a main routine that loads everything and
// then plays its phases on the render thread, and a cleanup routine that
// frees it all, both handed to the engine's entry routine.

#include <GL/gl.h>

#include <cstdio>
#include <filesystem>

#include <roroz/actions/action_kinds.h>
#include <roroz/scene/scene.h>
#include <roroz/sound/sound_system.h>
#include <roroz/system/entry_routine.h>
#include <roroz/system/system.h>
#include <roroz/vfs/file_system.h>

namespace {

// The demo's objects, in the order they must come to life (and die in the
// reverse one): the System, the file system on it, then what it plays.
System demoSystem;
FileSystem files(&demoSystem);
Scene scene;
SoundSystem music;

const char* directory = "data";
const char* sceneFile = "scene.lws";
const char* moduleFile = "music.it";

// How the run ended, told once it is over.
const char* ending = "before the first frame";

// The one phase: the scene from its first frame to its last (a scene file
// without a LastFrame line plays until Escape). Like every loop of a demo it
// tests the run flags at the top of each frame; Swap advances the engine
// clock by the frame's real time.
void PlayScene(RunFlagsWord* flags) {
    const bool hasEnd = scene.lastFrame > scene.firstFrame;
    demoSystem.SetTime(scene.firstFrame);
    for (;;) {
        if (flags->load() != 0) {
            ending = "on Escape or a close request";
            return;
        }
        const float time = demoSystem.GetTime();
        if (hasEnd && time > scene.lastFrame) {
            ending = "after the scene's last frame";
            return;
        }
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        demoSystem.Clear();
        scene.Render(time);
        demoSystem.Swap();
    }
}

// On the render thread, with the GL context current: load everything, then
// play. More phases (other scenes, other parts of the music) would follow
// PlayScene here, each its own loop.
int DemoMain(RunFlagsWord* flags) {
    if (!files.Mount(SourceKind::Directory, directory, nullptr, 0)) {
        std::fprintf(stderr, "my_demo: %s: cannot read the directory\n", directory);
        return 0;
    }
    music.Load(files.Open(moduleFile));
    // Null objects named ACTCAM, ACTFADE, ... carry the engine's action
    // items once their kinds are registered (a table of one's own kinds can
    // be set instead, SetActionKinds in scene/action_item.h).
    RegisterActionItems();
    scene.Attach(&demoSystem);
    if (!scene.Load(&files, sceneFile))
        std::fprintf(stderr, "my_demo: %s: the scene reader stopped early; playing what it read\n", sceneFile);
    scene.Precalc(&files);
    demoSystem.textureCache.Load(&files);

    music.Play(0, 0, true);
    PlayScene(flags);
    return 0;
}

// After the main routine, on the render thread (the GL context is gone).
void DemoCleanup() {
    scene.Destroy();
    music.Stop();
    music.Free();
    files.Close();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 4) {
        std::fprintf(stderr, "usage: my_demo [DIR [SCENE [MODULE]]]\n");
        return 2;
    }
    if (argc > 1) directory = argv[1];
    if (argc > 2) sceneFile = argv[2];
    if (argc > 3) moduleFile = argv[3];
    std::error_code error;
    if (!std::filesystem::is_directory(directory, error)) {
        std::fprintf(stderr, "my_demo: %s: no such directory\n", directory);
        return 1;
    }

    Settings settings;
    System::SetDefaults(settings);
    settings.fullscreen = 0;  // a window, while the demo is being made
    const int result = EntryRoutine(demoSystem, settings, "My demo", DemoMain, DemoCleanup);
    std::printf("my_demo: ended %s\n", ending);
    return result;
}
