#pragma once
// Sprite sequence: a numbered run of pictures with transparency pictures,
// one per engine frame, on a quad at the owner's position. A run starts
// when the owner's Z scale drops below 1 and repeats while it stays there.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene/action_item.h"

struct Surface;

class ActBamm : public ActionItem {
public:
    // Room for a picture name, terminator included.
    static constexpr size_t kNameSize = 260;
    // Frame numbers have three digits.
    static constexpr int32_t kMaxFrames = 999;

    struct Frame {
        char name[kNameSize] = {};
        Surface* surface = nullptr;  // owned by the scene
    };

    bool Parse(const char* arguments, FileSystem* fileSystem, Scene* scene) override;
    void Render(SceneObject* owner, float time) override;
    void Delete() override;

    int32_t frameCount = 0;
    float size = 0.0f;  // edge of the quad in scene units
    int32_t startFrame = 0;
    uint32_t active = 0;
    std::vector<Frame> colorFrames;
    std::vector<Frame> alphaFrames;
};
