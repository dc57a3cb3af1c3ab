#pragma once
// One object item of a scene: a layer of an object file, a clone of one, or
// a null object.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "anim/matrix4.h"
#include "anim/vec3.h"
#include "anim/envelope.h"
#include "scene/item_kind.h"
#include "scene/mdd_cache.h"

struct Scene;
struct Surface;
class ActionItem;
class FileSystem;

enum ObjectFlags : uint32_t {
    Hidden = 0x001,
    Placed = 0x004,  // placed in the scene; placing it again makes a clone
    Null = 0x008,
    FaceUVs = 0x010,
    OpaqueDirty = 0x020,
    TransparentDirty = 0x040,
    Animated = 0x080,  // drawn immediately, not from display lists
    Unlit = 0x100,
};

struct Vertex {
    Vec3 position;
    Vec3 normal;
    float u = 0.0f;
    float v = 0.0f;
};

// Every face is a triangle.
struct Face {
    Vertex* corner[3] = {nullptr, nullptr, nullptr};  // into the owner's vertices
    Vec3 normal;
    int32_t index[3] = {0, 0, 0};  // corners in file order
    float firstU[3] = {0, 0, 0};
    float firstV[3] = {0, 0, 0};
    float secondU[3] = {0, 0, 0};
    float secondV[3] = {0, 0, 0};
    Surface* surface = nullptr;  // not owned
};

struct SurfaceGroup {
    int32_t first = 0;  // into sortedFaces
    int32_t count = 0;
    Surface* surface = nullptr;
};

// Motion channel numbers.
enum MotionChannel : int {
    PositionX = 0, PositionY, PositionZ,
    Heading, Pitch, Bank,
    ScaleX, ScaleY, ScaleZ,
    MorphAmountChannel,
    MotionChannelCount,
};

struct SceneObject {
    explicit SceneObject(Scene* owner) : scene(owner) {}

    // Channels 0..8 at `time` into position, rotation, scale and the local
    // matrix; nothing happens without a position x channel.
    void Animate(float time);
    // worldRenderMatrix = ancestors' placements * localRenderMatrix.
    void ApplyParentChain();

    // Once after loading: corners, normals, surface groups, working copy,
    // projected texture coordinates, the Animated decision.
    void Precalc(FileSystem* fileSystem);
    // sortedFaces: the faces grouped by surface.
    void SortFacesBySurface();
    // Planar texture coordinates of a group's faces for layer 0 or 1.
    void ProjectLayer(const SurfaceGroup& group, int layerIndex);
    // Reads the point cache `mdd` names. A cache that is missing, shorter
    // than its counts promise, has fewer than 2 samples or a frame step
    // below 1 is dropped (mdd reset) and the object stays undeformed; false
    // then. Sets Animated on success.
    bool LoadMDD(FileSystem* fileSystem);
    // Frees everything the object owns.
    void Release();
    // Per frame, for Animated objects: rewrites deformedVertices and the
    // projected texture coordinates for `time`.
    void Deform(float time);
    // The two draw passes (GL context needed).
    void DrawOpaque();
    void DrawTransparent();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    int32_t vertexCount() const { return static_cast<int32_t>(vertices.size()); }
    uint32_t faceCount() const { return static_cast<uint32_t>(faces.size()); }
    uint32_t surfaceGroupCount() const { return static_cast<uint32_t>(surfaceGroups.size()); }

    uint32_t flags = 0;
    int32_t id = -1;  // no item number until the scene file places it
    int16_t layer = 0;
    std::optional<std::string> layerName;
    std::optional<std::string> fileName;
    std::optional<std::string> itemName;
    uint8_t actionPhase = 0;
    Scene* scene;
    Vec3 pivot;
    Vec3 position;
    Vec3 rotation;
    Vec3 scale;
    int32_t morphTargetId = -1;
    SceneObject* morphTarget = nullptr;
    ActionItem* action = nullptr;  // owned; deleted with the object by the scene
    Matrix4 localRenderMatrix;
    Matrix4 worldRenderMatrix;
    float morphAmount = 0.0f;
    std::unique_ptr<MddCache> mdd;
    std::vector<Vertex> vertices;
    std::vector<Vertex> deformedVertices;
    std::vector<Face> faces;
    std::vector<Face*> sortedFaces;
    ItemReference parent;
    uint8_t parentKind = ObjectItem;
    std::vector<SurfaceGroup> surfaceGroups;
    // Display list names: 0 until the render thread first compiles them, so
    // that objects can be made and loaded without a GL context.
    uint32_t opaqueList = 0;
    uint32_t transparentList = 0;
    // Set by the renderer with the first list it makes: frees the lists
    // (GL), which Release calls so that the scene needs no GL of its own.
    void (*releaseDrawLists)(SceneObject& object) = nullptr;
    std::array<std::unique_ptr<Envelope>, MotionChannelCount> channels;
};
