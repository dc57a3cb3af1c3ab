// The base of every action item and the lookup of kind words.

#include "scene/action_item.h"

#include <cstring>

#include "system/log/debug_system.h"

// Runs for a kind that does not override it: the call leaves a log line and draws nothing.
void ActionItem::Render(SceneObject*, float) {
    debugSystem.Write(2, "NULL(BaseLevel) - Render was called, unoptimized or invalid code!");
}

void ActionItem::Delete() { debugSystem.Write(2, "NULL(BaseLevel) - Delete was called, unoptimized or invalid code!"); }

namespace {

const ActionKind* kinds = nullptr;
uint32_t kindCount = 0;

const ActionKind* FindKind(const char* word) {
    if (word == nullptr) return nullptr;
    for (uint32_t i = 0; i < kindCount; ++i)
        if (std::strcmp(kinds[i].word, word) == 0) return &kinds[i];
    return nullptr;
}

}  // namespace

void SetActionKinds(const ActionKind* table, uint32_t count) {
    kinds = table;
    // A null table counts as empty, so FindKind never reads through it, whatever count says.
    kindCount = table ? count : 0;
}

uint8_t ActionPhase(const char* kindWord) {
    const ActionKind* kind = FindKind(kindWord);
    return kind ? kind->phase : 0;
}

ActionItem* CreateActionItem(const char* kindWord, const char* arguments, FileSystem* fileSystem, Scene* scene) {
    const ActionKind* kind = FindKind(kindWord);
    if (!kind) return nullptr;
    ActionItem* item = kind->make();
    // Parse gets an empty string in place of null, so items need no null check for their
    // arguments.
    item->Parse(arguments ? arguments : "", fileSystem, scene);
    return item;
}

// Null is accepted because SceneObject::Release passes its action unchecked. The virtual Delete
// has to run first, while the derived object is still whole.
void DestroyActionItem(ActionItem* item) {
    if (!item) return;
    item->Delete();
    delete item;
}
