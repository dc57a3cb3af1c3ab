#pragma once
// Sound effect: a sample that sounds once when the owner's Y scale reaches
// -1 or below, at the volume |X scale| x 50, and is re-armed (and cut off)
// when the Y scale rises above -1.

#include <cstdint>

#include "scene/action_item.h"

class ActSfx : public ActionItem {
public:
    bool Parse(const char* arguments, FileSystem* fileSystem, Scene* scene) override;
    void Render(SceneObject* owner, float time) override;
    void Delete() override;

    uint32_t sample = 0;   // the sound library's handle; 0 when none
    uint32_t playing = 0;  // 1 from the trigger until it is re-armed
};
