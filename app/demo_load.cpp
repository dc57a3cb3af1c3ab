/*
 * Fills the demo's global objects from one mounted data file. The path must be chosen before
 * DemoLoad runs, since it is read only at the mount; pictures, music and scenes then all open
 * through that file system.
 */
#include "app/demo_load.h"

#include <string>

#include "actions/action_kinds.h"
#include "actions/music_channels.h"
#include "app/demo_files.h"
#include "app/globals.h"
#include "app/picture_names.h"
#include "system/mount_report.h"

namespace {
std::string dataFile = demo::kDataFile;
}

void SetDemoDataFile(const char* path) { dataFile = path ? path : demo::kDataFile; }

// The pointer goes into the stored string, so a later SetDemoDataFile can invalidate it.
const char* DemoDataFile() { return dataFile.c_str(); }

void DemoLoad() {
    RegisterActionItems();  // the scenes' ACT nulls carry their items
    if (!fileSystem.Mount(SourceKind::DataFile, dataFile.c_str(), nullptr, 0)) ReportMountError(fileSystem);
    for (Texture*& picture : pictures) picture = new Texture();
    for (int i = 0; i < demo::kPictureCount; ++i) {
        // DemoMain binds the title and credits by these computed names, the flicker pictures by
        // glName, so both must agree.
        pictures[i]->glName = demo::PictureName(static_cast<demo::PictureSlot>(i));
        pictures[i]->Load(fileSystem.Open(demo::kPictureFiles[i]));
    }
    mainMusic.Load(fileSystem.Open(demo::kMusicFile));
    music_channels::SetMain(&mainMusic.music);  // volume items reach it as channel 0
    mainMusic.Play(0, 0, true);  // the music starts before the scenes load
    Scene* scenes[demo::kSceneCount] = {&sceneWuerfel, &sceneB1, &sceneB3, &sceneB5};
    for (int i = 0; i < demo::kSceneCount; ++i) {
        scenes[i]->Attach(&engineSystem);
        scenes[i]->Load(&fileSystem, demo::kSceneFiles[i]);
        scenes[i]->Precalc(&fileSystem);
    }
}
