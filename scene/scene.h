#pragma once
// What one scene file becomes in memory. The scene owns every item in its
// lists, and the oscillators of all their envelopes.

#include <cstdint>
#include <string>

#include "resources/grow_array.h"
#include "resources/texture_cache.h"
#include "scene/camera.h"
#include "anim/envelope.h"
#include "scene/light.h"
#include "scene/scene_object.h"
#include "scene/surface.h"

class System;
class FileSystem;

struct Scene {
    Scene() = default;
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Binds the scene to the engine (frame rate, viewport, texture cache)
    // once; later calls change nothing.
    void Attach(System* owner);

    // Reads the scene file into the scene (which must be attached). False
    // when the file is missing, is no scene file, or a line fails; the items
    // read until then stay.
    bool Load(FileSystem* fileSystem, const char* sceneFileName);

    // Create an item and append it to its list.
    SceneObject* AddObject();
    Surface* AddSurface();
    Light* AddLight();
    Camera* AddCamera();
    Oscillator* AddOscillator();

    // First match in list order, or nullptr.
    SceneObject* FindObjectWithId(int32_t id) const;
    SceneObject* FindObjectOfFile(const char* fileName) const;
    SceneObject* FindObjectLayer(const char* fileName, uint32_t layer) const;
    Surface* FindSurface(const char* name) const;
    Light* FindLight(uint32_t id) const;
    Camera* FindCamera(uint32_t id) const;

    // Once after loading: surfaces and objects prepared, the first camera
    // made current, the draw and action lists built.
    void Precalc(FileSystem* fileSystem);
    // One frame at `time` through the current camera (GL context needed).
    // A scene without a camera draws nothing.
    void Render(float time);
    // One frame through another camera; the current camera stays.
    void RenderFromCamera(float time, Camera* camera);

    // Frees every item and list; the scene is empty again afterwards.
    void Destroy();

    // The scene as a client of a texture cache (Attach registers it with the
    // System's): at the cache's load every layer with an image name gets the
    // cache's texture of that name, and two-layer surfaces their alpha.
    TextureClient AsTextureClient();
    void BindTextureLayers(const TextureCache& cache);
    void CombineLayerAlpha();

    uint32_t objectCount() const { return objects.count(); }
    uint32_t surfaceCount() const { return surfaces.count(); }
    uint32_t cameraCount() const { return cameras.count(); }
    uint32_t lightCount() const { return lights.count(); }
    uint32_t oscillatorCount() const { return oscillators.count(); }

    GrowArray<SceneObject> objects;
    GrowArray<Surface> surfaces;
    GrowArray<Camera> cameras;
    GrowArray<Light> lights;
    // Derived by the precalculation; not owning.
    GrowArray<SceneObject> earlyActions;
    GrowArray<SceneObject> lateActions;
    GrowArray<SceneObject> drawObjects;
    Camera* currentCamera = nullptr;
    GrowArray<Oscillator> oscillators;
    float firstFrame = 0.0f;
    float lastFrame = 0.0f;
    float framesPerSecond = 0.0f;
    float ambientColor[3] = {0.0f, 0.0f, 0.0f};
    float ambientIntensity = 0.0f;
    System* system = nullptr;
};
