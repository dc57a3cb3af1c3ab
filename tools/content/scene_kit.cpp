/*
 * Builds LightWave object files and scenes from small parts. An ObjectFile gathers tags, layers,
 * images, envelopes and surfaces in lists and hands back numbers that are positions in them;
 * nothing is written until Build() goes through the lists. SceneKit works the other way: an item
 * goes to the writer as soon as it is added, is counted in a summary, and gets an id that later
 * items can name as parent or target. Motions start from Still(), whose channels a scene then
 * replaces with envelopes made of keys. AddObjects() joins the two halves by building the object
 * files into the scene's content.
 */
#include "content/scene_kit.h"

#include <algorithm>
#include <stdexcept>

namespace content {

// Finds or adds the name, so asking twice gives the same number. Tags count from 0, unlike clips
// and envelopes, which count from 1.
uint16_t ObjectFile::Tag(std::string_view surface) {
    for (size_t i = 0; i < tags_.size(); ++i)
        if (tags_[i] == surface) return static_cast<uint16_t>(i);
    tags_.emplace_back(surface);
    return static_cast<uint16_t>(tags_.size() - 1);
}

// The mesh carries tag numbers, so Tag() has to run on this same file before the mesh is made. The
// check catches numbers beyond the list, but not a valid number taken from another file.
void ObjectFile::Layer(std::string_view layerName, const Mesh& mesh, V3 pivot) {
    for (uint16_t tag : mesh.tags)
        if (tag >= tags_.size()) throw std::logic_error("mesh of " + name_ + " uses a tag the file does not have");
    layers_.push_back({std::string(layerName), mesh, pivot});
}

// An image used by several surfaces of one file gets one clip. The number is the list position
// plus 1, and Build() writes the clips with the same numbering.
uint32_t ObjectFile::Clip(std::string_view imageName) {
    for (size_t i = 0; i < images_.size(); ++i)
        if (images_[i] == imageName) return static_cast<uint32_t>(i + 1);
    images_.emplace_back(imageName);
    return static_cast<uint32_t>(images_.size());
}

// Each call adds a new envelope, even for an equal body. To share one, pass its number again, as
// the B5 logo does with its still envelope for x and z.
uint32_t ObjectFile::Envelope(const lwo::EnvelopeBody& body) {
    envelopes_.push_back(body);
    return static_cast<uint32_t>(envelopes_.size());
}

// Surfaces are tied to polygons by tag name, so a name without a tag is refused here. Call Tag()
// first.
void ObjectFile::Surface(std::string_view surface, const lwo::SurfaceBody& body) {
    if (std::find(tags_.begin(), tags_.end(), surface) == tags_.end())
        throw std::logic_error("surface " + std::string(surface) + " of " + name_ + " has no tag");
    surfaces_.emplace_back(std::string(surface), body);
}

// Changes nothing in the object, but holds only what was added before the call. Layers are
// numbered from 0 here, while the scenes ask SceneKit::Object() for the first layer as 1.
NamedFile ObjectFile::Build() const {
    lwo::ObjectWriter writer;
    writer.Tags(tags_);
    for (size_t i = 0; i < layers_.size(); ++i)
        WriteLayer(writer, static_cast<uint16_t>(i), layers_[i].name, layers_[i].mesh, layers_[i].pivot);
    for (size_t i = 0; i < images_.size(); ++i) writer.StillClip(static_cast<uint32_t>(i + 1), "Images/" + images_[i]);
    for (size_t i = 0; i < envelopes_.size(); ++i) writer.Envelope(static_cast<uint32_t>(i + 1), envelopes_[i]);
    for (const auto& [surface, body] : surfaces_) writer.Surface(surface, body);
    return {name_, writer.Build()};
}

lwo::SurfaceBody PlainSurface(Color color, float diffuse, bool smooth, bool doubleSided) {
    lwo::SurfaceBody body;
    body.Color(color.r, color.g, color.b).Diffuse(diffuse).Specular(0.0f);
    // 89.5 degrees, LightWave's usual smoothing angle.
    body.Smoothing(smooth ? 1.5621f : 0.0f);
    if (doubleSided) body.Sides(3);
    return body;
}

lwo::BlockBody UvImage(uint32_t clip, std::string_view channel) {
    lwo::BlockBody block;
    block.ImageMap(lwo::BlockHeader().Channel(channel).Enable(1))
        .Tmap(lwo::TmapBody().Center(0, 0, 0).Size(1, 1, 1).Rotation(0, 0, 0))
        .Projection(5)
        .Axis(2)
        .Image(clip)
        .Wrap(1, 1)
        .UvMap("Texture");
    return block;
}

// The envelope numbers must come from Envelope() of the file that gets the surface. In the B5 logo
// the y centre runs from 0 to 4.8 with a size of 2.4, so the bands scroll by two picture heights.
lwo::BlockBody PlanarImage(uint32_t clip, int axis, V3 center, V3 size,
                           std::optional<std::array<uint32_t, 3>> centerEnvelopes) {
    lwo::TmapBody mapping;
    if (centerEnvelopes)
        mapping.Center(center.x, center.y, center.z, (*centerEnvelopes)[0], *centerEnvelopes);
    else
        mapping.Center(center.x, center.y, center.z);
    mapping.Size(size.x, size.y, size.z).Rotation(0, 0, 0);
    lwo::BlockBody block;
    block.ImageMap(lwo::BlockHeader().Channel("COLR").Enable(1))
        .Tmap(mapping)
        .Projection(0)
        .Axis(static_cast<uint16_t>(axis))
        .Image(clip)
        .Wrap(1, 1);
    return block;
}

lws::Envelope Constant(double value) { return Curve({At(0.0, value)}); }

// MakeKey() takes the value before the time, the reverse of the order here.
lws::Key At(double seconds, double value, lws::SpanType span) { return lws::MakeKey(value, seconds, span); }

// Slots 3 and 4 hold the incoming and outgoing tangents; slots 0 to 2 belong to the settings that
// Tcb() fills.
lws::Key Tangents(double seconds, double value, double in, double out, lws::SpanType span) {
    lws::Key key = lws::MakeKey(value, seconds, span);
    key.parameters[3] = in;
    key.parameters[4] = out;
    return key;
}

lws::Key Tcb(double seconds, double value, double tension, double continuity, double bias) {
    lws::Key key = lws::MakeKey(value, seconds, lws::SpanType::Tcb);
    key.parameters[0] = tension;
    key.parameters[1] = continuity;
    key.parameters[2] = bias;
    return key;
}

// Keys are kept in the order given and are not sorted, so list them by rising time.
lws::Envelope Curve(std::vector<lws::Key> keys) {
    lws::Envelope envelope;
    envelope.keys = std::move(keys);
    return envelope;
}

lws::Envelope Even(double seconds, const std::vector<double>& values, lws::SpanType span) {
    std::vector<lws::Key> keys;
    for (size_t i = 0; i < values.size(); ++i) {
        // The first key falls at 0 and the last at the full length: three values over 2 seconds
        // land at 0, 1 and 2. A single value goes to 0, which avoids dividing by zero.
        const double t = values.size() > 1 ? seconds * static_cast<double>(i) / static_cast<double>(values.size() - 1) : 0.0;
        keys.push_back(At(t, values[i], span));
    }
    return Curve(std::move(keys));
}

// The end keys get flat tangents, so the motion starts and stops gently. Values 0, 4, 10 give
// slopes 0, 10, 0; the key times do not enter into the slopes.
lws::Envelope Eased(const std::vector<double>& seconds, const std::vector<double>& values, lws::SpanType span) {
    if (seconds.size() != values.size()) throw std::invalid_argument("times and values differ in number");
    std::vector<lws::Key> keys;
    const size_t n = values.size();
    for (size_t i = 0; i < n; ++i) {
        // The engine halves an inner key's tangent over the two spans it
        // borders, so the full difference of the neighbours is written.
        const double slope = (i == 0 || i + 1 == n) ? 0.0 : values[i + 1] - values[i - 1];
        keys.push_back(Tangents(seconds[i], values[i], slope, slope, span));
    }
    return Curve(std::move(keys));
}

lws::Envelope Bezier(const std::vector<double>& seconds, const std::vector<double>& values) {
    if (seconds.size() != values.size()) throw std::invalid_argument("times and values differ in number");
    std::vector<lws::Key> keys;
    for (size_t i = 0; i < values.size(); ++i) keys.push_back(At(seconds[i], values[i], lws::SpanType::Bezier2D));
    return Curve(std::move(keys));
}

// Channels 0 to 2 are position, 3 to 5 rotation and 6 to 8 scale. Scenes overwrite single channels
// by these indices, so the order must stay.
Motion Still(V3 position, V3 rotation, V3 scale) {
    Motion motion;
    const float values[9] = {position.x, position.y, position.z, rotation.x, rotation.y,
                             rotation.z, scale.x,    scale.y,    scale.z};
    for (int i = 0; i < 9; ++i) motion.channels[static_cast<size_t>(i)] = Constant(values[i]);
    return motion;
}

// The fixed 30 frames per second matches the scenes, which turn frame counts into seconds by
// dividing by 30.
SceneKit::SceneKit(int lastFrame) {
    writer_.PreviewFrames(0, lastFrame).FramesPerSecond(30);
    writer_.Line("");
}

// The count must equal the one just given to the motion header: 9 for objects and lights, 6 for
// the camera, which leaves out scale.
void SceneKit::WriteMotion(const Motion& motion, int channels) {
    for (int i = 0; i < channels; ++i) writer_.Channel(i, motion.channels[static_cast<size_t>(i)]);
}

void SceneKit::WriteParent(const ParentRef& parent) {
    if (parent.kind == ParentRef::Kind::Object)
        writer_.ParentItem(lws::ItemId(lws::ItemKind::Object, static_cast<uint32_t>(parent.id)));
    else if (parent.kind == ParentRef::Kind::Light)
        writer_.ParentItem(lws::ItemId(lws::ItemKind::Light, static_cast<uint32_t>(parent.id)));
}

// Objects and nulls draw ids from one counter, so either can serve as a parent. A parent has to be
// added first, since its id is not known before.
int SceneKit::Object(const ObjectFile& file, int layer, const Motion& motion, const ObjectOptions& options) {
    const int id = nextObject_++;
    // A new map entry starts as false, so the first use of a file's layer counts as a layer and
    // later ones as clones. The five B5 letters use three layers: 3 layers, 2 clones.
    bool& placed = placed_[{file.name(), layer}];
    (placed ? summary_.clones : summary_.layers) += 1;
    placed = true;
    writer_.LoadObjectLayer(layer, lws::ItemId(lws::ItemKind::Object, static_cast<uint32_t>(id)), "Objects/" + file.name());
    writer_.ObjectMotion(9);
    WriteMotion(motion, 9);
    WriteParent(options.parent);
    if (options.parent.kind != ParentRef::Kind::None) summary_.parents.push_back({id, options.parent});
    if (options.morphTarget) {
        writer_.MorphAmount(options.morphAmount);
        // The scene file counts morph targets from 1, so the id is raised by one here, while the
        // summary keeps it unchanged.
        writer_.MorphTarget(*options.morphTarget + 1);
        summary_.morphs.emplace_back(id, *options.morphTarget);
    }
    if (options.hidden) writer_.UnseenByCamera();
    if (options.pointCache) {
        writer_.PointCache(options.pointCache->file, options.pointCache->startFrame);
        summary_.caches.push_back({id, *options.pointCache});
    }
    // 7 casts and receives shadows; 4 (receive only) is how a glow is marked.
    writer_.ShadowOptions(options.unlit ? 4 : 7);
    writer_.Line("");
    return id;
}

// Of the options, only the parent is used for a null.
int SceneKit::Null(std::string_view name, const Motion& motion, const ObjectOptions& options) {
    const int id = nextObject_++;
    ++summary_.nulls;
    writer_.AddNullObject(name);
    writer_.ObjectMotion(9);
    WriteMotion(motion, 9);
    WriteParent(options.parent);
    if (options.parent.kind != ParentRef::Kind::None) summary_.parents.push_back({id, options.parent});
    writer_.Line("");
    return id;
}

// An action is a null whose name carries the kind and its arguments, such as "ACTFADE 255 255
// 255". The summary keeps the two apart so FindAction() can match the kind alone.
int SceneKit::Action(std::string_view kind, std::string_view arguments, const Motion& motion) {
    std::string name(kind);
    if (!arguments.empty()) name += " " + std::string(arguments);
    const int id = Null(name, motion);
    summary_.actions.push_back({id, std::string(kind), std::string(arguments)});
    return id;
}

// Returns the first match, or null if there is none. The pointer leads into the list and may
// dangle once another action is added.
const SceneSummary::Action* SceneSummary::FindAction(std::string_view kind) const {
    for (const Action& action : actions)
        if (action.kind == kind) return &action;
    return nullptr;
}

int SceneKit::Light(const LightSpec& light) {
    // The running count doubles as the next id, so lights are numbered apart from objects; cameras
    // work the same way.
    const int id = summary_.lights++;
    writer_.AddLight(lws::ItemId(lws::ItemKind::Light, static_cast<uint32_t>(id)));
    writer_.LightName(light.name);
    writer_.LightMotion(9);
    WriteMotion(light.motion, 9);
    writer_.LightColor(light.color.r, light.color.g, light.color.b);
    writer_.LightIntensity(1.0);
    // The engine reads type 2 as a light from a direction and 1 as a point.
    writer_.LightType(light.directional ? 2 : 1);
    writer_.LightFalloffType(light.falloff);
    writer_.LightRange(light.range);
    writer_.Line("");
    return id;
}

// The target is an object or null id, as returned by Object(), Null() or Action().
int SceneKit::Camera(std::string_view name, const Motion& motion, std::optional<int> target) {
    const int id = summary_.cameras++;
    writer_.AddCamera(lws::ItemId(lws::ItemKind::Camera, static_cast<uint32_t>(id)));
    writer_.CameraName(name);
    writer_.CameraMotion(6);
    WriteMotion(motion, 6);
    if (target) {
        writer_.TargetItem(lws::ItemId(lws::ItemKind::Object, static_cast<uint32_t>(*target)));
        summary_.targets.emplace_back(id, *target);
    }
    writer_.Line("");
    return id;
}

// Call this once the files are complete. Pictures are listed once across all files, in order of
// first use: in B5, burst and plate share strahlen.png. Objects are not compared, so a file passed
// twice is added twice.
void AddObjects(SceneContent& content, const std::vector<const ObjectFile*>& files) {
    for (const ObjectFile* file : files) {
        content.objects.push_back(file->Build());
        for (const std::string& image : file->images())
            if (std::find(content.pictures.begin(), content.pictures.end(), image) == content.pictures.end())
                content.pictures.push_back(image);
    }
}

}  // namespace content
