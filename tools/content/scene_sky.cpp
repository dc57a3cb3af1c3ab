/*
 * Builds the sky as one object file with a nebula layer and a star layer, then places each as a
 * motionless object.
 */
#include "content/scenes.h"

namespace content {

ObjectFile SkyObject() {
    ObjectFile sky("himmel.lwo");
    sky.Layer("Nebel", Sphere(45.0f, 16, 8, true, true, sky.Tag("Nebel")));
    const std::vector<uint16_t> tints = {sky.Tag("SternWeiss"), sky.Tag("SternBlau"), sky.Tag("SternGelb")};
    // Distance 40 keeps the stars inside the nebula sphere of 45, so they show in front of it.
    sky.Layer("Sterne", StarField(400, 40.0f, 0.07f, 0.2f, 4711, tints));
    sky.Surface("Nebel", PlainSurface({1, 1, 1}, 1.0f, true).Block(UvImage(sky.Clip("nebel.png"))));
    sky.Surface("SternWeiss", PlainSurface({1.0f, 1.0f, 1.0f}, 1.0f, false));
    sky.Surface("SternBlau", PlainSurface({0.7f, 0.82f, 1.0f}, 1.0f, false));
    sky.Surface("SternGelb", PlainSurface({1.0f, 0.9f, 0.7f}, 1.0f, false));
    return sky;
}

void PlaceSky(SceneKit& kit, const ObjectFile& sky) {
    // Layer numbers follow the order of the Layer calls in SkyObject: 1 is the nebula, 2 the
    // stars.
    kit.Object(sky, 1, Still({}), {ParentRef{}, true});
    kit.Object(sky, 2, Still({}), {ParentRef{}, true});
}

}  // namespace content
