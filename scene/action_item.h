#pragma once
// Scripted effects placed in scene files as null objects: a null whose name
// is a kind word carries an item that its animated channels drive while the
// scene plays. The scene runs its items through this base; which words are
// kinds is a table the program sets (the engine's eight ACT kinds:
// RegisterActionItems in actions/action_kinds.h).

#include <cstdint>

struct Scene;
struct SceneObject;
class FileSystem;

class ActionItem {
public:
    // Deleting through the base is how every item ends, so the destructor
    // must reach the derived class.
    virtual ~ActionItem() = default;
    // Once per frame of the owner's scene, in the item's phase. `time` is
    // the scene's time in engine frames.
    virtual void Render(SceneObject* owner, float time);
    // Frees what the item owns; the item is deleted right afterwards.
    virtual void Delete();
    // Reads the item's parameters once, right after construction. False
    // when a file, surface or scene it names cannot be had; the item is
    // then inert.
    virtual bool Parse(const char* arguments, FileSystem* fileSystem, Scene* scene) = 0;
};

// One kind of action item: the word that names it on a null, the phase it
// runs in (1 before the projection is loaded, 2 after the transparent pass)
// and how to make one.
struct ActionKind {
    const char* word;
    uint8_t phase;
    ActionItem* (*make)();
};

// The kinds the scene reader recognises from now on: `count` entries of
// `kinds`, which must outlive every load (a table of static storage). It
// replaces the earlier table; with none set, no null carries an item.
void SetActionKinds(const ActionKind* kinds, uint32_t count);

// Phase of a kind word, 0 when the word is no kind word. Exact and
// case-sensitive.
uint8_t ActionPhase(const char* kindWord);

// The item for a kind word, parsed with `arguments` (the text after the
// word); nullptr when the word is no kind word. The item is returned
// whatever its Parse reported.
ActionItem* CreateActionItem(const char* kindWord, const char* arguments, FileSystem* fileSystem, Scene* scene);

// How a scene ends an item.
void DestroyActionItem(ActionItem* item);
