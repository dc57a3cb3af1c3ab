// Steady frames allocate nothing: every C++ heap allocation of the process is
// counted while a scene with static and animated objects plays. No GL context
// is current, so the GL calls do nothing and allocate nothing (the driver's
// own allocations, shader compiles among them, are not ours to count); what
// remains is the engine's per-frame work.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "scene/scene.h"
#include "system/system.h"
#include "system/platform/platform.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

// Every plain and array form goes through malloc and free, so that no
// allocation made by one family is released by the other. (The compiler
// cannot see that the replaced operator new is malloc.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
void* Counted(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
}  // namespace

void* operator new(std::size_t size) {
    if (void* p = Counted(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = Counted(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Counted(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Counted(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

std::unique_ptr<Envelope> Ramp(float from, float to) {
    auto envelope = std::make_unique<Envelope>();
    EnvelopeKey a, b;
    a.value = from;
    a.shape = Tcb;
    b.time = 100;
    b.value = to;
    b.shape = Tcb;
    envelope->keys = {a, b};
    return envelope;
}

SceneObject* AddTriangleObject(Scene& scene, Surface* surface, float x) {
    SceneObject* object = scene.AddObject();
    for (Vec3 p : {Vec3{-1, -1, 0}, Vec3{0, 1, 0}, Vec3{1, -1, 0}}) object->vertices.push_back(Vertex{p, {}, 0, 0});
    Face face;
    face.index[0] = 0;
    face.index[1] = 1;
    face.index[2] = 2;
    face.surface = surface;
    object->faces.push_back(face);
    const float values[9] = {x, 0, 0, 0, 0, 0, 1, 1, 1};
    for (int i = 0; i < 9; ++i) object->channels[i] = Ramp(values[i], values[i] + 1);
    return object;
}

TEST(FrameAllocations, HundredFramesAllocateNothing) {
    System system;
    System::SetDefaults(system.settings);
    system.settings.width = system.settings.height = 64;
    Scene scene;
    scene.Attach(&system);
    Camera* camera = scene.AddCamera();
    camera->SetupViewport(&system);
    for (int i = 0; i < 6; ++i) camera->channels[i] = Ramp(i == 2 ? -10.0f : 0.0f, 0.0f);
    Light* light = scene.AddLight();
    for (int i = 0; i < 3; ++i) light->channels[i] = Ramp(0, 1);

    Surface* still = scene.AddSurface();
    still->diffuse = 1;
    Surface* fading = scene.AddSurface();
    fading->transparencyEnvelope = Ramp(0.1f, 0.9f);
    fading->layers[0] = std::make_unique<TextureLayer>();  // planar, animated size
    fading->layers[0]->size = {1, 1, 1};
    for (int i = 0; i < 3; ++i) fading->layers[0]->sizeEnvelope[i] = Ramp(1, 2);
    fading->layerCount = 1;
    SceneObject* staticObject = AddTriangleObject(scene, still, -2);
    SceneObject* animatedObject = AddTriangleObject(scene, fading, 2);
    SceneObject* child = AddTriangleObject(scene, still, 0);
    child->parent.object = staticObject;
    scene.Precalc(nullptr);
    ASSERT_FALSE(staticObject->flags & Animated);
    ASSERT_TRUE(animatedObject->flags & Animated);

    ASSERT_FALSE(platform::HasCurrentGLContext());
    scene.Render(0);  // the first frame compiles the display lists
    counting = true;
    for (int frame = 1; frame <= 100; ++frame) scene.Render(static_cast<float>(frame));
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
}

}  // namespace
