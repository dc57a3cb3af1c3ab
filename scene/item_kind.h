#pragma once
// Kinds of scene items, and references from one item to another.

#include <cstdint>

struct SceneObject;
struct Camera;
struct Light;

enum ItemKind : uint8_t {
    ObjectItem = 0,  // objects, clones and null objects
    CameraItem = 1,
    LightItem = 2,
};

// A parent reference. While the scene file is read it holds the item's
// number plus one (0: none); afterwards it points at the item of the kind
// the owner's parentKind says, or at nothing.
struct ItemReference {
    uint32_t number = 0;
    SceneObject* object = nullptr;
    Camera* camera = nullptr;
    Light* light = nullptr;

    bool IsSet() const { return object || camera || light; }
};
