/*
 * Follows an item's parent links upward and multiplies each ancestor's placement into the caller's
 * matrix, stopping at a null link, an unknown kind or MaxParentDepth steps.
 */
#include "scene/parent_chain.h"

#include "scene/camera.h"
#include "scene/light.h"
#include "scene/scene_object.h"

void ApplyAncestors(Matrix4& m, const ItemReference& first, uint8_t firstKind) {
    const ItemReference* parent = &first;
    uint8_t kind = firstKind;
    for (int depth = 0; depth < MaxParentDepth; ++depth) {
        switch (kind) {
        case ObjectItem:
            if (!parent->object) return;
            m.Multiply(parent->object->localRenderMatrix);
            // The kind is read before `parent` moves on, since both values belong to the same
            // ancestor.
            kind = parent->object->parentKind;
            parent = &parent->object->parent;
            break;
        case CameraItem: {
            if (!parent->camera) return;
            // Inverted in a copy, because the camera still needs its own view matrix unchanged for
            // rendering.
            Matrix4 placement = parent->camera->renderViewMatrix;
            placement.InvertRigid();
            m.Multiply(placement);
            kind = parent->camera->parentKind;
            parent = &parent->camera->parent;
            break;
        }
        case LightItem:
            if (!parent->light) return;
            m.Multiply(parent->light->renderMatrix);
            kind = parent->light->parentKind;
            parent = &parent->light->parent;
            break;
        default:
            return;
        }
    }
}
