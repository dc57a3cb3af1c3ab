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

enum LightType : uint8_t { Positional = 1, Directional = 2 };

struct Light {
    // Position at `time` into the light's translation; nothing happens
    // without a position x channel. Needs no GL context.
    void Animate(float time);
    // Hands the light to GL_LIGHT1 + id (ids 0 to 6; others are skipped).
    void Apply();

    std::optional<std::string> name;
    uint32_t id = 0;  // also selects the GL light
    uint8_t lightType = Positional;
    float color[3] = {0.0f, 0.0f, 0.0f};
    Vec3 position;
    Matrix4 renderMatrix;
    float intensity = 0.0f;
    float range = 0.0f;
    int32_t falloff = 0;  // 0 none, 1 linear, 2 and 3 quadratic
    ItemReference parent;
    uint8_t parentKind = ObjectItem;
    std::array<std::unique_ptr<Envelope>, 9> channels;  // 0..2 position; 3..8 kept, not evaluated
};
