#pragma once
// Scripted effects placed in scene files as null objects: a null whose name
// is one of the eight ACT words carries an item that its animated channels
// drive while the scene plays.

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

// Phase of a kind word: 1 (before the projection is loaded), 2 (after the
// transparent pass), 0 when the word is no kind word. Exact and
// case-sensitive.
uint8_t ActionPhase(const char* kindWord);

// The item for a kind word, parsed with `arguments` (the text after the
// word); nullptr when the word is no kind word. The item is returned
// whatever its Parse reported.
ActionItem* CreateActionItem(const char* kindWord, const char* arguments, FileSystem* fileSystem, Scene* scene);

// How a scene ends an item.
void DestroyActionItem(ActionItem* item);
