#pragma once
// The shader back end: a tracker of the fixed-function state the render code
// sets (matrix stacks, lights, material, colour, texturing, blending, alpha
// test, culling) and a GLSL ES 1.00 program (one per lighting mode) that
// draws with it from vertex buffers. Nothing here needs more than WebGL 1:
// matrices are worked on the CPU, corners go through buffers, draw lists are
// buffers with the surface state of each run beside them. In a browser every
// GL call crosses from WebAssembly into JavaScript, so a draw makes only the
// calls whose values changed: uniforms the program already holds are not
// sent again, and the runs of a list share one binding of the corners.

#include <unordered_map>
#include <vector>

#include "anim/matrix4.h"
#include "render/render_backend.h"
#include "render/shader_program.h"

class ShaderBackend final : public RenderBackend {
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

private:
    // What a draw list records: the state Surface::Apply sets. The GL
    // defaults and the engine's fixed state (culling on) to begin with.
    struct SurfaceState {
        bool texturing = false;
        uint32_t texture = 0;
        bool blending = false;
        bool alphaTest = false;
        bool culling = true;
        bool twoSided = false;
        float colour[4] = {1, 1, 1, 1};
        float ambient[4] = {0.2f, 0.2f, 0.2f, 1};
        float diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
        bool operator==(const SurfaceState&) const = default;
    };
    struct Light {
        bool on = false;
        float position[4] = {};  // under the model-view matrix of its SetLight
        float diffuse[4] = {};
        Attenuation attenuation{1, 0, 0};
    };
    struct Run {
        SurfaceState state;
        int first = 0;
        int count = 0;
    };
    struct RecordedList {
        uint32_t buffer = 0;
        std::vector<Run> runs;
        SurfaceState end;  // the state the list leaves behind
    };

    Matrix4& Current();
    void MultiplyCurrent(const Matrix4& matrix);
    // Corners as the buffer holds them, triangles only; the parts not sent
    // come from the current texture coordinate and normal.
    void AppendCorners(Primitive primitive, const Corner* corners, size_t count, unsigned parts,
                       std::vector<float>& out);
    // The program and the stream buffer in the current context; false when
    // the program does not build (said once on standard error).
    bool Ready();
    // A batch of draws from one buffer: BeginDraws binds it and the corner
    // attributes, DrawRun draws with the current state, EndDraws leaves the
    // context as the fixed-function code that draws beside this expects.
    void BeginDraws(uint32_t buffer);
    void DrawRun(int first, int count);
    void EndDraws();
    // The variant of the current state, built on first use; null when it
    // does not build.
    ShaderProgram* ProgramFor(unsigned features);
    void PackLights();

    // Matrix stacks; the last entry is the current matrix.
    std::vector<Matrix4> projection_{Matrix4{}};
    std::vector<Matrix4> modelView_{Matrix4{}};
    MatrixStack selected_ = MatrixStack::ModelView;
    bool lighting_ = true;  // the engine's fixed state
    Light lights_[8];
    SurfaceState surface_;
    Corner current_{0, 0, 0, 0, 1, 0, 0, 0};

    // Lights as the program takes them, packed when a light changes.
    int lightCount_ = 0;
    float lightPositions_[kShaderLights * 4] = {};
    float lightDiffuse_[kShaderLights * 3] = {};
    float lightAttenuation_[kShaderLights * 3] = {};
    // The normal matrix of normalFor_, the model-view it was worked out for.
    Matrix4 normalFor_;
    float normalMatrix_[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

    ShaderProgram programs_[kShaderVariants];
    // A program of the current context, to tell when the context changed.
    uint32_t probe_ = 0;
    uint64_t probeContext_ = 0;  // the platform's number for probe_'s context
    bool failed_ = false;
    // What the batch being drawn has set in the context; unknown (-1) at its start.
    struct Applied {
        int variant = -1;
        int64_t texture = -1;
        int blending = -1;
        int culling = -1;
    };
    Applied applied_;
    uint32_t streamBuffer_ = 0;
    std::vector<float> scratch_;

    std::unordered_map<uint32_t, RecordedList> lists_;
    uint32_t nextList_ = 1;
    uint32_t recording_ = 0;
    SurfaceState beforeRecording_;
    std::vector<float> recorded_;
    std::vector<Run> recordedRuns_;
};
