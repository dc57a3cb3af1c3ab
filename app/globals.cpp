// Construction order: the System, the file system, the four scenes, the
// main music. The engine's debug log (debug_system.cpp) and run flags
// (run_flags.cpp) are constant-initialised, so they are ready before the
// first of these and need nothing at exit.

#include "app/globals.h"

System engineSystem;
FileSystem fileSystem(&engineSystem);
Scene sceneWuerfel;
Scene sceneB1;
Scene sceneB3;
Scene sceneB5;
SoundSystem mainMusic;

Texture* pictures[PictureSlots] = {};
