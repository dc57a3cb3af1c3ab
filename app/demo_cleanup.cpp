#include "app/entry.h"
#include "app/globals.h"
#include "sound/sound_device.h"

void DemoCleanup() {
    // Stop the whole sound output before the files the sounds came from go.
    snd::Stop();
    fileSystem.Close();
}
