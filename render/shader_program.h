#pragma once
// The shader path's GLSL ES 1.00 programs: the fixed-function vertex
// lighting the engine uses (scene ambient, diffuse point and directional
// lights with their falloff, two-sided faces) or the plain colour, then the
// texture modulating it and the alpha test. One source, compiled once per
// lighting mode a draw uses, so that an unlit corner skips the light loop
// and one-sided faces work out and carry one colour.

#include <cstdint>
#include <string>

// Attribute locations, bound before linking.
enum ShaderAttribute : uint32_t { PositionAttribute = 0, NormalAttribute = 1, TexCoordAttribute = 2 };

// The most lights the program takes (the engine's slots 1 to 7).
constexpr int kShaderLights = 7;

// What a program variant does; a draw picks the variant of its state.
enum ShaderFeature : unsigned {
    LightingFeature = 1,
    TwoSidedFeature = 2,  // with lighting only
};
constexpr unsigned kShaderVariants = 4;

enum ShaderUniform {
    ProjectionUniform,
    ModelViewUniform,
    NormalMatrixUniform,
    LightCountUniform,
    LightPositionUniform,
    LightDiffuseUniform,
    LightAttenuationUniform,
    SceneColourUniform,
    DiffuseUniform,
    ColourUniform,
    TexturingUniform,
    TextureUniform,
    AlphaTestUniform,
    kShaderUniforms
};

struct ShaderProgram {
    uint32_t program = 0;
    // -1 for a uniform the variant does not use.
    int location[kShaderUniforms] = {};

    // Uploads `count` elements (matrices, vectors, ints as floats) to
    // `uniform`, unless the program holds them already. A program keeps its
    // uniforms whatever else the context does, so only what changed since
    // the last draw with it crosses to the GL.
    void Set(ShaderUniform uniform, const float* values, int count);
    void SetInt(ShaderUniform uniform, int value);

private:
    struct Held {
        int floats = -1;  // nothing uploaded yet
        float values[4 * kShaderLights];
    };
    Held held_[kShaderUniforms];
};

// Compiles and links the variant with `features` in the current context; on
// failure the program is 0 and `error` holds the compiler's or linker's log.
ShaderProgram BuildShaderProgram(unsigned features, std::string& error);
