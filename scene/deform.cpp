// Per-frame changes of an animated object's geometry, in place: projected
// texture coordinates, the morph towards a target, the point cache.

#include <algorithm>
#include <cmath>

#include "scene/scene_object.h"
#include "scene/surface.h"

namespace {

Vec3 Blend(const Vec3& a, const Vec3& b, float amount) {
    return Vec3{a.x + (b.x - a.x) * amount, a.y + (b.y - a.y) * amount, a.z + (b.z - a.z) * amount};
}

}  // namespace

void SceneObject::Deform(float time) {
    // Engine-projected texture coordinates follow the layers' animated values.
    for (const SurfaceGroup& group : surfaceGroups) {
        const Surface* surface = group.surface;
        if (!surface) continue;
        for (uint32_t m = 0; m < surface->layerCount && m < surface->layers.size(); ++m)
            if (surface->layers[m] && surface->layers[m]->projection == Planar) ProjectLayer(group, static_cast<int>(m));
    }

    // Only the vertices both objects have can be blended; the amount is not
    // clamped, so values outside 0..1 extrapolate.
    if (morphTarget) {
        const Envelope* amount = channels[MorphAmountChannel].get();
        morphAmount = amount ? amount->Evaluate(time) : 0.0f;
        const size_t count = std::min({vertices.size(), morphTarget->vertices.size(), deformedVertices.size()});
        for (size_t i = 0; i < count; ++i) {
            deformedVertices[i].position = Blend(vertices[i].position, morphTarget->vertices[i].position, morphAmount);
            deformedVertices[i].normal = Blend(vertices[i].normal, morphTarget->vertices[i].normal, morphAmount);
        }
    }

    // The cache's positions replace the positions (normals stay); outside
    // its time range the positions keep their last values.
    if (mdd && mdd->sampleCount >= 2 && mdd->framesPerSample > 0) {
        if (static_cast<float>(mdd->startFrame) > time) return;
        const float t = time - static_cast<float>(mdd->startFrame);
        if (!(t >= 0.0f) || t > static_cast<float>(mdd->lengthFrames)) return;
        const float step = static_cast<float>(mdd->framesPerSample);
        const int32_t last = mdd->sampleCount - 1;
        const int32_t k = std::min(static_cast<int32_t>(t / step), last);
        const float f = k == last ? 0.0f : std::fmod(t, step) / step;
        const size_t points = static_cast<size_t>(mdd->pointCount);
        const float* a = mdd->samples.data() + static_cast<size_t>(k) * points * 3;
        const float* b = k == last ? a : a + points * 3;
        const size_t count = std::min(deformedVertices.size(), points);
        for (size_t i = 0; i < count; ++i) {
            Vec3& p = deformedVertices[i].position;
            p.x = a[3 * i] + (b[3 * i] - a[3 * i]) * f;
            p.y = a[3 * i + 1] + (b[3 * i + 1] - a[3 * i + 1]) * f;
            p.z = a[3 * i + 2] + (b[3 * i + 2] - a[3 * i + 2]) * f;
        }
    }
}
