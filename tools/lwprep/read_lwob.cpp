// LightWave 5 objects (LWOB) put in LWO2 terms: one layer, polygons with
// 1-based surfaces and detail polygons, and surfaces whose settings and image
// textures become LWO2 sub-chunks and image blocks with clips of their own.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "chunk_reading.h"
#include "converter.h"
#include "lwo_writer/lwo_writer.h"
#include "object_model.h"
#include "projection.h"

namespace lwprep {
namespace {

// Turns the chunks of an LWOB object into the ObjectIn model that the writer takes. ReadLwob walks
// the chunks and gathers points and polygons in a single layer, made on first need. Each surface
// is read into an LwobSurface first and then rewritten as LWO2 sub-chunks, so the order of its
// settings in the file does not shape the output order. Two lists live through the whole walk, the
// clip paths and the surface tags, and are stored in the object only at its end. Points have to
// come before the polygons that name them, because indices are checked while reading.
lwo::Bytes Level(float value) { return lwo::Bytes().F4(value).VX(0); }

// One LWOB texture on its way to an LWO2 image block.
struct LwobTexture {
    bool color = true;  // CTEX, else TTEX
    Projection projection = Projection::Planar;
    bool image = false;
    std::string type;
    std::string imagePath;
    // Only the three low bits are looked at, to choose the projection axis.
    uint16_t flags = 0;
    Point3 size{1, 1, 1};
    Point3 center;
};

// What an LWOB surface says, before it is written the LWO2 way.
struct LwobSurface {
    // This grey stays in force when the surface has no COLR, since a colour is written for every
    // surface.
    float color[3] = {200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f};
    float levels[6] = {0, 0, 0, 0, 0, 0};  // LUMI DIFF SPEC REFL TRAN TRNL
    // Tells a level that was given as zero from one that was absent; absent levels are not written
    // at all.
    bool haveLevel[6] = {false, false, false, false, false, false};
    uint16_t flags = 0;
    // In degrees; zero or less makes AddLwo2Settings fall back to 89.5.
    float smoothingDegrees = 0.0f;
    std::vector<LwobTexture> textures;
};

// The sub-chunks of an LWOB SURF. Textures of channels the engine does not
// draw are noted and their settings skipped.
LwobSurface ReadLwobSettings(Converter& converter, Cursor& in, const std::string& name) {
    LwobSurface surface;
    // Points into surface.textures, which may move its elements when it grows, so it is set again
    // right after each emplace_back. Null means that texture settings are to be skipped.
    LwobTexture* current = nullptr;
    static const uint32_t kIntLevels[6] = {Id("LUMI"), Id("DIFF"), Id("SPEC"), Id("REFL"), Id("TRAN"), Id("TRNL")};
    // TRNL has no float form here; its 0 is a filler that the test below must skip, so that it
    // never matches an id.
    static const uint32_t kFloatLevels[6] = {Id("VLUM"), Id("VDIF"), Id("VSPC"), Id("VRFL"), Id("VTRN"), 0};
    for (const SubChunk& sub : ReadSubChunks(in, "SURF")) {
        Cursor s(sub.body.data(), sub.body.data() + sub.body.size(), "an LWOB surface");
        bool handled = false;
        for (int i = 0; i < 6; ++i) {
            if (sub.id == kIntLevels[i]) {
                // Signed fixed point with 256 as 1.0: a stored 128 gives 0.5, and 0xFFFF gives
                // -1/256 rather than nearly 256.
                surface.levels[i] = static_cast<float>(static_cast<int16_t>(s.U2())) / 256.0f;
                surface.haveLevel[i] = true;
                handled = true;
            } else if (kFloatLevels[i] && sub.id == kFloatLevels[i]) {
                surface.levels[i] = s.F4();  // the exact value wins over the percentage
                surface.haveLevel[i] = true;
                handled = true;
            }
        }
        if (handled) continue;
        switch (sub.id) {
            case Id("COLR"):
                // One byte per component: 51 becomes 0.2.
                for (float& c : surface.color) c = static_cast<float>(s.U1()) / 255.0f;
                break;
            case Id("FLAG"): surface.flags = s.U2(); break;
            case Id("SMAN"): surface.smoothingDegrees = s.F4(); break;
            case Id("CTEX"):
            case Id("TTEX"): {
                // Opens a new texture; the TIMG, TFLG, TSIZ and TCTR that follow belong to it
                // until another texture sub-chunk comes.
                surface.textures.emplace_back();
                current = &surface.textures.back();
                current->color = sub.id == Id("CTEX");
                current->type = s.S0();
                const std::string& t = current->type;
                // The type text carries two facts: "Cylindrical Image Map" is an image and, by its
                // beginning, cylindrical. A text with none of the beginnings tested below stays
                // planar.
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
                // Without this reset, the settings of the dropped texture would overwrite those of
                // the last colour or transparency texture.
                current = nullptr;  // textures of channels the engine does not draw
                converter.Note("surface \"" + name + "\": " + IdText(sub.id) + " texture dropped");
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
    return surface;
}

// LWO2 forms of the settings the engine uses: colour, levels, smoothing and
// sidedness.
void AddLwo2Settings(const LwobSurface& in, SurfaceIn* surface) {
    surface->subs.push_back({Id("COLR"), lwo::Bytes().Vec12(in.color[0], in.color[1], in.color[2]).VX(0).data()});
    // Same order as the id tables in ReadLwobSettings, because levels and haveLevel are matched by
    // position alone.
    static const char* kLevelIds[6] = {"LUMI", "DIFF", "SPEC", "REFL", "TRAN", "TRNL"};
    for (int i = 0; i < 6; ++i)
        if (in.haveLevel[i]) surface->subs.push_back({IdOf(kLevelIds[i]), Level(in.levels[i]).data()});
    constexpr uint16_t kSmoothing = 0x0004, kDoubleSided = 0x0100;
    // The flag decides, not the angle: a surface with an angle but no flag gets no SMAN.
    if (in.flags & kSmoothing) {
        // LWO2 wants radians: 30 degrees becomes about 0.5236, and the fallback of 89.5 about
        // 1.562.
        const float radians = (in.smoothingDegrees > 0.0f ? in.smoothingDegrees : 89.5f) * 3.14159265f / 180.0f;
        surface->subs.push_back({Id("SMAN"), lwo::Bytes().F4(radians).data()});
    }
    surface->subs.push_back({Id("SIDE"), lwo::Bytes().U2((in.flags & kDoubleSided) ? 3 : 1).data()});
}

// Image textures as LWO2 image blocks; each image path gets one clip, shared
// by every texture of the object that names it (`clipPaths`, 1-based).
void AddImageBlocks(Converter& converter, const LwobSurface& in, std::vector<std::string>& clipPaths,
                    SurfaceIn* surface) {
    // Counts written blocks only, so a dropped texture leaves no gap in the ordinals.
    int ordinal = 0;
    for (const LwobTexture& t : in.textures) {
        if (!t.image || t.imagePath.empty() || t.imagePath == "(none)") {
            converter.Note("surface \"" + surface->name + "\": texture \"" + t.type + "\" dropped (not an image map)");
            continue;
        }
        // Zero can stand for "not found" because clip numbers start at 1.
        uint32_t clip = 0;
        for (size_t i = 0; i < clipPaths.size(); ++i)
            if (clipPaths[i] == t.imagePath) clip = static_cast<uint32_t>(i + 1);
        if (!clip) {
            clipPaths.push_back(t.imagePath);
            clip = static_cast<uint32_t>(clipPaths.size());
        }
        // TFLG: bit 0 x, bit 1 y, bit 2 z.
        const uint16_t axis = (t.flags & 1) ? 0 : (t.flags & 2) ? 1 : 2;
        // Ordinals are one-character strings counting up from 0x80, so blocks keep the order of
        // the textures in the file.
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
        surface->subs.push_back({Id("BLOK"), block.bytes().data()});
    }
}

SurfaceIn ReadLwobSurface(Converter& converter, Cursor& in, std::vector<std::string>& clipPaths) {
    SurfaceIn surface;
    // The name stands in front of the sub-chunks in the same cursor, so it must be read first.
    surface.name = in.S0();
    const LwobSurface settings = ReadLwobSettings(converter, in, surface.name);
    AddLwo2Settings(settings, &surface);
    AddImageBlocks(converter, settings, clipPaths, &surface);
    return surface;
}

}  // namespace

// count, corners, surface (1-based; negative: detail polygons follow)
void Converter::ReadLwobPols(Cursor& in, LayerIn& l, PTagIn& surfaceTags) {
    // The lambda receives itself as a parameter because a lambda has no name of its own to recurse
    // with.
    auto readOne = [&](int detailDepth, auto& self) -> void {
        const uint16_t count = in.U2();
        PolygonIn polygon;
        // Taken before the corners are added, so it is the offset of this polygon's first corner
        // in the shared list.
        polygon.first = static_cast<uint32_t>(l.corners.size());
        polygon.count = count;
        for (uint32_t k = 0; k < count; ++k) {
            const uint16_t index = in.U2();
            // Checked against the points read so far; a polygon with corners that comes before
            // PNTS ends up here as well.
            if (index >= l.points.size())
                throw Unreadable{"a polygon names point " + std::to_string(index) + " of " +
                                 std::to_string(l.points.size())};
            l.corners.push_back(index);
        }
        // Read as signed: -3 means surface 3, with detail polygons following, and 3 means the same
        // surface without them.
        const auto surface = static_cast<int16_t>(in.U2());
        // A polygon with too few corners still takes its place in the list, which keeps the
        // polygon indices in the tags right; the writer makes no triangles for it.
        polygon.keep = count >= 3;
        if (!polygon.keep) Count(droppedPolygons_, "with fewer than 3 corners");
        const uint32_t index = static_cast<uint32_t>(l.polygons.size());
        l.polygons.push_back(polygon);
        // From 1-based to the 0-based position in the tag list: 3 and -3 both give 2. Surface 0
        // gives -1 and so no tag.
        const int tag = (surface < 0 ? -surface : surface) - 1;
        if (tag >= 0) {
            surfaceTags.polygon.push_back(index);
            surfaceTags.tag.push_back(static_cast<uint16_t>(tag));
        }
        if (surface < 0) {
            if (detailDepth > 0) throw Unreadable{"detail polygons of detail polygons"};
            // Details are whole polygon records with surfaces of their own. They are appended
            // after their parent as ordinary polygons, one level deep at most.
            const uint16_t details = in.U2();
            for (uint16_t d = 0; d < details; ++d) self(detailDepth + 1, self);
        }
    };
    while (in.Left() > 0) readOne(0, readOne);
}

void Converter::ReadLwob(const uint8_t* begin, const uint8_t* end, ObjectIn* object) {
    // Stays valid because the object's layers grow only in ensureLayer, and there only once.
    LayerIn* layer = nullptr;
    auto ensureLayer = [&]() -> LayerIn& {
        if (!layer) {
            object->layers.emplace_back();
            layer = &object->layers.back();
        }
        return *layer;
    };
    std::vector<std::string> clipPaths;
    // Shared by all POLS chunks; their polygons are numbered on through the one layer, so a single
    // tag list can serve them.
    PTagIn surfaceTags;
    surfaceTags.type = Id("SURF");

    WalkChunks(begin, end, [&](uint32_t id, const uint8_t* body, const uint8_t* bodyEnd) {
        Cursor in(body, bodyEnd, "chunk " + IdText(id));
        switch (id) {
            case Id("PNTS"): {
                LayerIn& l = ensureLayer();
                if (l.hasPoints) throw Unreadable{"the object has two point lists"};
                l.hasPoints = true;
                // Three 4-byte floats a point; a remainder is ignored, so 30 bytes give 2 points.
                l.points.resize(in.Left() / 12);
                for (Point3& p : l.points) p = in.Vec12();
                break;
            }
            // The order of these names matters: a polygon's surface number less one is a position
            // in this list.
            case Id("SRFS"):
                while (in.Left() > 0) object->tags.push_back(in.S0());
                break;
            case Id("POLS"): ReadLwobPols(in, ensureLayer(), surfaceTags); break;
            case Id("CRVS"): Count(droppedPolygons_, "curve"); break;
            // The same clipPaths goes to every surface, which is how two surfaces naming one image
            // come to share a clip.
            case Id("SURF"): object->surfaces.push_back(ReadLwobSurface(*this, in, clipPaths)); break;
            default: Count(droppedChunks_, IdText(id)); break;
        }
    });
    // Done after the walk, when no further POLS can add to the list that is moved away here.
    if (layer && !surfaceTags.polygon.empty()) layer->tags.push_back(std::move(surfaceTags));
    // Clips are numbered from the object's clip count, which equals the positions used in the
    // image blocks as long as the object starts without clips.
    for (const std::string& path : clipPaths)
        object->clips.push_back(lwo::Bytes()
                                    .U4(static_cast<uint32_t>(object->clips.size() + 1))
                                    .Append(lwo::ClipBody().Still(path).bytes())
                                    .data());
    Note("converted from LWOB: " + std::to_string(object->surfaces.size()) + " surfaces, " +
         std::to_string(clipPaths.size()) + " image clips");
}

}  // namespace lwprep
