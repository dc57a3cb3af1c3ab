#pragma once
// Parenting: every ancestor contributes its own placement, nearest first.

#include <cstdint>

#include "anim/matrix4.h"
#include "scene/item_kind.h"

// Deeper chains are cut here; a chain that loops back (possible through
// bone lines) therefore ends too.
constexpr int MaxParentDepth = 64;

// m <- G * ... * P * m for the ancestors P, G, ... of an item whose parent
// is `parent` of kind `kind`. Objects contribute their local matrix, lights
// their translation, cameras their placement (the inverse of their view).
void ApplyAncestors(Matrix4& m, const ItemReference& parent, uint8_t kind);
