#pragma once
// Building blocks of the demo's scenes: object files assembled from meshes,
// surfaces and pictures, and scene files written item by item with a record
// of what was placed, so tests can check the engine sees the same.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/meshes.h"
#include "content/raster.h"
#include "lwo_writer/lwo_writer.h"
#include "lws/writer.h"

namespace content {

struct NamedFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

// ---------------------------------------------------------------- objects

// One object file: tags, layers, image clips, envelopes and surfaces,
// written in the order the engine needs (clips and envelopes before the
// surfaces that use them).
class ObjectFile {
public:
    explicit ObjectFile(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    // Index of a surface tag, added on first use.
    uint16_t Tag(std::string_view surface);
    // Adds a layer (numbered from 0 in call order).
    void Layer(std::string_view layerName, const Mesh& mesh, V3 pivot = {});
    // Clip index of a still picture, added on first use.
    uint32_t Clip(std::string_view imageName);
    // Index of a new envelope (from 1).
    uint32_t Envelope(const lwo::EnvelopeBody& body);
    void Surface(std::string_view surface, const lwo::SurfaceBody& body);

    // Every picture the surfaces use, in clip order.
    const std::vector<std::string>& images() const { return images_; }
    NamedFile Build() const;

private:
    struct LayerData {
        std::string name;
        Mesh mesh;
        V3 pivot;
    };
    std::string name_;
    std::vector<std::string> tags_;
    std::vector<LayerData> layers_;
    std::vector<std::string> images_;
    std::vector<lwo::EnvelopeBody> envelopes_;
    std::vector<std::pair<std::string, lwo::SurfaceBody>> surfaces_;
};

// Surface pieces.
lwo::SurfaceBody PlainSurface(Color color, float diffuse, bool smooth, bool doubleSided = false);
// An image block on the object's own texture coordinates.
lwo::BlockBody UvImage(uint32_t clip, std::string_view channel = "COLR");
// An image projected along an axis (0 x, 1 y, 2 z) from a box of `size`
// around `center`. With `centerEnvelopes` the centre moves (x, y, z
// envelope indices).
lwo::BlockBody PlanarImage(uint32_t clip, int axis, V3 center, V3 size,
                           std::optional<std::array<uint32_t, 3>> centerEnvelopes = {});

// ----------------------------------------------------------------- motion

// A channel: keys given as (seconds, value) with a span shape.
lws::Envelope Constant(double value);
lws::Key At(double seconds, double value, lws::SpanType span = lws::SpanType::Tcb);
// Hermite or 1-D Bezier key with its incoming and outgoing tangents.
lws::Key Tangents(double seconds, double value, double in, double out, lws::SpanType span);
// TCB key with tension, continuity and bias.
lws::Key Tcb(double seconds, double value, double tension, double continuity, double bias);
lws::Envelope Curve(std::vector<lws::Key> keys);
// Keys at evenly spaced times from 0 to `seconds` through `values`.
lws::Envelope Even(double seconds, const std::vector<double>& values, lws::SpanType span = lws::SpanType::Tcb);

// Keys through (seconds, value) pairs with Hermite or 1-D Bezier spans:
// inner keys get the slope of their neighbours, the first and last key a
// slope of 0, so the curve eases in and out.
lws::Envelope Eased(const std::vector<double>& seconds, const std::vector<double>& values, lws::SpanType span);
// The same keys with 2-D Bezier spans (eased by the engine itself).
lws::Envelope Bezier(const std::vector<double>& seconds, const std::vector<double>& values);

// Nine channels: position x, y, z; heading, pitch, bank (radians); scale
// x, y, z. Cameras use the first six.
struct Motion {
    std::array<lws::Envelope, 9> channels;
};
// Every channel constant; `rotation` holds heading, pitch and bank.
Motion Still(V3 position, V3 rotation = {}, V3 scale = {1, 1, 1});

// ------------------------------------------------------------------ scene

struct ParentRef {
    enum class Kind { None, Object, Light } kind = Kind::None;
    int id = 0;
    static ParentRef Object(int id) { return {Kind::Object, id}; }
    static ParentRef Light(int id) { return {Kind::Light, id}; }
};

struct PointCacheRef {
    std::string file;  // the cache file's name in the data file
    int startFrame = 0;
};

struct ObjectOptions {
    ParentRef parent;
    bool unlit = false;   // drawn without lighting (glows, skies)
    bool hidden = false;  // loaded but never drawn (a morph target)
    // Blends the object's points towards those of another object (its id)
    // by the amount envelope.
    std::optional<int> morphTarget{};
    lws::Envelope morphAmount{};
    // Replaces the object's points with a cache's world positions.
    std::optional<PointCacheRef> pointCache{};
};

struct LightSpec {
    std::string name;
    Color color;
    bool directional = false;
    int falloff = 0;  // 0 none, 1 linear, 2 quadratic
    double range = 0.0;
    Motion motion;  // position channels; for a directional light the direction it shines from
};

// What a scene file places, for tests to hold the loaded scene against.
struct SceneSummary {
    int layers = 0;  // layers placed for the first time
    int clones = 0;  // layers placed again
    int nulls = 0;
    int lights = 0;
    int cameras = 0;
    struct Link {
        int child = 0;  // object id
        ParentRef parent;
    };
    std::vector<Link> parents;
    std::vector<std::pair<int, int>> targets;  // camera id, object id
    // Null objects that carry an action item: the kind word and the rest
    // of the name.
    struct Action {
        int id = 0;
        std::string kind;
        std::string arguments;
    };
    std::vector<Action> actions;
    std::vector<std::pair<int, int>> morphs;  // object id, target id
    struct Cache {
        int id = 0;
        PointCacheRef cache;
    };
    std::vector<Cache> caches;
    int objects() const { return layers + clones + nulls; }
    // The first action of that kind, or nullptr.
    const Action* FindAction(std::string_view kind) const;
};

class SceneKit {
public:
    // A scene at 30 frames per second whose preview runs to `lastFrame`.
    explicit SceneKit(int lastFrame);

    // Places layer `layer` (from 1) of an object file; placing the same
    // layer again makes a clone. Returns the object's item number.
    int Object(const ObjectFile& file, int layer, const Motion& motion, const ObjectOptions& options = {});
    int Null(std::string_view name, const Motion& motion, const ObjectOptions& options = {});
    // A null object named by an action kind word and its arguments; its
    // channels drive the item.
    int Action(std::string_view kind, std::string_view arguments, const Motion& motion);
    int Light(const LightSpec& light);
    // A camera; with `target` it looks at that object's own position.
    int Camera(std::string_view name, const Motion& motion, std::optional<int> target = {});

    std::vector<uint8_t> Bytes() const { return writer_.Bytes(); }
    const SceneSummary& summary() const { return summary_; }

private:
    void WriteMotion(const Motion& motion, int channels);
    void WriteParent(const ParentRef& parent);

    lws::SceneWriter writer_;
    SceneSummary summary_;
    int nextObject_ = 0;
    std::map<std::pair<std::string, int>, bool> placed_;
};

// One scene with everything it needs.
struct SceneContent {
    std::string name;  // the scene file's name
    std::vector<uint8_t> scene;
    std::vector<NamedFile> objects;
    std::vector<std::string> pictures;  // picture names the objects use
    SceneSummary summary;
    // Files the action items and point caches name, made here: samples,
    // modules, caches, numbered pictures.
    std::vector<NamedFile> extras{};
    // Scenes an action item loads, with everything they need in turn.
    std::vector<SceneContent> subScenes{};
};

// Adds the object files and their pictures to a scene's content.
void AddObjects(SceneContent& content, const std::vector<const ObjectFile*>& files);

}  // namespace content
