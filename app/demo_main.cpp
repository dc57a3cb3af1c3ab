// The demo's main routine. For now it mounts the data file and shows frames
// until it is asked to stop; the demo's script replaces the loop.

#include "app/demo_main.h"

#include <GL/gl.h>

#include "app/globals.h"

int DemoMain(RunFlagsWord* flags) {
    fileSystem.Mount(SourceKind::DataFile, "A.DAT", nullptr, 0);
    engineSystem.SetTime(0.0f);
    while (flags->load() == 0) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        engineSystem.Clear();
        engineSystem.Swap();
    }
    return 0;
}
