#pragma once
// Colour fade: covers the viewport with one colour whose opacity is the
// owner's X position (0 draws nothing, 1 is opaque).

#include <cstdint>

#include "scene/action_item.h"

class ActFade : public ActionItem {
public:
    bool Parse(const char* arguments, FileSystem* fileSystem, Scene* scene) override;
    void Render(SceneObject* owner, float time) override;
    void Delete() override {}

    int32_t red = 0;  // 0..255
    int32_t green = 0;
    int32_t blue = 0;
};
