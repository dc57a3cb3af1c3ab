/*
 * Tears down what DemoLoad set up, closing the file system last; emptied picture slots become
 * null, so a repeated call skips them.
 */
#include "app/entry.h"
#include "app/globals.h"

void DemoCleanup() {
    for (Scene* scene : {&sceneWuerfel, &sceneB1, &sceneB3, &sceneB5}) scene->Destroy();
    for (Texture*& picture : pictures) {
        if (!picture) continue;
        picture->FreeBitmap();
        picture->FreeFileName();
        delete picture;
        picture = nullptr;
    }
    mainMusic.Stop();
    mainMusic.Free();
    fileSystem.Close();
}
