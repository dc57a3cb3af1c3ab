#pragma once
// The shader path's one GLSL ES 1.00 program: the fixed-function vertex
// lighting the engine uses (scene ambient, diffuse point and directional
// lights with their falloff, two-sided faces) or the plain colour, then the
// texture modulating it and the alpha test.

#include <cstdint>
#include <string>

// Attribute locations, bound before linking.
enum ShaderAttribute : uint32_t { PositionAttribute = 0, NormalAttribute = 1, TexCoordAttribute = 2 };

// The most lights the program takes (the engine's slots 1 to 7).
constexpr int kShaderLights = 7;

struct ShaderProgram {
    uint32_t program = 0;
    // Uniform locations.
    int projection = -1, modelView = -1, normalMatrix = -1;
    int lighting = -1, twoSided = -1, lightCount = -1;
    int lightPosition = -1, lightDiffuse = -1, lightAttenuation = -1;
    int sceneColour = -1, diffuse = -1, colour = -1;
    int texturing = -1, alphaTest = -1, texture = -1;
};

// Compiles and links the program in the current context; on failure the
// program is 0 and `error` holds the compiler's or linker's log.
ShaderProgram BuildShaderProgram(std::string& error);
