/*
 * Maps a one-based number on the owner's X scale to an entry of the scene's camera list.
 */
#include "actions/act_cam.h"

#include "actions/truncate.h"
#include "scene/scene.h"

bool ActCam::Parse(const char*, FileSystem*, Scene* owner) {
    cameraIndex = 0;
    scene = owner;
    return true;
}

void ActCam::Render(SceneObject* owner, float) {
    if (!scene || !owner) return;
    // 2.7 gives 2, so index 1; out-of-range numbers leave the current camera alone.
    const int32_t n = TruncateToInt(owner->scale.x);
    if (n < 1 || n > static_cast<int32_t>(scene->cameraCount())) return;
    cameraIndex = n - 1;
    scene->currentCamera = scene->cameras[static_cast<uint32_t>(cameraIndex)];
}
