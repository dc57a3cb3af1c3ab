#pragma once
// What the render code asks of the GL, in the terms of the fixed-function
// pipeline it was written for: two matrix stacks, lights, one material,
// texturing, blending, the alpha test, culling, corners to draw and
// recorded draw lists. Two back ends carry it out: the fixed-function one
// hands every call to OpenGL 1.1 as it is; the shader one keeps the state
// itself and draws with a GLSL ES 1.00 program from vertex buffers.
// Viewport, clears, depth writes and texture uploads stay plain GL calls,
// the same in both.

#include <cstddef>
#include <cstdint>

#include "render/render_path.h"

struct Matrix4;

enum class MatrixStack { Projection, ModelView };

// A light's distance falloff: 1 / (constant + linear d + quadratic d^2).
struct Attenuation {
    float constant, linear, quadratic;
};

// One corner: texture coordinate, normal, position.
struct Corner {
    float s, t;
    float nx, ny, nz;
    float x, y, z;
};

enum class Primitive { Triangles, Quads };

// Which parts of the corners a draw sends. What is not sent stays as the
// last draw left it (the fixed-function current texture coordinate and
// normal); flat pictures send neither normals nor, for the fade, texture
// coordinates.
enum CornerParts : unsigned {
    PositionsOnly = 0,
    WithTexCoords = 1,
    WithNormals = 2,
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    // The matrix the following matrix calls change.
    virtual void SelectMatrix(MatrixStack stack) = 0;
    virtual void LoadIdentity() = 0;
    virtual void LoadMatrix(const Matrix4& matrix) = 0;
    virtual void MultiplyMatrix(const Matrix4& matrix) = 0;
    // gluPerspective's matrix multiplied on (degrees, vertically).
    virtual void MultiplyPerspective(double fieldOfView, double aspect, double zNear, double zFar) = 0;
    virtual void Translate(float x, float y, float z) = 0;
    virtual void Scale(float x, float y, float z) = 0;
    virtual void PushMatrix() = 0;
    virtual void PopMatrix() = 0;

    virtual void SetLighting(bool on) = 0;
    // Light `slot` (1 to 7) on, at `position` (w 0: a direction) under the
    // current model-view matrix, with this diffuse colour and falloff.
    virtual void SetLight(int slot, const float position[4], const float diffuse[4],
                          const Attenuation& attenuation) = 0;
    // Ambient and diffuse reflection of front and back faces alike.
    virtual void SetMaterial(const float rgba[4]) = 0;
    // Back faces lit with their normal turned round.
    virtual void SetTwoSidedLighting(bool on) = 0;
    // The colour of unlit faces.
    virtual void SetColour(const float rgba[4]) = 0;

    // Texturing modulates the colour by the bound 2D texture.
    virtual void SetTexturing(bool on) = 0;
    virtual void BindTexture(uint32_t glName) = 0;
    // Source-alpha blending over the frame.
    virtual void SetBlending(bool on) = 0;
    // Drops fragments of alpha 0.
    virtual void SetAlphaTest(bool on) = 0;
    // Back faces culled.
    virtual void SetCulling(bool on) = 0;

    virtual void Draw(Primitive primitive, const Corner* corners, size_t count, unsigned parts) = 0;

    // Draw lists: the state changes and draws between BeginList and EndList
    // are recorded, not carried out, and CallList carries them out again.
    virtual uint32_t NewList() = 0;
    virtual void BeginList(uint32_t list) = 0;
    virtual void EndList() = 0;
    virtual void CallList(uint32_t list) = 0;
    virtual void DeleteList(uint32_t list) = 0;
};

RenderBackend& BackendFor(RenderPath path);
// The back end of ActiveRenderPath().
RenderBackend& Backend();
