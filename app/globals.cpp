// Construction order: the System, the file system, the four scenes, the
// main music, the debug log.

#include "app/globals.h"

System engineSystem;
FileSystem fileSystem(&engineSystem);
Scene sceneWuerfel;
Scene sceneB1;
Scene sceneB3;
Scene sceneB5;
SoundSystem mainMusic;
DebugSystem debugSystem;

Texture* pictures[PictureSlots] = {};

RunFlagsWord RunFlags{0};
