#include "actions/act_sps.h"

#include <cmath>
#include <initializer_list>

#include "actions/particle_random.h"
#include "anim/matrix4.h"
#include "loaders/lws/lws_fields.h"
#include "loaders/lws/lws_loader.h"
#include "scene/scene.h"
#include "system/system.h"
#include "vfs/file_system.h"

namespace {

int nesting = 0;  // particle scenes being loaded right now, one inside the other

float Draw255() { return static_cast<float>(particle_random::Next() % 255u); }

}  // namespace

bool ActSps::Parse(const char* arguments, FileSystem* fileSystem, Scene* owner) {
    char sceneName[256] = {};
    LineFields fields(arguments);
    fields.Word(sceneName, sizeof sceneName);
    fields.Int(particleCount);
    fields.Int(startFrame);
    fields.Int(endFrame);
    for (float* value : {&spread.x, &spread.y, &spread.z, &limit.x, &limit.y, &limit.z}) fields.Float(*value);
    const int read = fields.stored();
    scene = owner;
    if (read < 1 || !owner || particleCount < 0 || particleCount > kMaxParticles || nesting >= kMaxNesting) {
        particleCount = 0;
        return false;
    }

    // A scene file that is being read right now (the item's own scene, or
    // one further out) would load itself again inside itself: refused, which
    // cuts the cycle where it closes.
    if (fileSystem && LwsLoader::IsReading(fileSystem->Open(sceneName))) {
        particleCount = 0;
        return false;
    }

    particleScene = new Scene();
    if (owner->system) particleScene->Attach(owner->system);
    ++nesting;
    const bool loaded = particleScene->Load(fileSystem, sceneName);
    --nesting;
    // The scene's last frame is the wrap length of every particle's time
    // and the modulus of its start time: below 1 there is nothing to play.
    if (!loaded || !(particleScene->lastFrame >= 1.0f)) {
        DropParticleScene();
        particleCount = 0;
        return false;
    }
    particleScene->Precalc(fileSystem);

    const uint32_t frames = particleScene->lastFrame >= 4294967040.0f
                                ? 0xFFFFFFFFu
                                : static_cast<uint32_t>(particleScene->lastFrame);
    particles.assign(static_cast<size_t>(particleCount), Particle{});
    for (Particle& particle : particles) {
        particle.offset.x = (Draw255() / 255.0f - 0.5f) * spread.x;
        particle.offset.y = (Draw255() / 255.0f - 0.5f) * spread.y;
        particle.offset.z = (Draw255() / 255.0f - 0.5f) * spread.z;
        particle_random::Next();  // drawn and not used: the layout depends on it
        particle.velocity.x = Draw255() / 4000.0f - 0.031875f;
        particle.velocity.y = Draw255() / 4000.0f;
        particle.velocity.z = Draw255() / 4000.0f - 0.031875f;
        particle.timeOffset = static_cast<float>(particle_random::Next() % frames);
    }
    return true;
}

void ActSps::Render(SceneObject* owner, float t) {
    if (!particleScene || !owner || !scene) return;
    if (t < static_cast<float>(startFrame) || !(t < static_cast<float>(endFrame))) return;
    const float elapsed = t - static_cast<float>(startFrame);
    const float k = elapsed * (2.0f / static_cast<float>(endFrame));
    const float last = particleScene->lastFrame;

    for (Particle& particle : particles) {
        float* position[3] = {&particle.position.x, &particle.position.y, &particle.position.z};
        const float offset[3] = {particle.offset.x, particle.offset.y, particle.offset.z};
        const float velocity[3] = {particle.velocity.x, particle.velocity.y, particle.velocity.z};
        const float bound[3] = {limit.x, limit.y, limit.z};
        for (int axis = 0; axis < 3; ++axis)
            if (std::fabs(*position[axis]) < bound[axis]) *position[axis] = offset[axis] + velocity[axis] * (k * 7000.0f);

        // fmod gives what repeated subtraction gives, also for times so large
        // that subtracting would no longer change them.
        particle.time = elapsed + particle.timeOffset;
        if (particle.time >= last) particle.time = std::fmod(particle.time, last);

        Matrix4 place;
        place.MakeTranslation(particle.position.x, particle.position.y, particle.position.z);
        place.Multiply(owner->worldRenderMatrix);

        for (SceneObject* object : particleScene->objects) object->Animate(particle.time);
        for (SceneObject* object : particleScene->objects) object->ApplyParentChain();
        for (SceneObject* object : particleScene->objects) {
            object->worldRenderMatrix.Multiply(place);
            object->DrawOpaque();
        }
    }
}

void ActSps::DropParticleScene() {
    if (!particleScene) return;
    // The texture cache must not resolve layers of a scene that is gone.
    if (particleScene->system) particleScene->system->textureCache.RemoveClient(particleScene);
    particleScene->Destroy();
    delete particleScene;
    particleScene = nullptr;
}

void ActSps::Delete() {
    DropParticleScene();
    particles.clear();
    particles.shrink_to_fit();
    particleCount = 0;
}
