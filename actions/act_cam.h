#pragma once
// Camera switch: the owner's X scale, truncated, picks the scene's camera
// (1 = the first); it takes effect from the next frame.

#include <cstdint>

#include "scene/action_item.h"

class ActCam : public ActionItem {
public:
    bool Parse(const char* arguments, FileSystem* fileSystem, Scene* scene) override;
    void Render(SceneObject* owner, float time) override;
    void Delete() override {}

    int32_t cameraIndex = 0;  // the camera it selected last
    Scene* scene = nullptr;   // not owned
};
