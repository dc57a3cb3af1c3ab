#pragma once
// Scene particles: a second scene file replayed once per particle, each
// copy at its own point of that scene's animation and at a position that
// flies out from the owner, while the owner's scene time lies between two
// frames.

#include <cstdint>
#include <vector>

#include "scene/action_item.h"
#include "anim/vec3.h"

class ActSps : public ActionItem {
public:
    struct Particle {
        Vec3 position;
        Vec3 offset;
        Vec3 velocity;
        float time = 0.0f;
        float timeOffset = 0.0f;
    };

    // Particle scenes may hold particle items themselves. A scene file that
    // is being read is never loaded again inside itself; chains of distinct
    // files stop at this depth, since every level multiplies the draws.
    static constexpr int kMaxNesting = 4;
    // More particles than this are refused (each draws a whole scene).
    static constexpr int32_t kMaxParticles = 100000;

    bool Parse(const char* arguments, FileSystem* fileSystem, Scene* scene) override;
    void Render(SceneObject* owner, float time) override;
    void Delete() override;

    Scene* particleScene = nullptr;  // owned
    Scene* scene = nullptr;          // not owned
    std::vector<Particle> particles;
    int32_t particleCount = 0;
    int32_t startFrame = 0;
    int32_t endFrame = 0;
    Vec3 spread;
    Vec3 limit;

private:
    void DropParticleScene();
};
