#pragma once
// The engine's eight action items and the words that name them on nulls.

#include <cstdint>

#include "scene/action_item.h"

// ACTCAM, ACTBAMM, ACTMOD, ACTSFX, ACTFADE, ACTPIP, ACTSPS and ACTMVOL with
// their phases, in this order.
const ActionKind* EngineActionKinds(uint32_t* count);

// Makes the scene reader recognise the eight kinds (SetActionKinds with the
// table above). Call it once before loading scenes that carry action items;
// a program with kinds of its own passes a table of its own instead.
void RegisterActionItems();
