/*
 * Carries out the fixed-function calls from state kept here: most setters just store a value, and
 * a draw turns its corners into triangles, uploads them and brings uniforms and GL state in line.
 * While a list is recorded, surface changes and draws become runs over one buffer, which CallList
 * replays. Matrices, lights and the lighting switch are not part of a run, so a replay uses those
 * current at the call. Programs are built when first needed, and again once the GL context has
 * changed.
 */
#include "render/shader_backend.h"

// Must stand before the GL headers: glext.h declares the buffer and shader functions, which are
// newer than OpenGL 1.1, as prototypes under this macro.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "resources/texture_binding.h"
#include "system/platform/platform.h"

namespace {

// The light the scene ambient gives every lit face: the GL default light
// model ambient, which the engine never changes.
constexpr float kSceneAmbient = 0.2f;

// Eight: two texture coordinates, three of the normal, three of the position. Corner must stay all
// floats, since corners are copied out as a flat run of values.
constexpr int kFloatsPerCorner = sizeof(Corner) / sizeof(float);

void Toggle(GLenum capability, bool on) {
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

// The inverse transpose of the model-view's upper 3x3, which carries normals
// as GL carries them: its columns are the cross products of the matrix's
// columns over the determinant.
void NormalMatrix(const Matrix4& matrix, float out[9]) {
    // Matrices are stored by columns, four floats each, so the upper 3x3 starts at 0, 4 and 8.
    const float* c0 = &matrix.m[0];
    const float* c1 = &matrix.m[4];
    const float* c2 = &matrix.m[8];
    const auto cross = [](const float* a, const float* b, float* r) {
        r[0] = a[1] * b[2] - a[2] * b[1];
        r[1] = a[2] * b[0] - a[0] * b[2];
        r[2] = a[0] * b[1] - a[1] * b[0];
    };
    cross(c1, c2, &out[0]);
    cross(c2, c0, &out[3]);
    cross(c0, c1, &out[6]);
    const float determinant = c0[0] * out[0] + c0[1] * out[1] + c0[2] * out[2];
    // A singular matrix keeps the cross products: the normals are normalised anyway.
    if (determinant == 0.0f) return;
    // A scale of 2, 2, 1 has determinant 4, and its first cross product (2, 0, 0) becomes (0.5, 0,
    // 0), the inverse scale. The division also matters for its sign: under a mirroring matrix the
    // cross products point the wrong way round, and the negative determinant turns them back.
    for (int i = 0; i < 9; ++i) out[i] /= determinant;
}

void CopyRgba(const float from[4], float to[4]) { std::memcpy(to, from, 4 * sizeof(float)); }

// The texture coordinate and normal of `from`, where a draw sends them.
void CopySentParts(const Corner& from, unsigned parts, Corner& to) {
    // Used in both directions: to lay a sent corner over the current values, and to make the last
    // sent corner the current one.
    if (parts & WithTexCoords) {
        to.s = from.s;
        to.t = from.t;
    }
    if (parts & WithNormals) {
        to.nx = from.nx;
        to.ny = from.ny;
        to.nz = from.nz;
    }
}

}  // namespace

// Needs both stacks to hold at least one matrix, which PopMatrix keeps up by leaving the last one
// in place.
Matrix4& ShaderBackend::Current() { return selected_ == MatrixStack::Projection ? projection_.back() : modelView_.back(); }

// The one place that fixes the order of the factors for translation, scale, perspective and plain
// multiplication.
void ShaderBackend::MultiplyCurrent(const Matrix4& matrix) { Current() = Matrix4::Product(matrix, Current()); }

void ShaderBackend::SelectMatrix(MatrixStack stack) { selected_ = stack; }

void ShaderBackend::LoadIdentity() { Current().SetIdentity(); }

void ShaderBackend::LoadMatrix(const Matrix4& matrix) { Current() = matrix; }

void ShaderBackend::MultiplyMatrix(const Matrix4& matrix) { MultiplyCurrent(matrix); }

void ShaderBackend::MultiplyPerspective(double fieldOfView, double aspect, double zNear, double zFar) {
    // GLU's arithmetic, in double, and like GLU nothing for a degenerate view.
    const double radians = fieldOfView / 2.0 * M_PI / 180.0;
    const double depth = zFar - zNear;
    const double sine = std::sin(radians);
    if (depth == 0.0 || sine == 0.0 || aspect == 0.0) return;
    // With 90 degrees the half angle is 45 and the cotangent 1, so an aspect of 2 gives m[0] = 0.5
    // and m[5] = 1.
    const double cotangent = std::cos(radians) / sine;
    Matrix4 perspective;
    perspective.m[0] = static_cast<float>(cotangent / aspect);
    perspective.m[5] = static_cast<float>(cotangent);
    // For near 1 and far 3 this is -2 and m[14] is -3. A point at z = -1 gets depth 2 - 3 = -1
    // over w = 1, one at z = -3 gets 6 - 3 = 3 over w = 3, so the range ends at -1 and 1.
    perspective.m[10] = static_cast<float>(-(zFar + zNear) / depth);
    perspective.m[11] = -1.0f;
    perspective.m[14] = static_cast<float>(-2.0 * zNear * zFar / depth);
    // Cleared so that w is -z alone, which m[11] supplies.
    perspective.m[15] = 0.0f;
    MultiplyCurrent(perspective);
}

void ShaderBackend::Translate(float x, float y, float z) {
    Matrix4 translation;
    translation.MakeTranslation(x, y, z);
    MultiplyCurrent(translation);
}

void ShaderBackend::Scale(float x, float y, float z) {
    // Relies on a new Matrix4 being the identity, as just the diagonal is written.
    Matrix4 scale;
    scale.m[0] = x;
    scale.m[5] = y;
    scale.m[10] = z;
    MultiplyCurrent(scale);
}

void ShaderBackend::PushMatrix() {
    std::vector<Matrix4>& stack = selected_ == MatrixStack::Projection ? projection_ : modelView_;
    stack.push_back(stack.back());
}

void ShaderBackend::PopMatrix() {
    // As GL: popping the last matrix is an error that changes nothing.
    std::vector<Matrix4>& stack = selected_ == MatrixStack::Projection ? projection_ : modelView_;
    if (stack.size() > 1) stack.pop_back();
}

void ShaderBackend::SetLighting(bool on) { lighting_ = on; }

void ShaderBackend::SetLight(int slot, const float position[4], const float diffuse[4],
                             const Attenuation& attenuation) {
    // A slot outside the table is ignored.
    if (slot < 0 || slot >= static_cast<int>(sizeof lights_ / sizeof lights_[0])) return;
    Light& light = lights_[slot];
    light.on = true;
    // The position is transformed now, as GL does, so later matrix changes do not move the light.
    // With w = 0 the translation column drops out and a direction is merely turned and scaled.
    const Matrix4& m = modelView_.back();
    for (int r = 0; r < 4; ++r)
        light.position[r] = m[r] * position[0] + m[4 + r] * position[1] + m[8 + r] * position[2] + m[12 + r] * position[3];
    CopyRgba(diffuse, light.diffuse);
    light.attenuation = attenuation;
    PackLights();
}

// Closes the gaps between lit slots, so that the shader needs just a count: with slots 1 and 3 on,
// they become entries 0 and 1, at floats 0 and 4 of the positions and 0 and 3 of the colours. Once
// kShaderLights entries are filled, higher slots are left out.
void ShaderBackend::PackLights() {
    lightCount_ = 0;
    for (const Light& light : lights_) {
        if (!light.on || lightCount_ == kShaderLights) continue;
        std::memcpy(&lightPositions_[4 * lightCount_], light.position, 4 * sizeof(float));
        std::memcpy(&lightDiffuse_[3 * lightCount_], light.diffuse, 3 * sizeof(float));
        float* falloff = &lightAttenuation_[3 * lightCount_];
        falloff[0] = light.attenuation.constant;
        falloff[1] = light.attenuation.linear;
        falloff[2] = light.attenuation.quadratic;
        ++lightCount_;
    }
}

void ShaderBackend::SetMaterial(const float rgba[4]) {
    CopyRgba(rgba, surface_.ambient);
    CopyRgba(rgba, surface_.diffuse);
}

void ShaderBackend::SetTwoSidedLighting(bool on) { surface_.twoSided = on; }

void ShaderBackend::SetColour(const float rgba[4]) { CopyRgba(rgba, surface_.colour); }

void ShaderBackend::SetTexturing(bool on) { surface_.texturing = on; }

void ShaderBackend::BindTexture(uint32_t glName) {
    surface_.texture = glName;
    // Bound at once too, for the texture calls that follow (a frame copy).
    if (!recording_) BindTexture2D(glName);
}

void ShaderBackend::SetBlending(bool on) { surface_.blending = on; }

void ShaderBackend::SetAlphaTest(bool on) { surface_.alphaTest = on; }

void ShaderBackend::SetCulling(bool on) { surface_.culling = on; }

void ShaderBackend::AppendCorners(Primitive primitive, const Corner* corners, size_t count, unsigned parts,
                                  std::vector<float>& out) {
    const auto append = [&](const Corner& sent) {
        // Parts that are not sent take the current values, so each corner is stored in full and
        // one vertex layout fits all draws.
        Corner corner = current_;
        CopySentParts(sent, parts, corner);
        corner.x = sent.x;
        corner.y = sent.y;
        corner.z = sent.z;
        const float* values = &corner.s;
        out.insert(out.end(), values, values + kFloatsPerCorner);
    };
    // Left-over corners are dropped: 7 triangle corners give 6, and 6 quad corners give one quad,
    // written as 6 corners.
    if (primitive == Primitive::Triangles) {
        for (size_t i = 0; i < count - count % 3; ++i) append(corners[i]);
    } else {
        // A quad is the two triangles of its fan.
        for (size_t q = 0; q + 4 <= count; q += 4)
            for (size_t k : {0, 1, 2, 0, 2, 3}) append(corners[q + k]);
    }
    // What was sent stays current, as in GL (a list only when it is replayed).
    if (count > 0 && !recording_) CopySentParts(corners[count - 1], parts, current_);
}

bool ShaderBackend::Ready() {
    // One failed build ends drawing for good; it is not tried again each frame.
    if (failed_) return false;
    // A program that is not one in the current context belonged to an
    // earlier context, and the other variants and the buffer with it. The
    // platform's number for the context tells without asking GL where it
    // keeps one.
    const uint64_t context = platform::CurrentGLContextSerial();
    // A serial of 0 tells nothing about the context, so GL is then asked whether the probe is
    // still a program.
    if (probe_ != 0 && (context != 0 ? context == probeContext_ : glIsProgram(probe_))) return true;
    // The old names are forgotten, not deleted: in the new context the same numbers may belong to
    // other objects.
    for (ShaderProgram& program : programs_) program = ShaderProgram{};
    probe_ = 0;
    probeContext_ = context;
    const ShaderProgram* first = ProgramFor(LightingFeature);
    if (!first) return false;
    probe_ = first->program;
    glGenBuffers(1, &streamBuffer_);
    return true;
}

// The feature bits are the index into the variants, and each variant is built at its first use. A
// failure in one sets failed_, which stops later draws of the others too, since Ready checks it.
ShaderProgram* ShaderBackend::ProgramFor(unsigned features) {
    ShaderProgram& program = programs_[features];
    if (program.program != 0) return &program;
    if (failed_) return nullptr;
    std::string error;
    program = BuildShaderProgram(features, error);
    if (program.program == 0) {
        failed_ = true;
        std::fprintf(stderr, "shader renderer: the program does not build: %s\n", error.c_str());
        return nullptr;
    }
    return &program;
}

void ShaderBackend::BeginDraws(uint32_t buffer) {
    // What was applied holds just from here to EndDraws. Other code may change GL state between
    // batches, so the first run must not trust an earlier one.
    applied_ = Applied{};
    const GLsizei stride = sizeof(Corner);
    // Has to come before the pointers, which take the buffer bound at that moment. They refer to
    // the buffer and not to its contents, so Draw can fill it afterwards.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexAttribPointer(TexCoordAttribute, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Corner, s)));
    glVertexAttribPointer(NormalAttribute, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Corner, nx)));
    glVertexAttribPointer(PositionAttribute, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Corner, x)));
    for (GLuint attribute : {PositionAttribute, NormalAttribute, TexCoordAttribute})
        glEnableVertexAttribArray(attribute);
}

void ShaderBackend::DrawRun(int first, int count) {
    const SurfaceState& s = surface_;
    // Texture 0 has no picture: fixed function then draws untextured.
    const bool textured = s.texturing && s.texture != 0;
    unsigned features = 0;
    // Two-sidedness counts just with lighting, so unlit faces share variant 0 whatever their
    // setting.
    if (lighting_) features |= LightingFeature | (s.twoSided ? TwoSidedFeature : 0u);
    ShaderProgram* program = ProgramFor(features);
    if (!program) return;
    if (applied_.variant != static_cast<int>(features)) {
        glUseProgram(program->program);
        applied_.variant = static_cast<int>(features);
    }

    const Matrix4& modelView = modelView_.back();
    // Uniforms belong to a program, so values given to one variant do not reach another; they are
    // handed over for each run.
    program->Set(ProjectionUniform, projection_.back().m, 1);
    program->Set(ModelViewUniform, modelView.m, 1);
    if (features & LightingFeature) {
        // Runs under an unchanged model-view matrix reuse the last normal matrix.
        if (std::memcmp(normalFor_.m, modelView.m, sizeof modelView.m) != 0) {
            normalFor_ = modelView;
            NormalMatrix(modelView, normalMatrix_);
        }
        program->Set(NormalMatrixUniform, normalMatrix_, 1);
        program->SetInt(LightCountUniform, lightCount_);
        if (lightCount_ > 0) {
            program->Set(LightPositionUniform, lightPositions_, lightCount_);
            program->Set(LightDiffuseUniform, lightDiffuse_, lightCount_);
            program->Set(LightAttenuationUniform, lightAttenuation_, lightCount_);
        }
        // A material ambient of 0.5 contributes 0.2 * 0.5 = 0.1 with no light on it.
        const float scene[3] = {kSceneAmbient * s.ambient[0], kSceneAmbient * s.ambient[1],
                                kSceneAmbient * s.ambient[2]};
        program->Set(SceneColourUniform, scene, 1);
        program->Set(DiffuseUniform, s.diffuse, 1);
    } else {
        program->Set(ColourUniform, s.colour, 1);
    }
    program->SetInt(TexturingUniform, textured);
    program->SetInt(AlphaTestUniform, s.alphaTest);
    if (textured) {
        program->SetInt(TextureUniform, 0);
        if (applied_.texture != s.texture) {
            BindTexture2D(s.texture);
            applied_.texture = s.texture;
        }
    }
    if (applied_.blending != s.blending) {
        Toggle(GL_BLEND, s.blending);
        // The blend function has no effect while blending is off, so it is set on switching on.
        if (s.blending) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        applied_.blending = s.blending;
    }
    if (applied_.culling != s.culling) {
        Toggle(GL_CULL_FACE, s.culling);
        if (s.culling) glCullFace(GL_BACK);
        applied_.culling = s.culling;
    }
    glDrawArrays(GL_TRIANGLES, first, count);
}

void ShaderBackend::EndDraws() {
    for (GLuint attribute : {PositionAttribute, NormalAttribute, TexCoordAttribute})
        glDisableVertexAttribArray(attribute);
    // With a buffer still bound, later client-memory vertex pointers would be read as offsets into
    // it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Program 0 again, so that what else draws in this context (the overlay
    // font) finds the fixed-function pipeline.
    glUseProgram(0);
}

void ShaderBackend::Draw(Primitive primitive, const Corner* corners, size_t count, unsigned parts) {
    if (recording_) {
        // Runs count in corners, not floats: with 48 floats recorded, the next run starts at
        // corner 6.
        const int first = static_cast<int>(recorded_.size() / kFloatsPerCorner);
        AppendCorners(primitive, corners, count, parts, recorded_);
        const int end = static_cast<int>(recorded_.size() / kFloatsPerCorner);
        // Too few corners for a whole primitive leave no run.
        if (end == first) return;
        // A draw in the state of the run before it lengthens that run: one
        // draw call for both when the list is called.
        if (!recordedRuns_.empty() && recordedRuns_.back().state == surface_ &&
            recordedRuns_.back().first + recordedRuns_.back().count == first)
            recordedRuns_.back().count += end - first;
        else
            recordedRuns_.push_back(Run{surface_, first, end - first});
        return;
    }
    scratch_.clear();
    // Comes before the Ready check, so the current texture coordinate and normal move on even when
    // nothing can be drawn.
    AppendCorners(primitive, corners, count, parts, scratch_);
    if (scratch_.empty() || !Ready()) return;
    BeginDraws(streamBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch_.size() * sizeof(float)), scratch_.data(),
                 GL_STREAM_DRAW);
    DrawRun(0, static_cast<int>(scratch_.size() / kFloatsPerCorner));
    EndDraws();
}

uint32_t ShaderBackend::NewList() {
    const uint32_t list = nextList_++;
    lists_[list] = RecordedList{};
    return list;
}

// The list must not be 0, which stands for not recording. The setters go on writing to surface_
// during recording, so its value is put aside here and each run takes a copy.
void ShaderBackend::BeginList(uint32_t list) {
    recording_ = list;
    beforeRecording_ = surface_;
    recorded_.clear();
    recordedRuns_.clear();
}

void ShaderBackend::EndList() {
    if (!recording_) return;
    RecordedList& list = lists_[recording_];
    // Recording into a list again replaces its old corners.
    if (list.buffer) glDeleteBuffers(1, &list.buffer);
    list.buffer = 0;
    // Without a usable program the list gets no buffer; calling it then just sets its end state.
    if (!recorded_.empty() && Ready()) {
        glGenBuffers(1, &list.buffer);
        glBindBuffer(GL_ARRAY_BUFFER, list.buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(recorded_.size() * sizeof(float)), recorded_.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    list.runs = std::move(recordedRuns_);
    // Must be read before surface_ is put back, as it is the state a call leaves behind.
    list.end = surface_;
    // Recording carried nothing out: the state is what it was before.
    surface_ = beforeRecording_;
    recording_ = 0;
    recorded_.clear();
    // Also brings the moved-from vector to a definite empty state.
    recordedRuns_.clear();
}

void ShaderBackend::CallList(uint32_t list) {
    const auto found = lists_.find(list);
    if (found == lists_.end()) return;
    const RecordedList& recorded = found->second;
    if (recorded.buffer && !recorded.runs.empty() && Ready()) {
        BeginDraws(recorded.buffer);
        for (const Run& run : recorded.runs) {
            // A run holds the whole surface state, including values set before the recording
            // began.
            surface_ = run.state;
            DrawRun(run.first, run.count);
        }
        EndDraws();
    }
    // Applies even if nothing was drawn, so a list of state changes alone still works.
    surface_ = recorded.end;
}

void ShaderBackend::DeleteList(uint32_t list) {
    const auto found = lists_.find(list);
    if (found == lists_.end()) return;
    // Without a current context the buffer went with it and this does nothing.
    if (found->second.buffer) glDeleteBuffers(1, &found->second.buffer);
    lists_.erase(found);
}
