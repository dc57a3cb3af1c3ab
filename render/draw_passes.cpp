// Drawing an object: its opaque runs, then (with depth writes off) its
// transparent runs. Static objects replay draw lists recorded on their
// first draw; animated ones are sent face by face every frame.

#include <vector>

#include "render/render_backend.h"
#include "scene/scene_object.h"
#include "scene/surface.h"

namespace {

// Corners go out 0, 2, 1 and every z is negated: the z mirror would
// otherwise turn front faces into back faces.
constexpr int CornerOrder[3] = {0, 2, 1};

// The corners of faces [first, end): with their vertex normals when smooth,
// with the face's normal at every corner when flat.
void CollectCorners(const SceneObject& object, int32_t first, int32_t end, bool smooth, std::vector<Corner>& out) {
    const Vertex* vertices = object.deformedVertices.data();
    out.clear();
    for (int32_t f = first; f < end; ++f) {
        const Face& face = *object.sortedFaces[static_cast<size_t>(f)];
        for (int k : CornerOrder) {
            const Vertex& v = vertices[face.index[k]];
            const Vec3& normal = smooth ? v.normal : face.normal;
            out.push_back(Corner{face.firstU[k], face.firstV[k], normal.x, normal.y, -normal.z, v.position.x,
                                 v.position.y, -v.position.z});
        }
    }
}

template <RenderPath Path>
void DeleteDrawLists(SceneObject& object) {
    RenderBackend& gl = BackendFor(Path);
    gl.DeleteList(object.opaqueList);
    gl.DeleteList(object.transparentList);
    object.opaqueList = 0;
    object.transparentList = 0;
}

bool IsTransparent(const Surface& surface) { return surface.transparency != 0.0f; }

void DrawGroups(RenderBackend& gl, const SceneObject& object, bool transparentPass) {
    // Kept between draws: animated objects send their faces every frame.
    static thread_local std::vector<Corner> corners;
    for (const SurfaceGroup& group : object.surfaceGroups) {
        const Surface* surface = group.surface;
        if (!surface || IsTransparent(*surface) != transparentPass) continue;
        surface->Apply();
        CollectCorners(object, group.first, group.first + group.count, surface->smoothing > 0.0f, corners);
        gl.Draw(Primitive::Triangles, corners.data(), corners.size(), WithTexCoords | WithNormals);
    }
}

void DrawPass(SceneObject& object, bool transparentPass) {
    if (object.flags & Hidden) return;
    RenderBackend& gl = Backend();
    gl.SetLighting(!(object.flags & Unlit));
    gl.SelectMatrix(MatrixStack::ModelView);
    // Point-cache positions are already world positions.
    if (object.mdd)
        gl.LoadIdentity();
    else
        gl.LoadMatrix(object.worldRenderMatrix);
    if (object.flags & Animated) {
        DrawGroups(gl, object, transparentPass);
        return;
    }
    uint32_t& list = transparentPass ? object.transparentList : object.opaqueList;
    const uint32_t dirty = transparentPass ? TransparentDirty : OpaqueDirty;
    if (object.flags & dirty) {
        if (list == 0) {
            list = gl.NewList();  // made here, on the render thread, on first use
            object.releaseDrawLists = ActiveRenderPath() == RenderPath::Shader ? DeleteDrawLists<RenderPath::Shader>
                                                                                : DeleteDrawLists<RenderPath::FixedFunction>;
        }
        gl.BeginList(list);
        DrawGroups(gl, object, transparentPass);
        gl.EndList();
        object.flags &= ~dirty;
    }
    gl.CallList(list);
}

}  // namespace

void SceneObject::DrawOpaque() { DrawPass(*this, false); }

void SceneObject::DrawTransparent() { DrawPass(*this, true); }
