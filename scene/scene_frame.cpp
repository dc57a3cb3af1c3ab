// One frame of a scene, in a fixed order: motions, chains, surfaces, the
// projection, lights, the opaque pass of every object, then the transparent
// pass with depth writes off.

#include <GL/gl.h>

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
    currentCamera->LoadProjection();
    for (Light* light : lights) light->Apply();
    DrawObjects(drawObjects, time);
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
