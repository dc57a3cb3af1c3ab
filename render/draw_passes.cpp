// Drawing an object: its opaque runs, then (with depth writes off) its
// transparent runs. Static objects replay display lists compiled on their
// first draw; animated ones are sent face by face every frame.

#include <GL/gl.h>

#include "scene/scene_object.h"
#include "scene/surface.h"

namespace {

// Corners go out 0, 2, 1 and every z is negated: the z mirror would
// otherwise turn front faces into back faces.
constexpr int CornerOrder[3] = {0, 2, 1};

void EmitSmooth(const SceneObject& object, int32_t first, int32_t end) {
    const Vertex* vertices = object.deformedVertices.data();
    for (int32_t f = first; f < end; ++f) {
        const Face& face = *object.sortedFaces[static_cast<size_t>(f)];
        for (int k : CornerOrder) {
            const Vertex& v = vertices[face.index[k]];
            glTexCoord2f(face.firstU[k], face.firstV[k]);
            glNormal3f(v.normal.x, v.normal.y, -v.normal.z);
            glVertex3f(v.position.x, v.position.y, -v.position.z);
        }
    }
}

void EmitFlat(const SceneObject& object, int32_t first, int32_t end) {
    const Vertex* vertices = object.deformedVertices.data();
    for (int32_t f = first; f < end; ++f) {
        const Face& face = *object.sortedFaces[static_cast<size_t>(f)];
        glNormal3f(face.normal.x, face.normal.y, -face.normal.z);
        for (int k : CornerOrder) {
            const Vertex& v = vertices[face.index[k]];
            glTexCoord2f(face.firstU[k], face.firstV[k]);
            glVertex3f(v.position.x, v.position.y, -v.position.z);
        }
    }
}

// Without a current context (the cleanup runs after the context is gone)
// the lists went with the context.
void DeleteDrawLists(SceneObject& object) {
    if (object.opaqueList) glDeleteLists(object.opaqueList, 1);
    if (object.transparentList) glDeleteLists(object.transparentList, 1);
    object.opaqueList = 0;
    object.transparentList = 0;
}

bool IsTransparent(const Surface& surface) { return surface.transparency != 0.0f; }

void DrawGroups(const SceneObject& object, bool transparentPass) {
    for (const SurfaceGroup& group : object.surfaceGroups) {
        const Surface* surface = group.surface;
        if (!surface || IsTransparent(*surface) != transparentPass) continue;
        surface->Apply();
        glBegin(GL_TRIANGLES);
        if (surface->smoothing > 0.0f)
            EmitSmooth(object, group.first, group.first + group.count);
        else
            EmitFlat(object, group.first, group.first + group.count);
        glEnd();
    }
}

void DrawPass(SceneObject& object, bool transparentPass) {
    if (object.flags & Hidden) return;
    if (object.flags & Unlit)
        glDisable(GL_LIGHTING);
    else
        glEnable(GL_LIGHTING);
    glMatrixMode(GL_MODELVIEW);
    // Point-cache positions are already world positions.
    if (object.mdd)
        glLoadIdentity();
    else
        glLoadMatrixf(object.worldRenderMatrix.m);
    if (object.flags & Animated) {
        DrawGroups(object, transparentPass);
        return;
    }
    uint32_t& list = transparentPass ? object.transparentList : object.opaqueList;
    const uint32_t dirty = transparentPass ? TransparentDirty : OpaqueDirty;
    if (object.flags & dirty) {
        if (list == 0) {
            list = glGenLists(1);  // made here, on the render thread, on first use
            object.releaseDrawLists = DeleteDrawLists;
        }
        glNewList(list, GL_COMPILE);
        DrawGroups(object, transparentPass);
        glEndList();
        object.flags &= ~dirty;
    }
    glCallList(list);
}

}  // namespace

void SceneObject::DrawOpaque() { DrawPass(*this, false); }

void SceneObject::DrawTransparent() { DrawPass(*this, true); }
