/*
 * Turns a loaded scene into one JSON document. SceneJson opens the outermost object and passes a
 * single JsonWriter down through a writer for each kind of item, so the order of calls is the
 * order of the text. Some helpers write a whole value, while others add keys or elements to an
 * object or array that their caller has opened and will close. Codes without a known name are kept
 * as numbers, and items refer to one another by id or index. The scene is only read, but the image
 * list asks the file system for files, so the source must still be open.
 */
#include "scene_json.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

#include "json_writer.h"
#include "scene/scene.h"
#include "system/system.h"
#include "vfs/file_system.h"

namespace lwinspect {

namespace {

using Layout = JsonWriter::Layout;

// Returns null for a code not listed, which tells WriteEnvelope to write the number instead.
const char* ShapeName(int32_t shape) {
    switch (shape) {
        case InterpolationNone: return "none";
        case Hermite: return "hermite";
        case Linear: return "linear";
        case Bezier1D: return "bezier1d";
        case Tcb: return "tcb";
        case Stepped: return "stepped";
        case Bezier2D: return "bezier2d";
        default: return nullptr;
    }
}

// Copied into an array because Floats reads consecutive elements, which separate members do not
// promise.
void WriteVec3(JsonWriter& json, const Vec3& v) {
    const float values[3] = {v.x, v.y, v.z};
    json.Floats(values, 3);
}

// One envelope as an element of an "envelopes" array. `index` is the item
// channel number, or -1 for surface and texture layer envelopes.
void WriteEnvelope(JsonWriter& json, const char* channel, int index, const Envelope& envelope) {
    json.BeginObject();
    json.Key("channel");
    json.String(channel);
    // Leaving the key out for -1 keeps a surface envelope from looking like a motion channel.
    if (index >= 0) {
        json.Key("index");
        json.Int(index);
    }
    json.Key("keyCount");
    json.Int(envelope.keyCount());
    // Distinct shapes in order of first use; codes the engine does not know
    // are written as numbers.
    json.Key("shapes");
    json.BeginArray(Layout::Inline);
    // Keys with the shapes hermite, linear, hermite give ["hermite", "linear"]. A linear search is
    // enough, as the list grows with distinct shapes and not with keys.
    std::vector<int32_t> seen;
    for (const EnvelopeKey& key : envelope.keys) {
        bool known = false;
        for (int32_t shape : seen) known = known || shape == key.shape;
        if (known) continue;
        seen.push_back(key.shape);
        if (const char* name = ShapeName(key.shape)) {
            json.String(name);
        } else {
            json.Int(key.shape);
        }
    }
    json.EndArray();
    json.Key("firstKeyTime");
    // front() and back() are undefined on an empty vector, so an envelope without keys gets null
    // for both times.
    if (envelope.keys.empty()) {
        json.Null();
    } else {
        json.Float(envelope.keys.front().time);
    }
    json.Key("lastKeyTime");
    if (envelope.keys.empty()) {
        json.Null();
    } else {
        json.Float(envelope.keys.back().time);
    }
    json.Key("oscillatorCount");
    json.Int(static_cast<int64_t>(envelope.oscillators.size()));
    json.EndObject();
}

// Indexed by channel number, so the order must match the channel arrays of the items: entry 4
// names channels[4] "pitch". A changed order would mislabel envelopes without any error.
constexpr const char* kMotionChannels[] = {"positionX", "positionY", "positionZ", "heading", "pitch",
                                           "bank",      "scaleX",    "scaleY",    "scaleZ",  "morphAmount"};

template <size_t N>
void WriteChannels(JsonWriter& json, const std::array<std::unique_ptr<Envelope>, N>& channels) {
    // Stops the build if an item gets more channels than there are names, instead of reading past
    // the table.
    static_assert(N <= std::size(kMotionChannels));
    json.Key("envelopes");
    json.BeginArray();
    for (size_t i = 0; i < N; ++i) {
        // Empty slots are skipped, so the position in the JSON array is not the channel number;
        // "index" carries that. With channels 0 and 4 set, the two elements have index 0 and 4.
        if (channels[i]) WriteEnvelope(json, kMotionChannels[i], static_cast<int>(i), *channels[i]);
    }
    json.EndArray();
}

// How a reference names an object: its item name (null objects, clones),
// else the file it came from, else its layer's name.
const std::optional<std::string>& ObjectLabel(const SceneObject& object) {
    // The result refers to a member of `object` and is valid no longer than the object. It may be
    // an empty optional, which StringOrNull writes as null.
    if (object.itemName) return object.itemName;
    if (object.fileName) return object.fileName;
    return object.layerName;
}

// Adds two keys to an object the caller has already opened; it opens none, so WriteParent can put
// "kind" in front of them.
void WriteObjectRef(JsonWriter& json, const SceneObject& object) {
    json.Key("id");
    json.Int(object.id);
    json.Key("name");
    json.StringOrNull(ObjectLabel(object));
}

const char* KindName(uint8_t kind) {
    switch (kind) {
        case ObjectItem: return "object";
        case CameraItem: return "camera";
        case LightItem: return "light";
        default: return nullptr;
    }
}

void WriteParent(JsonWriter& json, const ItemReference& parent, uint8_t kind) {
    json.Key("parent");
    const char* kindName = KindName(kind);
    // Both tests are needed: a parent may be known by number while no pointer is set, and that
    // case is written below as unresolved.
    if (!parent.IsSet() && parent.number == 0) {
        json.Null();
        return;
    }
    json.BeginObject();
    json.Key("kind");
    // An unknown kind is written as its number, so the "kind" member can hold a string or an
    // integer.
    if (kindName) {
        json.String(kindName);
    } else {
        json.Int(kind);
    }
    if (parent.object) {
        WriteObjectRef(json, *parent.object);
    } else if (parent.camera) {
        json.Key("id");
        json.Int(parent.camera->id);
        json.Key("name");
        json.StringOrNull(parent.camera->name);
    } else if (parent.light) {
        json.Key("id");
        json.Int(parent.light->id);
        json.Key("name");
        json.StringOrNull(parent.light->name);
    } else {
        // A load that stopped early leaves the item number unresolved.
        json.Key("id");
        // The stored number is one above the id, which leaves 0 free to mean no parent: 5 is
        // written as id 4. The cast comes first, so the subtraction is done in 64 bits.
        json.Int(static_cast<int64_t>(parent.number) - 1);
        json.Key("resolved");
        json.Bool(false);
    }
    json.EndObject();
}

void WriteFlags(JsonWriter& json, uint32_t flags) {
    static constexpr struct {
        uint32_t bit;
        const char* name;
    } kFlags[] = {
        {Hidden, "Hidden"},       {Placed, "Placed"},
        {Null, "Null"},           {FaceUVs, "FaceUVs"},
        {OpaqueDirty, "OpaqueDirty"}, {TransparentDirty, "TransparentDirty"},
        {Animated, "Animated"},   {Unlit, "Unlit"},
    };
    json.Key("flags");
    json.BeginArray(Layout::Inline);
    uint32_t known = 0;
    // Names come out in table order. `known` gathers the table's bits whether they are set or not,
    // for the loop below to leave out.
    for (const auto& flag : kFlags) {
        known |= flag.bit;
        if (flags & flag.bit) json.String(flag.name);
    }
    // Bits without a name are shown by value rather than lost.
    for (uint32_t bit = 1; bit != 0; bit <<= 1) {
        if ((flags & bit) && !(known & bit)) {
            char text[16];
            std::snprintf(text, sizeof text, "0x%x", bit);
            json.String(text);
        }
    }
    json.EndArray();
}

// Compares addresses and not names, so two surfaces with the same name stay apart. A surface
// outside the scene's list gives -1, and that value goes into the JSON.
int SurfaceIndex(const Scene& scene, const Surface* surface) {
    for (uint32_t i = 0; i < scene.surfaceCount(); ++i) {
        if (scene.surfaces[i] == surface) return static_cast<int>(i);
    }
    return -1;
}

void WriteObject(JsonWriter& json, const Scene& scene, uint32_t index) {
    // Dereferenced directly, so `index` must be below objectCount(); the loop in SceneJson keeps
    // to that.
    const SceneObject& object = *scene.objects[index];
    json.BeginObject();
    json.Key("index");
    json.Int(index);
    json.Key("id");
    json.Int(object.id);
    json.Key("layer");
    json.Int(object.layer);
    json.Key("layerName");
    json.StringOrNull(object.layerName);
    json.Key("fileName");
    json.StringOrNull(object.fileName);
    json.Key("itemName");
    json.StringOrNull(object.itemName);
    WriteFlags(json, object.flags);
    json.Key("vertexCount");
    json.Int(object.vertexCount());
    json.Key("faceCount");
    json.Int(object.faceCount());

    // Surfaces the faces use, as indices into "surfaces", in order of first use.
    json.Key("surfaces");
    json.BeginArray(Layout::Inline);
    // Faces with surfaces 2, 0, none, 2 give [2, 0] and set facesWithoutSurface. Distinctness is
    // judged by pointer, before the index is looked up, so the scan over the scene's surfaces runs
    // once per surface used.
    std::vector<const Surface*> used;
    bool withoutSurface = false;
    for (const Face& face : object.faces) {
        if (face.surface == nullptr) {
            withoutSurface = true;
            continue;
        }
        bool seen = false;
        for (const Surface* surface : used) seen = seen || surface == face.surface;
        if (seen) continue;
        used.push_back(face.surface);
        json.Int(SurfaceIndex(scene, face.surface));
    }
    json.EndArray();
    json.Key("facesWithoutSurface");
    json.Bool(withoutSurface);

    json.Key("pivot");
    WriteVec3(json, object.pivot);
    WriteParent(json, object.parent, object.parentKind);

    json.Key("morphTarget");
    // An id of -1 means that no morph target was asked for. Any other id is written even if no
    // object was linked to it, and "found" tells whether one was.
    if (object.morphTargetId == -1) {
        json.Null();
    } else {
        json.BeginObject();
        json.Key("id");
        json.Int(object.morphTargetId);
        json.Key("found");
        json.Bool(object.morphTarget != nullptr);
        json.Key("name");
        if (object.morphTarget) {
            json.StringOrNull(ObjectLabel(*object.morphTarget));
        } else {
            json.Null();
        }
        json.EndObject();
    }

    json.Key("pointCache");
    if (!object.mdd) {
        json.Null();
    } else {
        json.BeginObject();
        json.Key("fileName");
        const char* name = object.mdd->fileName;
        // The name sits in a fixed array, so strnlen stops at its end should no terminator come
        // first. The size has to be taken from the member, as `name` is just a pointer.
        json.String(std::string_view(name, strnlen(name, sizeof object.mdd->fileName)));
        json.Key("startFrame");
        json.Int(object.mdd->startFrame);
        json.EndObject();
    }

    json.Key("actionPhase");
    json.Int(object.actionPhase);
    json.Key("hasAction");
    // Only the presence of an action is shown, none of its content.
    json.Bool(object.action != nullptr);
    WriteChannels(json, object.channels);
    json.EndObject();
}

const char* ProjectionName(uint8_t projection) {
    // LightWave's projection codes; the engine computes coordinates for
    // planar only and takes the file's for every other code.
    switch (projection) {
        case 0: return "planar";
        case 1: return "cylindrical";
        case 2: return "spherical";
        case 3: return "cubic";
        case 4: return "frontProjection";
        case 5: return "uv";
        default: return nullptr;
    }
}

// Writes the raw number and the name side by side, so that an unknown code loses nothing:
// projection 5 gives 5 and "uv", while 9 gives 9 and null.
void WriteNamedCode(JsonWriter& json, const char* key, const char* nameKey, int value, const char* name) {
    json.Key(key);
    json.Int(value);
    json.Key(nameKey);
    if (name) {
        json.String(name);
    } else {
        json.Null();
    }
}

// Adds elements to an array the caller has opened. WriteLayer calls it three times on the same
// array, and the prefix tells the groups apart: slot 1 of the size envelopes becomes "size.y".
void WriteLayerEnvelopes(JsonWriter& json, const char* vector,
                         const std::array<std::unique_ptr<Envelope>, 3>& envelopes) {
    static constexpr const char* kAxes[] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        if (!envelopes[i]) continue;
        const std::string channel = std::string(vector) + "." + kAxes[i];
        WriteEnvelope(json, channel.c_str(), -1, *envelopes[i]);
    }
}

void WriteLayer(JsonWriter& json, const TextureLayer& layer) {
    static constexpr const char* kAxisNames[] = {"x", "y", "z"};
    json.BeginObject();
    json.Key("imageName");
    json.StringOrNull(layer.imageName);
    json.Key("ordinal");
    json.StringOrNull(layer.ordinal);
    WriteNamedCode(json, "projection", "projectionName", layer.projection, ProjectionName(layer.projection));
    // The range test comes before the lookup, so an axis code of 3 or more gets a null name
    // instead of reading past the table.
    WriteNamedCode(json, "axis", "axisName", layer.axis, layer.axis < 3 ? kAxisNames[layer.axis] : nullptr);
    // Other channel codes, 0 among them, keep their number and get a null name.
    const char* channelName = layer.channel == 1 ? "color" : layer.channel == 2 ? "transparency" : nullptr;
    WriteNamedCode(json, "channel", "channelName", layer.channel, channelName);
    json.Key("center");
    WriteVec3(json, layer.center);
    json.Key("size");
    WriteVec3(json, layer.size);
    json.Key("rotation");
    WriteVec3(json, layer.rotation);
    json.Key("envelopes");
    json.BeginArray();
    WriteLayerEnvelopes(json, "center", layer.centerEnvelope);
    WriteLayerEnvelopes(json, "size", layer.sizeEnvelope);
    WriteLayerEnvelopes(json, "rotation", layer.rotationEnvelope);
    json.EndArray();
    json.EndObject();
}

void WriteSurface(JsonWriter& json, const Scene& scene, uint32_t index) {
    const Surface& surface = *scene.surfaces[index];
    json.BeginObject();
    json.Key("index");
    json.Int(index);
    json.Key("name");
    json.StringOrNull(surface.name);
    json.Key("tag");
    json.Int(surface.tag);
    json.Key("color");
    json.Floats(surface.color, 3);
    // One table feeds both loops below, so a level's value and its envelope appear under the same
    // name. It holds pointers to the envelope members because a unique_ptr cannot be copied.
    const struct {
        const char* name;
        float value;
        const std::unique_ptr<Envelope>* envelope;
    } levels[] = {
        {"diffuse", surface.diffuse, &surface.diffuseEnvelope},
        {"luminosity", surface.luminosity, &surface.luminosityEnvelope},
        {"specular", surface.specular, &surface.specularEnvelope},
        {"reflection", surface.reflection, &surface.reflectionEnvelope},
        {"transparency", surface.transparency, &surface.transparencyEnvelope},
        {"translucency", surface.translucency, &surface.translucencyEnvelope},
    };
    for (const auto& level : levels) {
        json.Key(level.name);
        json.Float(level.value);
    }
    json.Key("smoothing");
    json.Float(surface.smoothing);
    json.Key("doubleSided");
    json.Bool((surface.surfaceFlags & DoubleSided) != 0);
    json.Key("envelopes");
    json.BeginArray();
    for (const auto& level : levels) {
        // The first star reaches the unique_ptr, which may be empty; the second reaches the
        // envelope, and is applied after that test.
        if (*level.envelope) WriteEnvelope(json, level.name, -1, **level.envelope);
    }
    json.EndArray();
    json.Key("layerCount");
    // Written as the surface stores it, while the array that follows is built from the slots that
    // are set, so a difference between the two shows up in the output.
    json.Int(surface.layerCount);
    json.Key("layers");
    json.BeginArray();
    for (const auto& layer : surface.layers) {
        if (layer) WriteLayer(json, *layer);
    }
    json.EndArray();
    json.EndObject();
}

void WriteCamera(JsonWriter& json, const Scene& scene, const Camera& camera) {
    json.BeginObject();
    json.Key("id");
    json.Int(camera.id);
    json.Key("name");
    json.StringOrNull(camera.name);
    json.Key("target");
    const SceneObject* target = nullptr;
    if (camera.target) {
        for (const SceneObject* object : scene.objects) {
            // The camera holds the address of its target's position and not the object, so the
            // owner is found by comparing that address with each object's own. If no object
            // matches, the target is written as null.
            if (&object->position == camera.target) target = object;
        }
    }
    if (target) {
        json.BeginObject();
        WriteObjectRef(json, *target);
        json.EndObject();
    } else {
        json.Null();
    }
    WriteParent(json, camera.parent, camera.parentKind);
    WriteChannels(json, camera.channels);
    json.EndObject();
}

void WriteLight(JsonWriter& json, const Light& light) {
    json.BeginObject();
    json.Key("id");
    json.Int(light.id);
    json.Key("name");
    json.StringOrNull(light.name);
    // The number is written beside the name, so a type that is neither of these two can still be
    // told from the output.
    const char* typeName = light.lightType == Positional ? "positional" : light.lightType == Directional ? "directional" : nullptr;
    WriteNamedCode(json, "type", "typeName", light.lightType, typeName);
    json.Key("color");
    json.Floats(light.color, 3);
    json.Key("intensity");
    json.Float(light.intensity);
    json.Key("range");
    json.Float(light.range);
    // Codes 2 and 3 share the name "quadratic"; the "falloff" number is what separates them.
    const char* falloffName = light.falloff == 0   ? "none"
                              : light.falloff == 1 ? "linear"
                              : (light.falloff == 2 || light.falloff == 3) ? "quadratic"
                                                                          : nullptr;
    WriteNamedCode(json, "falloff", "falloffName", light.falloff, falloffName);
    WriteParent(json, light.parent, light.parentKind);
    // Channels 3 to 8 are kept by the reader though only 0 to 2 move the light.
    json.Key("envelopes");
    json.BeginArray();
    for (size_t i = 0; i < light.channels.size(); ++i) {
        // The names come from the table the other items use, so the slots of a light must follow
        // the same channel order.
        if (light.channels[i]) WriteEnvelope(json, kMotionChannels[i], static_cast<int>(i), *light.channels[i]);
    }
    json.EndArray();
    json.EndObject();
}

bool SameNameIgnoringCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        // Folds A to Z and leaves all else alone, the terminator included.
        auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; };
        if (fold(*a) != fold(*b)) return false;
        // Reached only when both characters match, so a terminator in `a` means that `b` ends here
        // too. "Wall.iff" equals "WALL.IFF", while "wall" and "wall2" part at the terminator
        // against '2'.
        if (*a == '\0') return true;
    }
}

// The image names the reader registered with the texture cache, once each
// (letter case ignored, as the cache does), and whether the source has them.
void WriteImages(JsonWriter& json, const Scene& scene, FileSystem* fileSystem) {
    json.Key("images");
    json.BeginArray();
    // A scene attached to no system has no texture cache to ask, and its list stays empty.
    if (scene.system) {
        const GrowArray<char>& names = scene.system->textureCache.references;
        for (uint32_t i = 0; i < names.count(); ++i) {
            bool earlier = false;
            // Looks back through the names before this one, so the first spelling is the one
            // written: "Sky.png", "wall.png", "SKY.PNG" give "Sky.png" and "wall.png".
            for (uint32_t k = 0; k < i && !earlier; ++k) earlier = SameNameIgnoringCase(names[k], names[i]);
            if (earlier) continue;
            json.BeginObject();
            json.Key("name");
            json.String(names[i]);
            json.Key("found");
            // Opening the file is the test for its presence, which is why the file system is not
            // const. With a null pointer each image is written as not found.
            json.Bool(fileSystem != nullptr && fileSystem->Open(names[i]) != nullptr);
            json.EndObject();
        }
    }
    json.EndArray();
}

}  // namespace

// Takes the scene as the reader left it, also after a failed load. `fileSystem` may be null; it is
// used for the image list alone.
std::string SceneJson(const Inspection& inspection, const Scene& scene, FileSystem* fileSystem) {
    std::string out;
    // The writer appends to `out` through a pointer, so the string is declared first and outlives
    // it.
    JsonWriter json(&out);
    json.BeginObject();
    json.Key("file");
    json.String(inspection.file);
    json.Key("kind");
    json.String(inspection.kind == FileKind::Scene ? "scene" : "object");
    json.Key("source");
    json.BeginObject();
    json.Key("kind");
    json.String(inspection.sourceKind);
    json.Key("path");
    json.String(inspection.sourcePath);
    json.EndObject();
    json.Key("result");
    json.Bool(inspection.result);

    json.Key("settings");
    // An object file carries no scene settings, so null is written in place of whatever values the
    // Scene holds. The key itself is there for both kinds.
    if (inspection.kind == FileKind::Scene) {
        json.BeginObject();
        json.Key("firstFrame");
        json.Float(scene.firstFrame);
        json.Key("lastFrame");
        json.Float(scene.lastFrame);
        json.Key("framesPerSecond");
        json.Float(scene.framesPerSecond);
        json.Key("ambientColor");
        json.Floats(scene.ambientColor, 3);
        json.Key("ambientIntensity");
        json.Float(scene.ambientIntensity);
        json.EndObject();
    } else {
        json.Null();
    }

    json.Key("counts");
    json.BeginObject();
    json.Key("objects");
    json.Int(scene.objectCount());
    json.Key("surfaces");
    json.Int(scene.surfaceCount());
    json.Key("cameras");
    json.Int(scene.cameraCount());
    json.Key("lights");
    json.Int(scene.lightCount());
    json.Key("oscillators");
    json.Int(scene.oscillatorCount());
    json.EndObject();

    json.Key("objects");
    json.BeginArray();
    // The position in this array equals the "index" member of the object. The same holds for the
    // surfaces below, whose positions are what the objects' "surfaces" lists refer to.
    for (uint32_t i = 0; i < scene.objectCount(); ++i) WriteObject(json, scene, i);
    json.EndArray();
    json.Key("surfaces");
    json.BeginArray();
    for (uint32_t i = 0; i < scene.surfaceCount(); ++i) WriteSurface(json, scene, i);
    json.EndArray();
    json.Key("cameras");
    json.BeginArray();
    for (const Camera* camera : scene.cameras) WriteCamera(json, scene, *camera);
    json.EndArray();
    json.Key("lights");
    json.BeginArray();
    for (const Light* light : scene.lights) WriteLight(json, *light);
    json.EndArray();
    WriteImages(json, scene, fileSystem);
    // Closing the last level also adds the final newline, so the returned text can be printed as
    // it is.
    json.EndObject();
    return out;
}

}  // namespace lwinspect
