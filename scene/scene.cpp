/*
 * Creates, finds and frees the items of a scene. The Add methods hand out raw pointers that the
 * scene's lists keep owning, and the Find methods scan those lists from the front. Destroy, which
 * the destructor also runs, deletes the items, so pointers handed out earlier dangle afterwards.
 */
#include "scene/scene.h"


#include "system/system.h"

Scene::~Scene() { Destroy(); }

void Scene::Attach(System* owner) {
    // The first non-null owner wins, so the scene registers with one texture cache, once.
    if (system || !owner) return;
    system = owner;
    owner->textureCache.AddClient(AsTextureClient());
}

SceneObject* Scene::AddObject() {
    auto* object = new SceneObject(this);
    objects.Append(object);
    return object;
}

Surface* Scene::AddSurface() {
    auto* surface = new Surface();
    // Taken before the append, so the first surface gets 0 and the index matches its slot.
    surface->sceneIndex = surfaces.count();
    surfaces.Append(surface);
    return surface;
}

Light* Scene::AddLight() {
    auto* light = new Light();
    lights.Append(light);
    return light;
}

Camera* Scene::AddCamera() {
    auto* camera = new Camera();
    cameras.Append(camera);
    return camera;
}

Oscillator* Scene::AddOscillator() {
    auto* oscillator = new Oscillator();
    oscillators.Append(oscillator);
    return oscillator;
}

// Objects start with id -1, so a search for -1 returns the first one not yet numbered.
SceneObject* Scene::FindObjectWithId(int32_t id) const {
    for (SceneObject* object : objects)
        if (object->id == id) return object;
    return nullptr;
}

SceneObject* Scene::FindObjectOfFile(const char* fileName) const {
    for (SceneObject* object : objects)
        if (object->fileName && *object->fileName == fileName) return object;
    return nullptr;
}

SceneObject* Scene::FindObjectLayer(const char* fileName, uint32_t layer) const {
    // Only the low 16 bits count, to match the object's int16_t: 0x10002 finds layer 2.
    const auto wanted = static_cast<int16_t>(layer & 0xFFFF);
    for (SceneObject* object : objects)
        if (object->fileName && *object->fileName == fileName && object->layer == wanted) return object;
    return nullptr;
}

Surface* Scene::FindSurface(const char* name) const {
    for (Surface* surface : surfaces)
        if (surface->name && *surface->name == name) return surface;
    return nullptr;
}

Light* Scene::FindLight(uint32_t id) const {
    for (Light* light : lights)
        if (light->id == id) return light;
    return nullptr;
}

Camera* Scene::FindCamera(uint32_t id) const {
    for (Camera* camera : cameras)
        if (camera->id == id) return camera;
    return nullptr;
}

void Scene::Destroy() {
    earlyActions.Clear();
    lateActions.Clear();
    drawObjects.Clear();
    for (Oscillator* oscillator : oscillators) delete oscillator;
    oscillators.Clear();
    for (SceneObject* object : objects) {
        // SceneObject declares no destructor, so delete alone would leave its display lists and
        // its raw action pointer behind.
        object->Release();
        delete object;
    }
    for (Surface* surface : surfaces) delete surface;
    for (Camera* camera : cameras) delete camera;
    for (Light* light : lights) delete light;
    objects.Clear();
    surfaces.Clear();
    cameras.Clear();
    lights.Clear();
    currentCamera = nullptr;
}
