#pragma once
// The floor of a scene frame: the same triangles, textures, lights and
// surface states as the engine's frame, drawn by the leanest fixed-function
// code there is. Every surface group becomes one glDrawArrays over client
// vertex arrays with its GL state set once before it; the projection, the
// object matrices and the lights are taken from the scene beforehand for a
// fixed list of times, so a frame does nothing but hand them over, blend the
// vertices of morphing objects and draw. What the engine's frame costs above
// this is the engine's own overhead.
//
// The vertex values are the ones the engine sends (corners 0, 2, 1, z
// negated, vertex or face normals by the surface's smoothing, the faces'
// first-layer texture coordinates), so both frames give the same pixels.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scene/scene.h"

class FloorFrame {
public:
    // Takes everything from `scene` (precalculated, textures loaded, a GL
    // context current): runs the scene's own animation at each of `times` and
    // notes the projection, object matrices, morph amounts and lights. False,
    // with error(), for a scene holding what the floor leaves out: point
    // caches, surface or texture-layer envelopes, action items, no camera.
    bool Build(Scene& scene, const std::vector<float>& times);
    const std::string& error() const { return error_; }
    size_t frameCount() const { return frames_.size(); }

    // Draws the frame of times[index] with its opaque pass, then its
    // transparent pass without depth writes (no clear, no swap); an index
    // past the times draws nothing. Client array state is left disabled.
    void Draw(size_t index);

private:
    struct GroupState {
        uint32_t texture = 0;  // 0: untextured
        bool blend = false;
        bool alphaTest = false;
        bool twoSided = false;
        bool transparent = false;
        bool smooth = false;
        float rgba[4] = {0, 0, 0, 0};
    };
    struct Group {
        GroupState state;
        int32_t first = 0;  // in corners
        int32_t count = 0;
    };
    struct Object {
        const SceneObject* source = nullptr;
        bool lit = true;
        std::vector<float> positions;  // 3 per corner, z negated
        std::vector<float> normals;
        std::vector<float> texCoords;  // 2 per corner
        std::vector<int32_t> corners;  // vertex index per corner (morphing objects only)
        std::vector<Group> groups;
    };
    struct LightState {
        uint32_t slot = 0;
        float position[4] = {0, 0, 0, 0};  // eye coordinates: loaded under the identity
        float diffuse[4] = {0, 0, 0, 0};
        float attenuation[3] = {0, 0, 0};
    };
    struct Frame {
        float projection[16] = {};
        std::vector<float> modelView;  // 16 per object
        std::vector<float> morphAmount;  // 1 per object
        std::vector<LightState> lights;
    };

    static void ApplyState(const GroupState& state);
    bool Fail(std::string message);
    void Morph(Object& object, float amount);
    void DrawPass(const Frame& frame, bool transparent);

    std::vector<Object> objects_;
    std::vector<Frame> frames_;
    std::string error_;
};
