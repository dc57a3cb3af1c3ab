#pragma once
// The demo's global objects. They are defined together in globals.cpp so
// that they come to life in this order and die in the reverse one. The run
// flags and the debug log are the engine's (system/).

#include "resources/texture.h"
#include "scene/scene.h"
#include "sound/sound_system.h"
#include "system/system.h"
#include "vfs/file_system.h"

extern System engineSystem;
extern FileSystem fileSystem;
// The four scenes, in the order of demo::kSceneFiles (demo_files.h).
extern Scene sceneWuerfel;
extern Scene sceneB1;
extern Scene sceneB3;
extern Scene sceneB5;
extern SoundSystem mainMusic;

// The demo's own pictures: slots 0 to 5 are loaded (demo::PictureSlot), 6 to
// 9 only created.
constexpr int PictureSlots = 10;
extern Texture* pictures[PictureSlots];
