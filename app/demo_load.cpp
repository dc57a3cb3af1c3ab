#include "app/demo_load.h"

#include "actions/music_channels.h"
#include "app/globals.h"

void DemoLoad() {
    fileSystem.Mount(SourceKind::DataFile, "A.DAT", nullptr, 0);
    for (Texture*& picture : pictures) picture = new Texture();
    static const char* const files[6] = {"zat_1.jpg", "zat_2.jpg", "zat_3.jpg", "zat_4.jpg", "titel.jpg", "credits.bmp"};
    for (int i = 0; i < 6; ++i) {
        pictures[i]->glName = 120 + static_cast<uint32_t>(i);
        pictures[i]->Load(fileSystem.Open(files[i]));
    }
    mainMusic.Load(fileSystem.Open("borvadrum.it"));
    music_channels::SetMain(&mainMusic.music);  // volume items reach it as channel 0
    mainMusic.Play(0, 0, true);  // the music starts before the scenes load
    Scene* scenes[4] = {&sceneWuerfel, &sceneB1, &sceneB3, &sceneB5};
    static const char* const sceneFiles[4] = {"WUERFEL.LWS", "B1.LWS", "B3.LWS", "B5.LWS"};
    for (int i = 0; i < 4; ++i) {
        scenes[i]->Attach(&engineSystem);
        scenes[i]->Load(&fileSystem, sceneFiles[i]);
        scenes[i]->Precalc(&fileSystem);
    }
}
