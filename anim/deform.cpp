// Per-frame changes of an animated object's geometry, in place.

#include "scene/scene_object.h"
#include "scene/surface.h"

void SceneObject::Deform(float time) {
    (void)time;  // morph and point-cache steps read it
    // Engine-projected texture coordinates follow the layers' animated values.
    for (const SurfaceGroup& group : surfaceGroups) {
        const Surface* surface = group.surface;
        if (!surface) continue;
        for (uint32_t m = 0; m < surface->layerCount && m < surface->layers.size(); ++m)
            if (surface->layers[m] && surface->layers[m]->projection == Planar) ProjectLayer(group, static_cast<int>(m));
    }
}
