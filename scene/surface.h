#pragma once
// How faces look: colour, levels, envelopes and up to two image layers.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "anim/vec3.h"
#include "anim/envelope.h"

class Texture;

enum SurfaceFlags : uint8_t {
    SurfaceCreated = 0x01,  // set at creation; nothing reads it
    DoubleSided = 0x02,     // lit on both sides, not culled
    HasEnvelopes = 0x04,    // some level envelope exists (set by the precalculation)
};

// Projections of a texture layer.
enum TextureProjection : uint8_t { Planar = 0 };  // anything else: UVs from the file

struct TextureLayer {
    Texture* texture = nullptr;  // bound by the texture cache; not owned
    std::optional<std::string> imageName;  // without directories
    std::optional<std::string> ordinal;
    Vec3 center;
    Vec3 rotation;  // heading, pitch, bank
    Vec3 size;
    std::array<std::unique_ptr<Envelope>, 3> centerEnvelope;  // x, y, z
    std::array<std::unique_ptr<Envelope>, 3> rotationEnvelope;
    std::array<std::unique_ptr<Envelope>, 3> sizeEnvelope;
    uint8_t projection = Planar;
    uint8_t axis = 0;     // 0 x, 1 y, 2 z
    uint8_t channel = 0;  // 1 colour, 2 transparency
};

struct Surface {
    // Once before the objects are precalculated: drops the layers' ordinals
    // and notes whether any level envelope exists.
    void Prepare();
    // Per frame: transparency, diffuse and the layers' centre, rotation and size.
    void Animate(float time);
    // The GL state for drawing this surface's faces.
    void Apply() const;

    std::optional<std::string> name;  // set when the first face uses the tag
    uint32_t tag = 0;
    // Its place in the scene's surface list: the order objects draw their
    // surfaces in, the same in every run (addresses are not).
    uint32_t sceneIndex = 0;
    uint8_t surfaceFlags = SurfaceCreated;
    float color[3] = {0.0f, 0.0f, 0.0f};
    float diffuse = 0.0f;
    float luminosity = 0.0f;
    float specular = 0.0f;
    float reflection = 0.0f;
    float transparency = 0.0f;  // non-zero: drawn in the transparent pass
    float translucency = 0.0f;
    float smoothing = 0.0f;  // > 0: vertex normals
    std::unique_ptr<Envelope> transparencyEnvelope;
    std::unique_ptr<Envelope> diffuseEnvelope;
    std::unique_ptr<Envelope> luminosityEnvelope;
    std::unique_ptr<Envelope> specularEnvelope;
    std::unique_ptr<Envelope> reflectionEnvelope;
    std::unique_ptr<Envelope> translucencyEnvelope;
    std::array<std::unique_ptr<TextureLayer>, 2> layers;
    uint32_t layerCount = 0;
};
