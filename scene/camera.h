#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "anim/matrix4.h"
#include "anim/vec3.h"
#include "anim/envelope.h"
#include "scene/item_kind.h"

class System;

struct Camera {
    // Viewport and projection settings from the System; sets the GL viewport
    // when a GL context is current.
    void SetupViewport(System* owner);
    // Position (and, without a target, rotation) at `time` into the view
    // matrix; nothing happens without a position x channel. Needs no GL
    // context.
    void Animate(float time);
    // worldRenderViewMatrix: the view of the camera placed in its parents' space.
    void ApplyParentChain();
    // Projection matrix = perspective * world view. GL context needed.
    void LoadProjection();

    uint32_t id = 0;
    Vec3 position;
    Vec3 rotation;  // heading, pitch, bank
    const Vec3* target = nullptr;  // the target object's position; not owned
    Matrix4 renderViewMatrix;
    Matrix4 worldRenderViewMatrix;
    float fieldOfView = 0.0f;  // degrees, vertical
    float aspect = 0.0f;
    std::optional<std::string> name;
    ItemReference parent;
    uint8_t parentKind = ObjectItem;
    std::array<std::unique_ptr<Envelope>, 6> channels;  // position x, y, z; heading, pitch, bank
    uint32_t viewportWidth = 0;
    int32_t viewportHeight = 0;
    System* system = nullptr;
};
