// The conversion: read LWO2 or LWOB into a small model of its own, make
// triangles and UV maps, write LWO2 through the object writer, and hand the
// result to the engine's reader before anyone sees it.

#include "lwprep/prepare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "loaders/lwo/lwo_loader.h"
#include "lwo_writer/lwo_writer.h"
#include "projection.h"
#include "scene/scene.h"
#include "triangulate.h"
#include "vfs/memory_file.h"

namespace lwprep {
namespace {

constexpr uint32_t Id(const char (&text)[5]) { return LwoId(text); }

uint32_t IdOf(std::string_view text) {
    uint32_t id = 0;
    for (size_t i = 0; i < 4; ++i) id = (id << 8) | static_cast<uint8_t>(i < text.size() ? text[i] : ' ');
    return id;
}

std::string IdText(uint32_t id) {
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((id >> (24 - 8 * i)) & 0xFF);
        text[i] = (c >= 32 && c < 127) ? c : '?';
    }
    return text;
}

// A failure that ends the conversion with one line for the user.
struct Unreadable {
    std::string reason;
};

// Big-endian reads inside [pos, end); any read past it is a damaged file.
class Cursor {
public:
    Cursor(const uint8_t* begin, const uint8_t* end, std::string what) : pos_(begin), end_(end), what_(std::move(what)) {}
    size_t Left() const { return static_cast<size_t>(end_ - pos_); }
    const uint8_t* Pos() const { return pos_; }
    void Need(size_t n) const {
        if (Left() < n) throw Unreadable{what_ + " ends too early"};
    }
    uint8_t U1() {
        Need(1);
        return *pos_++;
    }
    uint16_t U2() {
        Need(2);
        const uint16_t v = static_cast<uint16_t>((pos_[0] << 8) | pos_[1]);
        pos_ += 2;
        return v;
    }
    uint32_t U4() {
        Need(4);
        const uint32_t v = (static_cast<uint32_t>(pos_[0]) << 24) | (static_cast<uint32_t>(pos_[1]) << 16) |
                           (static_cast<uint32_t>(pos_[2]) << 8) | pos_[3];
        pos_ += 4;
        return v;
    }
    float F4() {
        const uint32_t bits = U4();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    uint32_t VX() {
        Need(2);
        if (pos_[0] == 0xFF) return U4() & 0x00FFFFFFu;
        return U2();
    }
    std::string S0() {
        const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(pos_, 0, Left()));
        if (!nul) throw Unreadable{what_ + " has a name without its ending zero"};
        std::string text(reinterpret_cast<const char*>(pos_), static_cast<size_t>(nul - pos_));
        pos_ = nul + 1;
        if ((text.size() + 1) & 1) {
            if (Left() > 0) ++pos_;  // pad byte
        }
        return text;
    }
    Point3 Vec12() {
        Point3 p;
        p.x = F4();
        p.y = F4();
        p.z = F4();
        return p;
    }
    void Skip(size_t n) {
        Need(n);
        pos_ += n;
    }

private:
    const uint8_t* pos_;
    const uint8_t* end_;
    std::string what_;  // names the part being read in the error
};

// A sub-chunk kept as bytes. The body is padded to an even length with the
// pad inside the size: the engine's reader adds no pad bytes of its own.
struct SubChunk {
    uint32_t id = 0;
    std::vector<uint8_t> body;
};

std::vector<uint8_t> EvenBody(const uint8_t* data, size_t size) {
    std::vector<uint8_t> body(data, data + size);
    if (body.size() & 1) body.push_back(0);
    return body;
}

// Sub-chunks (ID4, U2 size, body, a pad byte after an odd body) from the
// cursor to its end.
std::vector<SubChunk> ReadSubChunks(Cursor& in, const char* what) {
    std::vector<SubChunk> subs;
    while (in.Left() >= 6) {
        SubChunk sub;
        sub.id = in.U4();
        const uint16_t size = in.U2();
        if (in.Left() < size) throw Unreadable{std::string(what) + " sub-chunk " + IdText(sub.id) + " runs past its chunk"};
        sub.body = EvenBody(in.Pos(), size);
        in.Skip(size);
        if ((size & 1) && in.Left() > 0 && *in.Pos() == 0) in.Skip(1);
        subs.push_back(std::move(sub));
    }
    return subs;
}

lwo::Bytes SubChunkBytes(const std::vector<SubChunk>& subs) {
    lwo::Bytes bytes;
    for (const SubChunk& sub : subs) {
        if (sub.body.size() > 0xFFFF) continue;  // cannot be written back; only padding made it so
        bytes.Sub(IdText(sub.id), lwo::Bytes().Raw(sub.body.data(), sub.body.size()));
    }
    return bytes;
}

// A large chunk body in big-endian order, written straight into a block
// sized up front (the writer's byte-by-byte builder costs more than the
// whole conversion on big objects). Handed to the writer as raw bytes.
class Body {
public:
    explicit Body(size_t capacity) : data_(capacity) {}
    void U2(uint16_t v) {
        Room(2);
        data_[used_++] = static_cast<uint8_t>(v >> 8);
        data_[used_++] = static_cast<uint8_t>(v);
    }
    void U4(uint32_t v) {
        Room(4);
        for (int shift = 24; shift >= 0; shift -= 8) data_[used_++] = static_cast<uint8_t>(v >> shift);
    }
    void F4(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        U4(bits);
    }
    void VX(uint32_t index) {
        if (index < 0xFF00) U2(static_cast<uint16_t>(index));
        else U4(0xFF000000u | (index & 0x00FFFFFFu));
    }
    void Id(uint32_t id) { U4(id); }
    void S0(const std::string& text) {
        const size_t length = text.size() + 1 + ((text.size() + 1) & 1);
        Room(length);
        std::memcpy(&data_[used_], text.c_str(), text.size() + 1);
        if (length > text.size() + 1) data_[used_ + length - 1] = 0;
        used_ += length;
    }
    lwo::Bytes Bytes() {
        data_.resize(used_);
        return lwo::Bytes(std::move(data_));
    }

private:
    void Room(size_t n) {
        if (used_ + n > data_.size()) data_.resize((used_ + n) * 2);
    }
    std::vector<uint8_t> data_;
    size_t used_ = 0;
};

// ---- The model both readers fill ----

struct PolygonIn {
    uint32_t first = 0;  // into LayerIn::corners
    uint32_t count = 0;
    bool keep = false;   // a face or a subdivision cage of three or more corners
};

struct VMapIn {
    std::string name;
    std::vector<uint32_t> vertex;
    std::vector<UV2> value;
};

struct VMadIn {
    std::string name;
    std::vector<uint32_t> vertex;
    std::vector<uint32_t> polygon;
    std::vector<UV2> value;
};

struct PTagIn {
    uint32_t type = 0;
    std::vector<uint32_t> polygon;
    std::vector<uint16_t> tag;
};

struct LayerIn {
    uint16_t number = 0;
    uint16_t flags = 0;
    Point3 pivot;
    std::string name;
    std::optional<uint16_t> parent;
    bool hasPoints = false;
    std::vector<Point3> points;
    std::vector<uint32_t> corners;
    std::vector<PolygonIn> polygons;
    uint32_t polygonBase = 0;  // first polygon of the latest POLS; tags and VMADs count from it
    std::vector<VMapIn> uvMaps;
    std::vector<VMadIn> uvFaceMaps;
    std::vector<PTagIn> tags;
};

struct SurfaceIn {
    std::string name;
    std::string source;
    std::vector<SubChunk> subs;
};

struct ObjectIn {
    std::vector<std::string> tags;
    std::vector<LayerIn> layers;
    std::vector<std::vector<uint8_t>> clips;      // CLIP bodies
    std::vector<std::vector<uint8_t>> envelopes;  // ENVL bodies
    std::vector<SurfaceIn> surfaces;
};

class Converter {
public:
    explicit Converter(Report* report) : report_(report) {}

    void Note(std::string line) { report_->lines.push_back(std::move(line)); }

    LayerIn& CurrentLayer(ObjectIn& object) {
        // Geometry before any LAYR belongs to an unnamed layer 0, as in LightWave.
        if (object.layers.empty()) object.layers.emplace_back();
        return object.layers.back();
    }

    void ReadLwo2(const uint8_t* begin, const uint8_t* end, ObjectIn* object);
    void ReadLwob(const uint8_t* begin, const uint8_t* end, ObjectIn* object);
    // `sizeHint`: about how many bytes the result takes.
    std::vector<uint8_t> Write(ObjectIn& object, size_t sizeHint);

private:
    void ReadPols(Cursor& in, LayerIn& layer);
    void Count(std::map<std::string, uint32_t>& counts, const std::string& key) { ++counts[key]; }

    Report* report_;
    std::map<std::string, uint32_t> droppedChunks_;
    std::map<std::string, uint32_t> droppedPolygons_;
};

// Walks the top-level chunks of a FORM body, handing each to `handle`.
template <typename Handler>
void WalkChunks(const uint8_t* begin, const uint8_t* end, Handler&& handle) {
    const uint8_t* pos = begin;
    while (static_cast<size_t>(end - pos) >= 8) {
        Cursor header(pos, end, "the file");
        const uint32_t id = header.U4();
        const uint32_t size = header.U4();
        if (static_cast<size_t>(end - header.Pos()) < size)
            throw Unreadable{"chunk " + IdText(id) + " runs past the end of the file"};
        const uint8_t* body = header.Pos();
        handle(id, body, body + size);
        pos = body + size;
        // IFF pads odd chunks with a zero byte; a chunk ID never starts with one.
        if ((size & 1) && pos < end && *pos == 0) ++pos;
    }
}

void Converter::ReadPols(Cursor& in, LayerIn& layer) {
    const uint32_t type = in.U4();
    const bool faces = type == Id("FACE") || type == Id("PTCH") || type == Id("SUBD");
    layer.polygonBase = static_cast<uint32_t>(layer.polygons.size());
    while (in.Left() > 0) {
        const uint32_t count = in.U2() & 0x03FFu;  // the high 6 bits are flags
        PolygonIn polygon;
        polygon.first = static_cast<uint32_t>(layer.corners.size());
        polygon.count = count;
        for (uint32_t k = 0; k < count; ++k) {
            const uint32_t index = in.VX();
            if (index >= layer.points.size())
                throw Unreadable{"a polygon names point " + std::to_string(index) + " of a layer with " +
                                 std::to_string(layer.points.size()) + " points"};
            layer.corners.push_back(index);
        }
        polygon.keep = faces && count >= 3;
        if (!polygon.keep) Count(droppedPolygons_, faces ? "with fewer than 3 corners" : IdText(type));
        layer.polygons.push_back(polygon);
    }
}

void Converter::ReadLwo2(const uint8_t* begin, const uint8_t* end, ObjectIn* object) {
    WalkChunks(begin, end, [&](uint32_t id, const uint8_t* body, const uint8_t* bodyEnd) {
        Cursor in(body, bodyEnd, "chunk " + IdText(id));
        switch (id) {
            case Id("TAGS"):
                while (in.Left() > 0) object->tags.push_back(in.S0());
                break;
            case Id("LAYR"): {
                LayerIn layer;
                layer.number = in.U2();
                layer.flags = in.U2();
                layer.pivot = in.Vec12();
                layer.name = in.S0();
                if (in.Left() >= 2) layer.parent = in.U2();
                object->layers.push_back(std::move(layer));
                break;
            }
            case Id("PNTS"): {
                LayerIn& layer = CurrentLayer(*object);
                if (layer.hasPoints) throw Unreadable{"a layer has two point lists"};
                layer.hasPoints = true;
                const size_t count = in.Left() / 12;
                layer.points.resize(count);
                for (Point3& p : layer.points) p = in.Vec12();
                break;
            }
            case Id("POLS"): ReadPols(in, CurrentLayer(*object)); break;
            case Id("PTAG"): {
                LayerIn& layer = CurrentLayer(*object);
                PTagIn tags;
                tags.type = in.U4();
                while (in.Left() > 0) {
                    const uint32_t polygon = in.VX() + layer.polygonBase;
                    const uint16_t tag = in.U2();
                    if (polygon >= layer.polygons.size()) continue;
                    tags.polygon.push_back(polygon);
                    tags.tag.push_back(tag);
                }
                layer.tags.push_back(std::move(tags));
                break;
            }
            case Id("VMAP"):
            case Id("VMAD"): {
                LayerIn& layer = CurrentLayer(*object);
                const uint32_t type = in.U4();
                const uint16_t dimension = in.U2();
                const std::string name = in.S0();
                if (type != Id("TXUV") || dimension != 2) {
                    ++report_->mapsDropped;
                    Note("dropped " + IdText(id) + " " + IdText(type) + " \"" + name + "\" (" +
                         std::to_string(dimension) + " values a point; the engine takes UV maps only)");
                    break;
                }
                if (id == Id("VMAP")) {
                    VMapIn map;
                    map.name = name;
                    while (in.Left() > 0) {
                        const uint32_t vertex = in.VX();
                        UV2 uv;
                        uv.u = in.F4();
                        uv.v = in.F4();
                        if (vertex >= layer.points.size()) continue;
                        map.vertex.push_back(vertex);
                        map.value.push_back(uv);
                    }
                    layer.uvMaps.push_back(std::move(map));
                } else {
                    VMadIn map;
                    map.name = name;
                    while (in.Left() > 0) {
                        const uint32_t vertex = in.VX();
                        const uint32_t polygon = in.VX() + layer.polygonBase;
                        UV2 uv;
                        uv.u = in.F4();
                        uv.v = in.F4();
                        if (vertex >= layer.points.size() || polygon >= layer.polygons.size()) continue;
                        map.vertex.push_back(vertex);
                        map.polygon.push_back(polygon);
                        map.value.push_back(uv);
                    }
                    layer.uvFaceMaps.push_back(std::move(map));
                }
                break;
            }
            case Id("CLIP"): object->clips.push_back(EvenBody(body, static_cast<size_t>(bodyEnd - body))); break;
            case Id("ENVL"): object->envelopes.push_back(EvenBody(body, static_cast<size_t>(bodyEnd - body))); break;
            case Id("SURF"): {
                SurfaceIn surface;
                surface.name = in.S0();
                surface.source = in.S0();
                surface.subs = ReadSubChunks(in, "SURF");
                object->surfaces.push_back(std::move(surface));
                break;
            }
            case Id("BBOX"): break;  // the engine works out its own bounds
            default: Count(droppedChunks_, IdText(id)); break;
        }
    });
}

// ---- LWOB (LightWave 5) ----

lwo::Bytes Level(float value) { return lwo::Bytes().F4(value).VX(0); }

// One LWOB texture on its way to an LWO2 image block.
struct LwobTexture {
    bool color = true;  // CTEX, else TTEX
    Projection projection = Projection::Planar;
    bool image = false;
    std::string type;
    std::string imagePath;
    uint16_t flags = 0;
    Point3 size{1, 1, 1};
    Point3 center;
};

void Converter::ReadLwob(const uint8_t* begin, const uint8_t* end, ObjectIn* object) {
    LayerIn* layer = nullptr;
    auto ensureLayer = [&]() -> LayerIn& {
        if (!layer) {
            object->layers.emplace_back();
            layer = &object->layers.back();
        }
        return *layer;
    };
    std::vector<std::string> clipPaths;
    PTagIn surfaceTags;
    surfaceTags.type = Id("SURF");

    WalkChunks(begin, end, [&](uint32_t id, const uint8_t* body, const uint8_t* bodyEnd) {
        Cursor in(body, bodyEnd, "chunk " + IdText(id));
        switch (id) {
            case Id("PNTS"): {
                LayerIn& l = ensureLayer();
                if (l.hasPoints) throw Unreadable{"the object has two point lists"};
                l.hasPoints = true;
                l.points.resize(in.Left() / 12);
                for (Point3& p : l.points) p = in.Vec12();
                break;
            }
            case Id("SRFS"):
                while (in.Left() > 0) object->tags.push_back(in.S0());
                break;
            case Id("POLS"): {
                LayerIn& l = ensureLayer();
                // count, corners, surface (1-based; negative: detail polygons follow)
                auto readOne = [&](int detailDepth, auto& self) -> void {
                    const uint16_t count = in.U2();
                    PolygonIn polygon;
                    polygon.first = static_cast<uint32_t>(l.corners.size());
                    polygon.count = count;
                    for (uint32_t k = 0; k < count; ++k) {
                        const uint16_t index = in.U2();
                        if (index >= l.points.size())
                            throw Unreadable{"a polygon names point " + std::to_string(index) + " of " +
                                             std::to_string(l.points.size())};
                        l.corners.push_back(index);
                    }
                    const auto surface = static_cast<int16_t>(in.U2());
                    polygon.keep = count >= 3;
                    if (!polygon.keep) Count(droppedPolygons_, "with fewer than 3 corners");
                    const uint32_t index = static_cast<uint32_t>(l.polygons.size());
                    l.polygons.push_back(polygon);
                    const int tag = (surface < 0 ? -surface : surface) - 1;
                    if (tag >= 0) {
                        surfaceTags.polygon.push_back(index);
                        surfaceTags.tag.push_back(static_cast<uint16_t>(tag));
                    }
                    if (surface < 0) {
                        if (detailDepth > 0) throw Unreadable{"detail polygons of detail polygons"};
                        const uint16_t details = in.U2();
                        for (uint16_t d = 0; d < details; ++d) self(detailDepth + 1, self);
                    }
                };
                while (in.Left() > 0) readOne(0, readOne);
                break;
            }
            case Id("CRVS"): Count(droppedPolygons_, "curve"); break;
            case Id("SURF"): {
                SurfaceIn surface;
                surface.name = in.S0();
                float color[3] = {200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f};
                float levels[6] = {0, 0, 0, 0, 0, 0};  // LUMI DIFF SPEC REFL TRAN TRNL
                bool haveLevel[6] = {false, false, false, false, false, false};
                uint16_t flags = 0;
                float smoothingDegrees = 0.0f;
                std::vector<LwobTexture> textures;
                LwobTexture* current = nullptr;
                static const uint32_t kIntLevels[6] = {Id("LUMI"), Id("DIFF"), Id("SPEC"), Id("REFL"), Id("TRAN"), Id("TRNL")};
                static const uint32_t kFloatLevels[6] = {Id("VLUM"), Id("VDIF"), Id("VSPC"), Id("VRFL"), Id("VTRN"), 0};
                for (const SubChunk& sub : ReadSubChunks(in, "SURF")) {
                    Cursor s(sub.body.data(), sub.body.data() + sub.body.size(), "an LWOB surface");
                    bool handled = false;
                    for (int i = 0; i < 6; ++i) {
                        if (sub.id == kIntLevels[i]) {
                            levels[i] = static_cast<float>(static_cast<int16_t>(s.U2())) / 256.0f;
                            haveLevel[i] = true;
                            handled = true;
                        } else if (kFloatLevels[i] && sub.id == kFloatLevels[i]) {
                            levels[i] = s.F4();  // the exact value wins over the percentage
                            haveLevel[i] = true;
                            handled = true;
                        }
                    }
                    if (handled) continue;
                    switch (sub.id) {
                        case Id("COLR"):
                            for (float& c : color) c = static_cast<float>(s.U1()) / 255.0f;
                            break;
                        case Id("FLAG"): flags = s.U2(); break;
                        case Id("SMAN"): smoothingDegrees = s.F4(); break;
                        case Id("CTEX"):
                        case Id("TTEX"): {
                            textures.emplace_back();
                            current = &textures.back();
                            current->color = sub.id == Id("CTEX");
                            current->type = s.S0();
                            const std::string& t = current->type;
                            current->image = t.find("Image Map") != std::string::npos;
                            if (t.rfind("Cylindrical", 0) == 0) current->projection = Projection::Cylindrical;
                            else if (t.rfind("Spherical", 0) == 0) current->projection = Projection::Spherical;
                            else if (t.rfind("Cubic", 0) == 0) current->projection = Projection::Cubic;
                            else if (t.rfind("Front", 0) == 0) current->projection = Projection::Front;
                            break;
                        }
                        case Id("DTEX"):
                        case Id("STEX"):
                        case Id("RTEX"):
                        case Id("LTEX"):
                        case Id("BTEX"):
                            current = nullptr;  // textures of channels the engine does not draw
                            Note("surface \"" + surface.name + "\": " + IdText(sub.id) + " texture dropped");
                            break;
                        case Id("TIMG"):
                            if (current) current->imagePath = s.S0();
                            break;
                        case Id("TFLG"):
                            if (current) current->flags = s.U2();
                            break;
                        case Id("TSIZ"):
                            if (current) current->size = s.Vec12();
                            break;
                        case Id("TCTR"):
                            if (current) current->center = s.Vec12();
                            break;
                        default: break;
                    }
                }
                // LWO2 forms of what the engine uses.
                surface.subs.push_back({Id("COLR"), lwo::Bytes().Vec12(color[0], color[1], color[2]).VX(0).data()});
                static const char* kLevelIds[6] = {"LUMI", "DIFF", "SPEC", "REFL", "TRAN", "TRNL"};
                for (int i = 0; i < 6; ++i)
                    if (haveLevel[i]) surface.subs.push_back({IdOf(kLevelIds[i]), Level(levels[i]).data()});
                constexpr uint16_t kSmoothing = 0x0004, kDoubleSided = 0x0100;
                if (flags & kSmoothing) {
                    const float radians = (smoothingDegrees > 0.0f ? smoothingDegrees : 89.5f) * 3.14159265f / 180.0f;
                    surface.subs.push_back({Id("SMAN"), lwo::Bytes().F4(radians).data()});
                }
                surface.subs.push_back({Id("SIDE"), lwo::Bytes().U2((flags & kDoubleSided) ? 3 : 1).data()});
                int ordinal = 0;
                for (const LwobTexture& t : textures) {
                    if (!t.image || t.imagePath.empty() || t.imagePath == "(none)") {
                        Note("surface \"" + surface.name + "\": texture \"" + t.type + "\" dropped (not an image map)");
                        continue;
                    }
                    uint32_t clip = 0;
                    for (size_t i = 0; i < clipPaths.size(); ++i)
                        if (clipPaths[i] == t.imagePath) clip = static_cast<uint32_t>(i + 1);
                    if (!clip) {
                        clipPaths.push_back(t.imagePath);
                        clip = static_cast<uint32_t>(clipPaths.size());
                    }
                    // TFLG: bit 0 x, bit 1 y, bit 2 z.
                    const uint16_t axis = (t.flags & 1) ? 0 : (t.flags & 2) ? 1 : 2;
                    lwo::BlockHeader header(std::string(1, static_cast<char>(0x80 + ordinal++)));
                    header.Channel(t.color ? "COLR" : "TRAN").Enable(1);
                    lwo::BlockBody block;
                    block.ImageMap(header)
                        .Tmap(lwo::TmapBody()
                                  .Center(static_cast<float>(t.center.x), static_cast<float>(t.center.y),
                                          static_cast<float>(t.center.z))
                                  .Size(static_cast<float>(t.size.x), static_cast<float>(t.size.y),
                                        static_cast<float>(t.size.z))
                                  .Rotation(0, 0, 0))
                        .Projection(static_cast<uint16_t>(t.projection))
                        .Axis(axis)
                        .Image(clip);
                    surface.subs.push_back({Id("BLOK"), block.bytes().data()});
                }
                object->surfaces.push_back(std::move(surface));
                break;
            }
            default: Count(droppedChunks_, IdText(id)); break;
        }
    });
    if (layer && !surfaceTags.polygon.empty()) layer->tags.push_back(std::move(surfaceTags));
    for (const std::string& path : clipPaths)
        object->clips.push_back(lwo::Bytes()
                                    .U4(static_cast<uint32_t>(object->clips.size() + 1))
                                    .Append(lwo::ClipBody().Still(path).bytes())
                                    .data());
    Note("converted from LWOB: " + std::to_string(object->surfaces.size()) + " surfaces, " +
         std::to_string(clipPaths.size()) + " image clips");
}

// ---- Image blocks ----

struct BlockInfo {
    size_t subIndex = 0;  // of the BLOK in the surface
    bool imageMap = false;
    ProjectionSpec spec;
    std::string uvMap;  // VMAP of the block
    bool animated = false;
};

void ReadTmap(const std::vector<uint8_t>& body, ProjectionSpec* spec, bool* animated) {
    Cursor in(body.data(), body.data() + body.size(), "a TMAP");
    for (const SubChunk& sub : ReadSubChunks(in, "TMAP")) {
        Cursor s(sub.body.data(), sub.body.data() + sub.body.size(), "a TMAP sub-chunk");
        Point3* target = sub.id == Id("CNTR") ? &spec->center
                         : sub.id == Id("SIZE") ? &spec->size
                         : sub.id == Id("ROTA") ? &spec->rotation
                                                : nullptr;
        if (!target) continue;
        *target = s.Vec12();
        if (s.Left() >= 2 && s.VX() != 0) *animated = true;
    }
}

BlockInfo ReadBlock(const std::vector<uint8_t>& body) {
    BlockInfo info;
    Cursor in(body.data(), body.data() + body.size(), "a BLOK");
    const std::vector<SubChunk> subs = ReadSubChunks(in, "BLOK");
    if (subs.empty() || subs[0].id != Id("IMAP")) return info;
    info.imageMap = true;
    {
        Cursor h(subs[0].body.data(), subs[0].body.data() + subs[0].body.size(), "an IMAP header");
        h.S0();
        for (const SubChunk& sub : ReadSubChunks(h, "IMAP"))
            if (sub.id == Id("TMAP")) ReadTmap(sub.body, &info.spec, &info.animated);
    }
    info.spec.axis = 0;  // the format's default when AXIS is missing
    for (size_t i = 1; i < subs.size(); ++i) {
        const SubChunk& sub = subs[i];
        Cursor s(sub.body.data(), sub.body.data() + sub.body.size(), "a BLOK sub-chunk");
        switch (sub.id) {
            case Id("TMAP"): ReadTmap(sub.body, &info.spec, &info.animated); break;
            case Id("PROJ"): info.spec.kind = static_cast<Projection>(s.U2() & 0xFF); break;
            case Id("AXIS"): info.spec.axis = static_cast<uint16_t>(std::min<uint16_t>(s.U2() & 0xFF, 2)); break;
            case Id("WRPW"):
            case Id("WRPH"): {
                const double wrap = s.F4();
                const double safe = wrap > 0.0 && std::isfinite(wrap) ? wrap : 1.0;
                (sub.id == Id("WRPW") ? info.spec.wrapWidth : info.spec.wrapHeight) = safe;
                break;
            }
            case Id("VMAP"): info.uvMap = s.S0(); break;
            default: break;
        }
    }
    return info;
}

// The block with its projection turned into "UV from map `map`".
std::vector<uint8_t> BakedBlock(const std::vector<uint8_t>& body, const std::string& map) {
    Cursor in(body.data(), body.data() + body.size(), "a BLOK");
    std::vector<SubChunk> subs = ReadSubChunks(in, "BLOK");
    std::vector<SubChunk> out;
    for (SubChunk& sub : subs) {
        if (sub.id == Id("VMAP")) continue;
        if (sub.id == Id("PROJ")) {
            sub.body = lwo::Bytes().U2(static_cast<uint16_t>(Projection::UV)).data();
            out.push_back(std::move(sub));
            out.push_back({Id("VMAP"), lwo::Bytes().S0(map).data()});
            continue;
        }
        out.push_back(std::move(sub));
    }
    return SubChunkBytes(out).data();
}

struct Bake {
    ProjectionSpec spec;
    std::string map;
};

// ---- Output per layer ----

struct UvKey {
    uint32_t vertex;
    uint32_t face;
    bool operator==(const UvKey& o) const { return vertex == o.vertex && face == o.face; }
};
struct UvKeyHash {
    size_t operator()(const UvKey& k) const { return (static_cast<size_t>(k.vertex) << 32) ^ k.face; }
};

struct FaceMapOut {
    std::string name;
    std::vector<lwo::FaceUV> entries;
};

bool SameUv(UV2 a, UV2 b) { return a.u == b.u && a.v == b.v; }

std::vector<uint8_t> Converter::Write(ObjectIn& object, size_t sizeHint) {
    for (const auto& [kind, count] : droppedPolygons_) {
        report_->polygonsDropped += count;
        Note("dropped " + std::to_string(count) + " polygons: " + kind);
    }
    for (const auto& [id, count] : droppedChunks_)
        Note("left out " + std::to_string(count) + " " + id + " chunk" + (count > 1 ? "s" : ""));

    // Surfaces: which blocks get baked, and which map each surface's first
    // image layer (the one the engine draws) takes its coordinates from.
    std::map<std::string, std::vector<Bake>> bakes;        // by surface name
    std::map<std::string, std::string> sourceMap;          // surface -> map name
    std::map<std::string, size_t> sourceBake;              // surface -> index into bakes[surface]
    std::set<std::string> usedNames;
    for (const LayerIn& layer : object.layers)
        for (const VMapIn& map : layer.uvMaps) usedNames.insert(map.name);
    for (SurfaceIn& surface : object.surfaces) {
        bool first = true;
        for (SubChunk& sub : surface.subs) {
            if (sub.id != Id("BLOK")) continue;
            BlockInfo block = ReadBlock(sub.body);
            if (!block.imageMap) continue;
            const Projection kind = block.spec.kind;
            if (kind == Projection::Cylindrical || kind == Projection::Spherical || kind == Projection::Cubic) {
                static const char* kNames[] = {"", "cylindrical", "spherical", "cubic"};
                std::string name = surface.name + " " + kNames[static_cast<int>(kind)];
                for (int n = 2; usedNames.count(name); ++n)
                    name = surface.name + " " + kNames[static_cast<int>(kind)] + " " + std::to_string(n);
                usedNames.insert(name);
                sub.body = BakedBlock(sub.body, name);
                if (first) {
                    sourceMap[surface.name] = name;
                    sourceBake[surface.name] = bakes[surface.name].size();
                }
                bakes[surface.name].push_back({block.spec, name});
                ++report_->projectionsBaked;
                Note("surface \"" + surface.name + "\": " + kNames[static_cast<int>(kind)] + " projection baked into UV map \"" +
                     name + "\"" + (block.animated ? " (its envelopes are not followed)" : ""));
            } else if (first && kind == Projection::UV && !block.uvMap.empty()) {
                sourceMap[surface.name] = block.uvMap;
            }
            first = false;
        }
    }

    lwo::ObjectWriter writer;
    writer.Reserve(sizeHint);
    writer.Tags(object.tags);
    std::set<std::string> usedSurfaces;
    report_->layers = static_cast<uint32_t>(object.layers.size());

    for (LayerIn& layer : object.layers) {
        report_->points += static_cast<uint32_t>(layer.points.size());
        // Triangles, each remembering its polygon.
        std::vector<std::array<uint32_t, 3>> triangles;
        std::vector<uint32_t> origin;
        std::vector<uint32_t> firstTriangle(layer.polygons.size() + 1, 0);
        std::vector<std::array<uint32_t, 3>> pieces;
        uint32_t split = 0;
        for (uint32_t p = 0; p < layer.polygons.size(); ++p) {
            firstTriangle[p] = static_cast<uint32_t>(triangles.size());
            const PolygonIn& polygon = layer.polygons[p];
            if (!polygon.keep) continue;
            const uint32_t* corners = layer.corners.data() + polygon.first;
            if (polygon.count == 3) {
                triangles.push_back({corners[0], corners[1], corners[2]});
                origin.push_back(p);
                continue;
            }
            Triangulate(layer.points, corners, polygon.count, &pieces);
            for (const auto& t : pieces) {
                triangles.push_back({corners[t[0]], corners[t[1]], corners[t[2]]});
                origin.push_back(p);
            }
            ++split;
        }
        firstTriangle[layer.polygons.size()] = static_cast<uint32_t>(triangles.size());
        // Indices are written as VX: 24 bits at most.
        if (layer.points.size() > 0xFFFFFF || triangles.size() > 0xFFFFFF)
            throw Unreadable{"a layer has more points or triangles than LWO2 indices can name"};
        report_->polygonsTriangulated += split;
        report_->trianglesWritten += static_cast<uint32_t>(triangles.size());
        Note("layer " + std::to_string(layer.number) + " \"" + layer.name + "\": " + std::to_string(layer.points.size()) +
             " points, " + std::to_string(split) + " polygons triangulated, " + std::to_string(triangles.size()) +
             " triangles");

        // Surface of every triangle (the last SURF tag wins, as in the reader).
        std::vector<int32_t> surfaceTag(triangles.size(), -1);
        for (const PTagIn& tags : layer.tags) {
            if (tags.type != Id("SURF")) continue;
            for (size_t i = 0; i < tags.polygon.size(); ++i) {
                if (tags.tag[i] >= object.tags.size()) continue;
                const uint32_t p = tags.polygon[i];
                for (uint32_t t = firstTriangle[p]; t < firstTriangle[p + 1]; ++t) surfaceTag[t] = tags.tag[i];
            }
        }
        for (int32_t tag : surfaceTag)
            if (tag >= 0) usedSurfaces.insert(object.tags[static_cast<size_t>(tag)]);

        // UV maps: the file's, then the baked ones.
        struct MapOut {
            std::string name;
            std::vector<UV2> value;    // per point
            std::vector<uint8_t> has;  // per point
        };
        std::vector<MapOut> maps;
        std::map<std::string, size_t> mapIndex;
        auto mapFor = [&](const std::string& name) -> MapOut& {
            auto found = mapIndex.find(name);
            if (found != mapIndex.end()) return maps[found->second];
            mapIndex[name] = maps.size();
            maps.push_back({name, std::vector<UV2>(layer.points.size()), std::vector<uint8_t>(layer.points.size(), 0)});
            return maps.back();
        };
        for (const VMapIn& in : layer.uvMaps) {
            MapOut& map = mapFor(in.name);
            for (size_t i = 0; i < in.vertex.size(); ++i) {
                map.value[in.vertex[i]] = in.value[i];
                map.has[in.vertex[i]] = 1;
            }
        }
        // Per-polygon values of the file's maps, carried to every triangle of
        // the polygon that has the point as a corner.
        std::vector<FaceMapOut> faceMaps;
        std::map<std::string, size_t> faceMapIndex;
        auto faceMapFor = [&](const std::string& name) -> FaceMapOut& {
            auto found = faceMapIndex.find(name);
            if (found != faceMapIndex.end()) return faceMaps[found->second];
            faceMapIndex[name] = faceMaps.size();
            faceMaps.push_back({name, {}});
            return faceMaps.back();
        };
        std::map<std::string, std::unordered_map<UvKey, UV2, UvKeyHash>> polygonValues;
        for (const VMadIn& in : layer.uvFaceMaps) {
            FaceMapOut& out = faceMapFor(in.name);
            auto& values = polygonValues[in.name];
            for (size_t i = 0; i < in.vertex.size(); ++i) {
                const uint32_t p = in.polygon[i];
                values[{in.vertex[i], p}] = in.value[i];
                for (uint32_t t = firstTriangle[p]; t < firstTriangle[p + 1]; ++t) {
                    const auto& tri = triangles[t];
                    if (tri[0] == in.vertex[i] || tri[1] == in.vertex[i] || tri[2] == in.vertex[i])
                        out.entries.push_back({in.vertex[i], t, in.value[i].u, in.value[i].v});
                }
            }
        }

        // What each triangle's corners must show: its surface's first image
        // layer's map, baked here or named by the block.
        bool layerBakes = false;
        for (const auto& entry : bakes)
            for (int32_t tag : surfaceTag)
                if (tag >= 0 && object.tags[static_cast<size_t>(tag)] == entry.first) {
                    layerBakes = true;
                    break;
                }
        const size_t wantedSize = (maps.size() <= 1 && faceMaps.empty() && !layerBakes) ? 0 : triangles.size();
        std::vector<std::array<UV2, 3>> wanted(wantedSize);
        std::vector<int32_t> wantedMap(wantedSize, -1);  // index into faceMaps
        std::vector<uint8_t> wantedMask(wantedSize, 0);  // corners with a value
        for (const auto& [surfaceName, list] : bakes) {
            for (size_t b = 0; b < list.size(); ++b) {
                const Bake& bake = list[b];
                std::vector<uint8_t> onSurface(object.tags.size(), 0);
                for (size_t i = 0; i < object.tags.size(); ++i) onSurface[i] = object.tags[i] == surfaceName;
                auto uses = [&](size_t t) { return surfaceTag[t] >= 0 && onSurface[static_cast<size_t>(surfaceTag[t])]; };
                bool any = false;
                for (size_t t = 0; t < triangles.size() && !any; ++t) any = uses(t);
                if (!any) continue;
                MapOut& map = mapFor(bake.map);
                FaceMapOut& faceMap = faceMapFor(bake.map);
                const bool drawn = sourceMap.count(surfaceName) && sourceBake.count(surfaceName) &&
                                   sourceBake.at(surfaceName) == b;
                const bool cubic = bake.spec.kind == Projection::Cubic;
                for (size_t t = 0; t < triangles.size(); ++t) {
                    if (!uses(t)) continue;
                    const auto& tri = triangles[t];
                    const auto uv = ProjectTriangle(bake.spec, layer.points[tri[0]], layer.points[tri[1]],
                                                    layer.points[tri[2]]);
                    for (int k = 0; k < 3; ++k) {
                        const uint32_t v = tri[k];
                        if (!map.has[v]) {
                            map.value[v] = cubic ? uv[k] : ProjectPoint(bake.spec, layer.points[v]);
                            map.has[v] = 1;
                        }
                        if (!SameUv(map.value[v], uv[k]))
                            faceMap.entries.push_back({v, static_cast<uint32_t>(t), uv[k].u, uv[k].v});
                    }
                    if (drawn) {
                        wanted[t] = uv;
                        wantedMask[t] = 7;
                        wantedMap[t] = static_cast<int32_t>(faceMapIndex[bake.map]);
                    }
                }
            }
        }
        // With one UV map and no per-polygon values the reader already
        // shows every triangle its map; the rest is for layers with more.
        const bool oneMap = maps.size() <= 1 && faceMaps.empty();
        std::vector<const std::pair<const std::string, std::string>*> tagSource(object.tags.size(), nullptr);
        for (size_t i = 0; i < object.tags.size(); ++i) {
            auto found = sourceMap.find(object.tags[i]);
            if (found != sourceMap.end()) tagSource[i] = &*found;
        }
        // Blocks that name a map of the file.
        for (size_t t = 0; t < triangles.size() && !oneMap; ++t) {
            if (wantedMask[t] || surfaceTag[t] < 0) continue;
            const auto* source = tagSource[static_cast<size_t>(surfaceTag[t])];
            if (!source) continue;
            auto mapAt = mapIndex.find(source->second);
            const auto polygonAt = polygonValues.find(source->second);
            if (mapAt == mapIndex.end() && polygonAt == polygonValues.end()) continue;
            for (int k = 0; k < 3; ++k) {
                const uint32_t v = triangles[t][k];
                if (polygonAt != polygonValues.end()) {
                    auto value = polygonAt->second.find({v, origin[t]});
                    if (value != polygonAt->second.end()) {
                        wanted[t][k] = value->second;
                        wantedMask[t] |= static_cast<uint8_t>(1 << k);
                        continue;
                    }
                }
                if (mapAt != mapIndex.end() && maps[mapAt->second].has[v]) {
                    wanted[t][k] = maps[mapAt->second].value[v];
                    wantedMask[t] |= static_cast<uint8_t>(1 << k);
                }
            }
            if (wantedMask[t]) {
                faceMapFor(source->second);
                wantedMap[t] = static_cast<int32_t>(faceMapIndex[source->second]);
            }
        }

        // Maps that textures draw from go last, so the values the reader
        // keeps are theirs and other maps need not give way.
        if (!oneMap) {
            std::vector<uint8_t> isSource(faceMaps.size(), 0);
            for (int32_t m : wantedMap)
                if (m >= 0) isSource[static_cast<size_t>(m)] = 1;
            std::vector<size_t> order;
            for (int pass = 0; pass < 2; ++pass)
                for (size_t i = 0; i < faceMaps.size(); ++i)
                    if (isSource[i] == pass) order.push_back(i);
            std::vector<int32_t> newIndex(faceMaps.size());
            std::vector<FaceMapOut> sorted;
            std::set<std::string> sourceNames;
            for (size_t i = 0; i < order.size(); ++i) {
                newIndex[order[i]] = static_cast<int32_t>(i);
                if (isSource[order[i]]) sourceNames.insert(faceMaps[order[i]].name);
                sorted.push_back(std::move(faceMaps[order[i]]));
            }
            faceMaps = std::move(sorted);
            for (int32_t& m : wantedMap)
                if (m >= 0) m = newIndex[static_cast<size_t>(m)];
            std::stable_partition(maps.begin(), maps.end(),
                                  [&](const MapOut& map) { return !sourceNames.count(map.name); });
        }

        // The engine's reader gives every point the value of the last map
        // written, then applies the per-polygon chunks in order. Follow it and
        // make each triangle end with the values of its own map.
        std::vector<std::array<UV2, 3>> seen(oneMap ? 0 : triangles.size());
        for (size_t t = 0; t < seen.size(); ++t) {
            for (int k = 0; k < 3; ++k) {
                const uint32_t v = triangles[t][k];
                UV2 value;
                for (const MapOut& map : maps)
                    if (map.has[v]) value = map.value[v];
                seen[t][k] = value;
            }
        }
        uint32_t leftOut = 0;
        for (size_t c = 0; c < faceMaps.size(); ++c) {
            FaceMapOut& chunk = faceMaps[c];
            std::vector<lwo::FaceUV> kept;
            kept.reserve(chunk.entries.size());
            for (const lwo::FaceUV& e : chunk.entries) {
                const int32_t own = wantedMap[e.face];
                int corner = -1;
                for (int k = 0; k < 3; ++k)
                    if (triangles[e.face][k] == e.vertex) {
                        corner = k;
                        break;
                    }
                if (corner < 0) continue;
                const UV2 value{e.u, e.v};
                // Another map's value after the triangle's own map was applied
                // would replace what the texture needs.
                if (own >= 0 && own < static_cast<int32_t>(c) && (wantedMask[e.face] >> corner & 1) &&
                    !SameUv(value, wanted[e.face][corner])) {
                    ++leftOut;
                    continue;
                }
                seen[e.face][corner] = value;
                kept.push_back(e);
            }
            chunk.entries = std::move(kept);
            for (size_t t = 0; t < triangles.size(); ++t) {
                if (wantedMap[t] != static_cast<int32_t>(c)) continue;
                for (int k = 0; k < 3; ++k) {
                    if (!(wantedMask[t] >> k & 1) || SameUv(seen[t][k], wanted[t][k])) continue;
                    chunk.entries.push_back({triangles[t][k], static_cast<uint32_t>(t), wanted[t][k].u, wanted[t][k].v});
                    seen[t][k] = wanted[t][k];
                }
            }
        }
        if (leftOut)
            Note("layer " + std::to_string(layer.number) + ": " + std::to_string(leftOut) +
                 " per-polygon UVs of other maps left out where they would replace a texture's own map");

        // Write the layer: maps before the triangles (the reader copies
        // point UVs into the faces as it reads them), per-polygon maps after.
        writer.Layer(layer.number, layer.name, layer.flags,
                     {static_cast<float>(layer.pivot.x), static_cast<float>(layer.pivot.y),
                      static_cast<float>(layer.pivot.z)},
                     layer.parent);
        Body points(layer.points.size() * 12);
        for (const Point3& p : layer.points) {
            points.F4(static_cast<float>(p.x));
            points.F4(static_cast<float>(p.y));
            points.F4(static_cast<float>(p.z));
        }
        writer.Chunk("PNTS", points.Bytes());
        for (const MapOut& map : maps) {
            // The body built here rather than through UvMap: large maps
            // would cost an allocation a point there.
            Body body(map.has.size() * 12 + map.name.size() + 8);
            body.Id(Id("TXUV"));
            body.U2(2);
            body.S0(map.name);
            for (uint32_t v = 0; v < map.has.size(); ++v) {
                if (!map.has[v]) continue;
                body.VX(v);
                body.F4(map.value[v].u);
                body.F4(map.value[v].v);
            }
            writer.Chunk("VMAP", body.Bytes());
        }
        Body polygons(4 + triangles.size() * 14);
        polygons.Id(Id("FACE"));
        for (const auto& t : triangles) {
            polygons.U2(3);
            for (uint32_t index : t) polygons.VX(index);
        }
        writer.Chunk("POLS", polygons.Bytes());
        for (const PTagIn& tags : layer.tags) {
            Body body(4 + triangles.size() * 6);
            body.Id(tags.type);
            bool any = false;
            for (size_t i = 0; i < tags.polygon.size(); ++i) {
                if (tags.type == Id("SURF") && tags.tag[i] >= object.tags.size()) continue;
                const uint32_t p = tags.polygon[i];
                for (uint32_t t = firstTriangle[p]; t < firstTriangle[p + 1]; ++t) {
                    body.VX(t);
                    body.U2(tags.tag[i]);
                    any = true;
                }
            }
            if (any) writer.Chunk("PTAG", body.Bytes());
        }
        for (const FaceMapOut& map : faceMaps) {
            if (map.entries.empty()) continue;
            Body body(map.entries.size() * 16 + map.name.size() + 8);
            body.Id(Id("TXUV"));
            body.U2(2);
            body.S0(map.name);
            for (const lwo::FaceUV& e : map.entries) {
                body.VX(e.vertex);
                body.VX(e.face);
                body.F4(e.u);
                body.F4(e.v);
            }
            writer.Chunk("VMAD", body.Bytes());
        }
    }

    for (const auto& clip : object.clips) writer.Chunk("CLIP", lwo::Bytes().Raw(clip.data(), clip.size()));
    for (const auto& envelope : object.envelopes) writer.Chunk("ENVL", lwo::Bytes().Raw(envelope.data(), envelope.size()));
    for (const SurfaceIn& surface : object.surfaces) {
        // The reader refuses a surface that no polygon uses.
        if (!usedSurfaces.count(surface.name)) {
            Note("surface \"" + surface.name + "\" left out: no polygon uses it");
            continue;
        }
        writer.Chunk("SURF", lwo::Bytes().S0(surface.name).S0(surface.source).Append(SubChunkBytes(surface.subs)));
    }
    std::vector<uint8_t> bytes;
    writer.BuildInto(&bytes);
    return bytes;
}

// The engine's reader, on the bytes about to be written.
bool ReaderAccepts(const std::vector<uint8_t>& bytes) {
    MemoryFile file;
    file.name = "lwprep.lwo";
    file.bytes.Allocate(bytes.size());
    if (!bytes.empty()) std::memcpy(file.bytes.data(), bytes.data(), bytes.size());
    file.size = static_cast<uint32_t>(bytes.size());
    file.present = true;
    Scene scene;
    LwoLoader loader;
    const bool ok = loader.Load(&file, &scene);
    scene.Destroy();
    return ok;
}

}  // namespace

bool Prepare(const uint8_t* data, size_t size, std::vector<uint8_t>* out, Report* report, std::string* error) {
    Report scratch;
    if (!report) report = &scratch;
    *report = Report();
    try {
        Cursor header(data, data + size, "the file");
        if (size < 12) throw Unreadable{"not a LightWave object (shorter than an IFF header)"};
        if (header.U4() != Id("FORM")) throw Unreadable{"not a LightWave object (no IFF FORM)"};
        const uint32_t formSize = header.U4();
        const uint32_t type = header.U4();
        // A FORM size a little off is common; the chunks themselves must fit.
        const size_t formEnd = std::min<size_t>(size, 8ull + formSize);
        if (formEnd < 12) throw Unreadable{"the FORM is empty"};
        ObjectIn object;
        Converter converter(report);
        if (type == Id("LWO2"))
            converter.ReadLwo2(data + 12, data + formEnd, &object);
        else if (type == Id("LWOB"))
            converter.ReadLwob(data + 12, data + formEnd, &object);
        else
            throw Unreadable{"FORM type " + IdText(type) + " is neither LWO2 nor LWOB"};
        if (object.layers.empty()) throw Unreadable{"the object has no layer"};
        if (object.tags.size() > 0xFFFF) throw Unreadable{"too many tags"};
        std::vector<uint8_t> bytes = converter.Write(object, size + size / 2 + 4096);
        if (bytes.size() > 0xFFFFFFFFull) throw Unreadable{"the result would be larger than 4 GiB"};
        if (!ReaderAccepts(bytes)) throw Unreadable{"the engine's object reader refuses the converted object"};
        *out = std::move(bytes);
        return true;
    } catch (const Unreadable& failure) {
        if (error) *error = failure.reason;
        return false;
    } catch (const std::exception& failure) {
        if (error) *error = failure.what();
        return false;
    }
}

}  // namespace lwprep
