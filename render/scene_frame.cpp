// One frame of a scene, in a fixed order: motions, chains, surfaces, the
// early action items, the projection, lights, the opaque pass of every
// object, the transparent pass with depth writes off, then the late action
// items.

#include <GL/gl.h>

#include "scene/action_item.h"
#include "scene/scene.h"

namespace {

void DrawObjects(const GrowArray<SceneObject>& drawObjects, float time) {
    for (SceneObject* object : drawObjects) {
        if (object->flags & Animated) object->Deform(time);
        object->DrawOpaque();
    }
    glDepthMask(GL_FALSE);
    for (SceneObject* object : drawObjects) object->DrawTransparent();
    glDepthMask(GL_TRUE);
}

// Action items run in list order; a null without an item does nothing.
void RunActions(const GrowArray<SceneObject>& actions, float time) {
    for (SceneObject* object : actions)
        if (object->action) object->action->Render(object, time);
}

}  // namespace

void Scene::Render(float time) {
    // A scene without a camera has no view to draw.
    if (!currentCamera) return;
    currentCamera->Animate(time);
    for (Light* light : lights) light->Animate(time);
    for (SceneObject* object : objects) object->Animate(time);
    currentCamera->ApplyParentChain();
    for (SceneObject* object : objects) object->ApplyParentChain();
    for (Surface* surface : surfaces) surface->Animate(time);
    RunActions(earlyActions, time);
    currentCamera->LoadProjection();
    for (Light* light : lights) light->Apply();
    DrawObjects(drawObjects, time);
    RunActions(lateActions, time);
}

void Scene::RenderFromCamera(float time, Camera* camera) {
    if (!camera) return;
    Camera* remembered = currentCamera;
    currentCamera = camera;
    for (Light* light : lights) light->Animate(time);
    for (SceneObject* object : objects) object->Animate(time);
    currentCamera->Animate(time);
    for (SceneObject* object : objects) object->ApplyParentChain();
    currentCamera->ApplyParentChain();
    for (Surface* surface : surfaces) surface->Animate(time);
    currentCamera->LoadProjection();
    for (Light* light : lights) light->Apply();
    DrawObjects(drawObjects, time);
    currentCamera = remembered;
}
