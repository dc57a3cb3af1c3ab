#pragma once
// Music volume: sets the volume of one music channel to X scale x 40
// whenever the X scale changes. Which channel is decided by the item parsed
// last in the run (see music_channels.h for the numbers).

#include <cstdint>

#include "scene/action_item.h"

class ActMvol : public ActionItem {
public:
    bool Parse(const char* arguments, FileSystem* fileSystem, Scene* scene) override;
    void Render(SceneObject* owner, float time) override;
    void Delete() override {}

    float lastVolume = -2.0f;

    // Shared by every item: the number the last parsed item read.
    static int32_t musicChannelIndex;
};
