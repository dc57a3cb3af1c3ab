#pragma once
// Picture in picture: renders the scene through another of its cameras into
// a square at the bottom left of the frame and copies that square into the
// texture of a surface, so every face with that surface shows it live.

#include <cstdint>

#include "scene/action_item.h"

struct Surface;
class System;

class ActPip : public ActionItem {
public:
    bool Parse(const char* arguments, FileSystem* fileSystem, Scene* scene) override;
    void Render(SceneObject* owner, float time) override;
    void Delete() override {}

    // Whether a square of `size` fits the surface's texture as uploaded and
    // the window; the item draws nothing in frames where it does not.
    bool SizeFits() const;

    Surface* surface = nullptr;  // not owned
    System* system = nullptr;    // not owned
    Scene* scene = nullptr;      // not owned
    int32_t size = 0;            // edge of the rendered square in pixels

    static constexpr int32_t kBottom = 40;  // the square's lowest row in the frame
};
