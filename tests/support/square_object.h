#pragma once
// Scene pieces that drawing tests build by hand: channels holding constant
// values, and a square object of two triangles.

#include <array>
#include <memory>
#include <vector>

#include "scene/scene.h"
#include "tests/support/constant_envelope.h"

// Channels 0, 1, ... set to the given constant values.
template <size_t N>
void SetChannels(std::array<std::unique_ptr<Envelope>, N>& channels, std::vector<float> values) {
    for (size_t i = 0; i < values.size(); ++i) channels[i] = Constant(values[i]);
}

// A square of edge 2 * half in the plane z = `z` of its own space, facing a
// camera on its -z side, placed at `at`; two triangles with the winding
// LightWave calls front-facing. UVs run 0..1 over it, (0, 0) at the bottom
// left.
inline SceneObject* AddSquare(Scene& scene, Surface* surface, float half, float z, Vec3 at = {}) {
    SceneObject* object = scene.AddObject();
    const Vec3 corners[4] = {{-half, -half, z}, {half, -half, z}, {half, half, z}, {-half, half, z}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) object->vertices.push_back(Vertex{corners[i], {}, uv[i][0], uv[i][1]});
    for (auto tri : {std::array<int, 3>{0, 3, 2}, std::array<int, 3>{0, 2, 1}}) {
        Face face;
        for (int k = 0; k < 3; ++k) {
            face.index[k] = tri[k];
            face.firstU[k] = uv[tri[k]][0];
            face.firstV[k] = uv[tri[k]][1];
        }
        face.surface = surface;
        object->faces.push_back(face);
    }
    SetChannels(object->channels, {at.x, at.y, at.z, 0, 0, 0, 1, 1, 1});
    return object;
}
