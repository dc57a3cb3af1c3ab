#pragma once
// Module switch: plays a music module of the scene's own from the first
// frame of the scene on, at the volume |X scale| x 40.

#include <cstdint>

#include "scene/action_item.h"
#include "sound/sound_system.h"

class ActMod : public ActionItem {
public:
    bool Parse(const char* arguments, FileSystem* fileSystem, Scene* scene) override;
    void Render(SceneObject* owner, float time) override;
    void Delete() override;

    SoundSystem sound;          // the item's own module
    uint32_t playing = 0;       // 1 once the module was started
    int32_t startOrder = 0;
    float lastVolume = -2.0f;   // the value the volume was last set from
    int32_t channelNumber = -1; // its number among the music channels
};
