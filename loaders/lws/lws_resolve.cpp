// The pass after the last line: item numbers become pointers.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "loaders/lws/lws_loader.h"
#include "scene/scene.h"

namespace {

// Replaces a parent number (plus one) by the item of that kind, or none.
void ResolveParent(const Scene& scene, ItemReference* parent, uint8_t kind) {
    if (parent->number == 0) return;
    const uint32_t number = parent->number - 1;
    parent->number = 0;
    switch (kind) {
        case ObjectItem: parent->object = scene.FindObjectWithId(static_cast<int32_t>(number)); break;
        case CameraItem: parent->camera = scene.FindCamera(number); break;
        case LightItem: parent->light = scene.FindLight(number); break;
        default: break;
    }
}

// Any item of the scene as a node of the parent graph.
struct ParentLink {
    ItemReference* parent;
    uint8_t kind;
};

}  // namespace

void LwsLoader::Resolve() {
    for (SceneObject* object : scene->objects) ResolveParent(*scene, &object->parent, object->parentKind);
    for (Camera* camera : scene->cameras) ResolveParent(*scene, &camera->parent, camera->parentKind);
    for (Light* light : scene->lights) ResolveParent(*scene, &light->parent, light->parentKind);

    for (SceneObject* object : scene->objects) {
        if (object->morphTargetId == -1) continue;
        object->morphTarget = scene->FindObjectWithId(object->morphTargetId);
        // Set whether or not the target exists.
        object->flags |= Animated;
    }
    CutParentLoops();
}

void LwsLoader::CutParentLoops() {
    // Bone lines can make an object its own parent, or close a longer ring;
    // the link that closes a ring is removed, so every chain ends.
    std::vector<ParentLink> links;
    std::unordered_map<const void*, size_t> nodeOf;
    for (SceneObject* object : scene->objects) {
        nodeOf.emplace(object, links.size());
        links.push_back({&object->parent, object->parentKind});
    }
    for (Camera* camera : scene->cameras) {
        nodeOf.emplace(camera, links.size());
        links.push_back({&camera->parent, camera->parentKind});
    }
    for (Light* light : scene->lights) {
        nodeOf.emplace(light, links.size());
        links.push_back({&light->parent, light->parentKind});
    }
    constexpr size_t kNone = SIZE_MAX;
    auto parentNode = [&](size_t node) -> size_t {
        const ItemReference& parent = *links[node].parent;
        const void* item = nullptr;
        switch (links[node].kind) {
            case ObjectItem: item = parent.object; break;
            case CameraItem: item = parent.camera; break;
            case LightItem: item = parent.light; break;
            default: break;
        }
        if (item == nullptr) return kNone;
        auto found = nodeOf.find(item);
        return found == nodeOf.end() ? kNone : found->second;
    };

    enum : uint8_t { Unseen, OnPath, Done };
    std::vector<uint8_t> state(links.size(), Unseen);
    std::vector<size_t> path;
    for (size_t start = 0; start < links.size(); ++start) {
        if (state[start] != Unseen) continue;
        path.clear();
        for (size_t node = start;;) {
            state[node] = OnPath;
            path.push_back(node);
            const size_t next = parentNode(node);
            if (next == kNone || state[next] == Done) break;
            if (state[next] == OnPath) {
                *links[node].parent = ItemReference{};
                break;
            }
            node = next;
        }
        for (size_t node : path) state[node] = Done;
    }
}
