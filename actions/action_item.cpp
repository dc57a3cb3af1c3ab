// The base of every action item and the table of kind words.

#include "actions/action_item.h"

#include <cstring>

#include "actions/act_bamm.h"
#include "actions/act_cam.h"
#include "actions/act_fade.h"
#include "actions/act_mod.h"
#include "actions/act_mvol.h"
#include "actions/act_pip.h"
#include "actions/act_sfx.h"
#include "actions/act_sps.h"
#include "system/debug_system.h"

// Reached only by kinds that do not override Render; it just logs.
void ActionItem::Render(SceneObject*, float) {
    debugSystem.Write(2, "NULL(BaseLevel) - Render was called, unoptimized or invalid code!");
}

void ActionItem::Delete() { debugSystem.Write(2, "NULL(BaseLevel) - Delete was called, unoptimized or invalid code!"); }

namespace {

struct Kind {
    const char* word;
    uint8_t phase;
    ActionItem* (*make)();
};

// Gives each class a plain function whose address fits the table's make pointer.
template <typename Item>
ActionItem* Make() {
    return new Item();
}

constexpr Kind kKinds[] = {
    {"ACTCAM", 2, &Make<ActCam>},   {"ACTBAMM", 2, &Make<ActBamm>}, {"ACTMOD", 1, &Make<ActMod>},
    {"ACTSFX", 1, &Make<ActSfx>},   {"ACTFADE", 2, &Make<ActFade>}, {"ACTPIP", 1, &Make<ActPip>},
    {"ACTSPS", 2, &Make<ActSps>},   {"ACTMVOL", 1, &Make<ActMvol>},
};

// A null word counts as unknown, so ActionPhase returns 0 and CreateActionItem returns nullptr for
// it.
const Kind* FindKind(const char* word) {
    if (word == nullptr) return nullptr;
    for (const Kind& kind : kKinds)
        if (std::strcmp(kind.word, word) == 0) return &kind;
    return nullptr;
}

}  // namespace

uint8_t ActionPhase(const char* kindWord) {
    const Kind* kind = FindKind(kindWord);
    return kind ? kind->phase : 0;
}

ActionItem* CreateActionItem(const char* kindWord, const char* arguments, FileSystem* fileSystem, Scene* scene) {
    const Kind* kind = FindKind(kindWord);
    if (!kind) return nullptr;
    ActionItem* item = kind->make();
    // Null arguments become an empty string because the items' Parse methods read the text without
    // checking the pointer.
    item->Parse(arguments ? arguments : "", fileSystem, scene);
    return item;
}

// Delete has to come first: the defaulted base destructor does not call it, and ActSps, for one,
// holds its particle scene by a raw pointer that only its Delete path frees.
void DestroyActionItem(ActionItem* item) {
    if (!item) return;
    item->Delete();
    delete item;
}
