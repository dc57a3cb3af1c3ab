#pragma once
// The fixed-function back end: every call goes to OpenGL 1.1 as it is
// (immediate mode, display lists, glLight, glMaterial).

#include "render/render_backend.h"

class FixedBackend final : public RenderBackend {
public:
    void SelectMatrix(MatrixStack stack) override;
    void LoadIdentity() override;
    void LoadMatrix(const Matrix4& matrix) override;
    void MultiplyMatrix(const Matrix4& matrix) override;
    void MultiplyPerspective(double fieldOfView, double aspect, double zNear, double zFar) override;
    void Translate(float x, float y, float z) override;
    void Scale(float x, float y, float z) override;
    void PushMatrix() override;
    void PopMatrix() override;

    void SetLighting(bool on) override;
    void SetLight(int slot, const float position[4], const float diffuse[4], const Attenuation& attenuation) override;
    void SetMaterial(const float rgba[4]) override;
    void SetTwoSidedLighting(bool on) override;
    void SetColour(const float rgba[4]) override;

    void SetTexturing(bool on) override;
    void BindTexture(uint32_t glName) override;
    void SetBlending(bool on) override;
    void SetAlphaTest(bool on) override;
    void SetCulling(bool on) override;

    void Draw(Primitive primitive, const Corner* corners, size_t count, unsigned parts) override;

    uint32_t NewList() override;
    void BeginList(uint32_t list) override;
    void EndList() override;
    void CallList(uint32_t list) override;
    void DeleteList(uint32_t list) override;
};
