/*
 * Implements the render backend interface on OpenGL's fixed-function pipeline, with immediate-mode
 * drawing and display lists. The class has no fields: matrices, lights, switches and lists live in
 * the GL context current on the calling thread, so a setting lasts until another call changes it.
 * Matrix calls act on the stack chosen last by SelectMatrix. State calls and Draw between
 * BeginList and EndList are recorded, and CallList replays them.
 */
#include "render/fixed_backend.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "anim/matrix4.h"

namespace {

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

void Toggle(GLenum capability, bool on) {
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

}  // namespace

void FixedBackend::SelectMatrix(MatrixStack stack) {
    glMatrixMode(stack == MatrixStack::Projection ? GL_PROJECTION : GL_MODELVIEW);
}

void FixedBackend::LoadIdentity() { glLoadIdentity(); }

void FixedBackend::LoadMatrix(const Matrix4& matrix) { glLoadMatrixf(matrix.m); }

// Multiplies on the right, so the matrix given last reaches a vertex first: Camera::LoadProjection
// gives the perspective, then the view, and vertices go through the view before the perspective.
void FixedBackend::MultiplyMatrix(const Matrix4& matrix) { glMultMatrixf(matrix.m); }

// Multiplies onto the selected matrix, so callers load the identity first. With near 0.1 and far
// -1, as the camera passes, depth at distance d is about 0.818 - 0.182 / d: -1 at 0.1, rising
// towards 0.818 and never reaching the far limit of 1.
void FixedBackend::MultiplyPerspective(double fieldOfView, double aspect, double zNear, double zFar) {
    gluPerspective(fieldOfView, aspect, zNear, zFar);
}

void FixedBackend::Translate(float x, float y, float z) { glTranslatef(x, y, z); }

void FixedBackend::Scale(float x, float y, float z) { glScalef(x, y, z); }

void FixedBackend::PushMatrix() { glPushMatrix(); }

void FixedBackend::PopMatrix() { glPopMatrix(); }

void FixedBackend::SetLighting(bool on) { Toggle(GL_LIGHTING, on); }

void FixedBackend::SetLight(int slot, const float position[4], const float diffuse[4],
                            const Attenuation& attenuation) {
    const GLenum light = GL_LIGHT0 + static_cast<GLenum>(slot);
    glLightf(light, GL_CONSTANT_ATTENUATION, attenuation.constant);
    glLightf(light, GL_LINEAR_ATTENUATION, attenuation.linear);
    glLightf(light, GL_QUADRATIC_ATTENUATION, attenuation.quadratic);
    // GL transforms the position by the model-view matrix of this moment, so that matrix must be
    // set before the call; later changes to it don't move the light.
    glLightfv(light, GL_POSITION, position);
    glLightfv(light, GL_DIFFUSE, diffuse);
    glEnable(light);
}

void FixedBackend::SetMaterial(const float rgba[4]) { glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, rgba); }

void FixedBackend::SetTwoSidedLighting(bool on) { glLightModelf(GL_LIGHT_MODEL_TWO_SIDE, on ? 1.0f : 0.0f); }

void FixedBackend::SetColour(const float rgba[4]) { glColor4f(rgba[0], rgba[1], rgba[2], rgba[3]); }

void FixedBackend::SetTexturing(bool on) { Toggle(GL_TEXTURE_2D, on); }

void FixedBackend::BindTexture(uint32_t glName) { glBindTexture(GL_TEXTURE_2D, glName); }

void FixedBackend::SetBlending(bool on) {
    Toggle(GL_BLEND, on);
    if (on) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void FixedBackend::SetAlphaTest(bool on) {
    Toggle(GL_ALPHA_TEST, on);
    // Drops fragments with alpha exactly 0, which then write no depth either; any alpha above 0
    // passes.
    if (on) glAlphaFunc(GL_GREATER, 0.0f);
}

void FixedBackend::SetCulling(bool on) {
    Toggle(GL_CULL_FACE, on);
    if (on) glCullFace(GL_BACK);
}

void FixedBackend::Draw(Primitive primitive, const Corner* corners, size_t count, unsigned parts) {
    glBegin(primitive == Primitive::Quads ? GL_QUADS : GL_TRIANGLES);
    for (size_t i = 0; i < count; ++i) {
        const Corner& c = corners[i];
        if (parts & WithTexCoords) glTexCoord2f(c.s, c.t);
        if (parts & WithNormals) glNormal3f(c.nx, c.ny, c.nz);
        // The vertex call comes last because it takes the texture coordinates and normal current
        // at that moment. Parts left out keep the values set earlier.
        glVertex3f(c.x, c.y, c.z);
    }
    glEnd();
}

uint32_t FixedBackend::NewList() { return glGenLists(1); }

// GL_COMPILE records without drawing, so even a fresh list needs CallList to show. Corners are
// copied in, leaving the caller's buffer free for reuse.
void FixedBackend::BeginList(uint32_t list) { glNewList(list, GL_COMPILE); }

void FixedBackend::EndList() { glEndList(); }

void FixedBackend::CallList(uint32_t list) { glCallList(list); }

// Without a current context (the cleanup runs after the context is gone)
// the lists went with the context and this does nothing.
void FixedBackend::DeleteList(uint32_t list) {
    // Zero stands for a list never made, as when an object had just one of its two passes
    // recorded.
    if (list) glDeleteLists(list, 1);
}

RenderBackend& FixedFunctionBackend() {
    // Created on first use and never destroyed, so the reference stays valid even while other
    // statics are torn down at exit.
    static FixedBackend& backend = *new FixedBackend;
    return backend;
}
