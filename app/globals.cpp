// Construction order: the System, the file system, then the debug log.
// Scenes, the sound system and the demo's pictures join this list as they
// are built.

#include "app/globals.h"

System engineSystem;
FileSystem fileSystem(&engineSystem);
DebugSystem debugSystem;

RunFlagsWord RunFlags{0};
