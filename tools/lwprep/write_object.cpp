// Writing the converted object: triangles, the layer's UV maps and tags, and
// the clips, envelopes and surfaces carried over, through the object writer.

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "chunk_reading.h"
#include "converter.h"
#include "image_blocks.h"
#include "layer_uvs.h"
#include "lwo_writer/lwo_writer.h"
#include "object_model.h"
#include "triangulate.h"

namespace lwprep {
namespace {

// Surface of every triangle (the last SURF tag wins, as in the reader), or
// -1 for a triangle without one.
std::vector<int32_t> SurfaceOfTriangles(const ObjectIn& object, const LayerIn& layer, const LayerTriangles& tris) {
    const auto& firstTriangle = tris.firstTriangle;
    std::vector<int32_t> surfaceTag(tris.triangles.size(), -1);
    for (const PTagIn& tags : layer.tags) {
        // Other tag types say nothing about surfaces, though WriteLayerChunks still writes them.
        if (tags.type != Id("SURF")) continue;
        for (size_t i = 0; i < tags.polygon.size(); ++i) {
            // A tag beyond the name list is passed over, leaving the triangle's earlier surface or
            // -1. WriteLayerChunks makes the same test, so the file and the UV step agree.
            if (tags.tag[i] >= object.tags.size()) continue;
            const uint32_t p = tags.polygon[i];
            // The triangles of polygon p run from firstTriangle[p] up to, but not including,
            // firstTriangle[p + 1]; the range is empty for a dropped polygon. Later tags overwrite
            // earlier ones.
            for (uint32_t t = firstTriangle[p]; t < firstTriangle[p + 1]; ++t) surfaceTag[t] = tags.tag[i];
        }
    }
    return surfaceTag;
}

// The layer's chunks: maps before the triangles (the reader copies point UVs
// into the faces as it reads them), per-polygon maps after.
void WriteLayerChunks(const ObjectIn& object, const LayerIn& layer, const LayerTriangles& tris, const LayerUvs& uvs,
                      lwo::ObjectWriter& writer) {
    const auto& triangles = tris.triangles;
    const auto& firstTriangle = tris.firstTriangle;
    writer.Layer(layer.number, layer.name, layer.flags,
                 {static_cast<float>(layer.pivot.x), static_cast<float>(layer.pivot.y),
                  static_cast<float>(layer.pivot.z)},
                 layer.parent);
    // Twelve bytes a point: three floats, narrowed from the doubles used in the geometry work.
    Body points(layer.points.size() * 12);
    for (const Point3& p : layer.points) {
        points.F4(static_cast<float>(p.x));
        points.F4(static_cast<float>(p.y));
        points.F4(static_cast<float>(p.z));
    }
    writer.Chunk("PNTS", points.Bytes());
    for (const MapOut& map : uvs.maps) {
        // The body built here rather than through UvMap: large maps
        // would cost an allocation a point there.
        Body body(map.has.size() * 12 + map.name.size() + 8);
        body.Id(Id("TXUV"));
        body.U2(2);
        body.S0(map.name);
        for (uint32_t v = 0; v < map.has.size(); ++v) {
            // A point without a value gets no entry, which is why each entry names its point.
            if (!map.has[v]) continue;
            body.VX(v);
            body.F4(map.value[v].u);
            body.F4(map.value[v].v);
        }
        writer.Chunk("VMAP", body.Bytes());
    }
    // At most 14 bytes a triangle: 2 for the corner count and 4 for each of three indices. The
    // other 4 are the FACE id.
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
        // Keeps a tag list that matches no triangle from becoming a chunk with nothing but its
        // type.
        bool any = false;
        for (size_t i = 0; i < tags.polygon.size(); ++i) {
            // Only SURF values are checked against the names; values of other types are carried
            // over as they are.
            if (tags.type == Id("SURF") && tags.tag[i] >= object.tags.size()) continue;
            const uint32_t p = tags.polygon[i];
            // Each triangle inherits its polygon's tag: a quad with range 5 to 7 gets entries for
            // triangles 5 and 6.
            for (uint32_t t = firstTriangle[p]; t < firstTriangle[p + 1]; ++t) {
                body.VX(t);
                body.U2(tags.tag[i]);
                any = true;
            }
        }
        if (any) writer.Chunk("PTAG", body.Bytes());
    }
    for (const FaceMapOut& map : uvs.faceMaps) {
        if (map.entries.empty()) continue;
        // At most 16 bytes an entry: two indices of up to 4 bytes and two floats.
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

}  // namespace

// Notes for what the readers left out: polygons the engine cannot draw and
// chunks it has no use for.
void Converter::NoteDropped() {
// Polygons are added to the report's total besides being noted by reason; chunks are only noted.
for (const auto& [kind, count] : droppedPolygons_) {
    report_->polygonsDropped += count;
    Note("dropped " + std::to_string(count) + " polygons: " + kind);
}
for (const auto& [id, count] : droppedChunks_)
    Note("left out " + std::to_string(count) + " " + id + " chunk" + (count > 1 ? "s" : ""));
}

// The layer's polygons as triangles. Indices are written as VX: 24 bits at
// most, so a layer with more points or triangles cannot be written.
LayerTriangles Converter::TriangulateLayer(const LayerIn& layer) {
    LayerTriangles out;
    auto& triangles = out.triangles;
    auto& origin = out.origin;
    auto& firstTriangle = out.firstTriangle;
    auto& split = out.split;
    // One element more than there are polygons, so that the range of the last one can also be read
    // as p to p + 1.
    firstTriangle.assign(layer.polygons.size() + 1, 0);
    std::vector<std::array<uint32_t, 3>> pieces;
    for (uint32_t p = 0; p < layer.polygons.size(); ++p) {
        // Set before the keep test, so a dropped polygon gets an empty range. A triangle, a
        // dropped polygon and a quad give 0, 1, 1, 3.
        firstTriangle[p] = static_cast<uint32_t>(triangles.size());
        const PolygonIn& polygon = layer.polygons[p];
        if (!polygon.keep) continue;
        const uint32_t* corners = layer.corners.data() + polygon.first;
        // Triangles are copied as they stand and do not count as split.
        if (polygon.count == 3) {
            triangles.push_back({corners[0], corners[1], corners[2]});
            origin.push_back(p);
            continue;
        }
        // Triangulate clears pieces on each call, so one vector serves all polygons. It returns
        // positions within this polygon, which corners turns into point indices below.
        Triangulate(layer.points, corners, polygon.count, &pieces);
        for (const auto& t : pieces) {
            triangles.push_back({corners[t[0]], corners[t[1]], corners[t[2]]});
            origin.push_back(p);
        }
        ++split;
    }
    firstTriangle[layer.polygons.size()] = static_cast<uint32_t>(triangles.size());
    // The limit is 16777215 of either. WriteLayer triangulates before it writes, so the throw
    // comes before any chunk of this layer.
    if (layer.points.size() > 0xFFFFFF || triangles.size() > 0xFFFFFF)
        throw Unreadable{"a layer has more points or triangles than LWO2 indices can name"};
    report_->polygonsTriangulated += split;
    report_->trianglesWritten += static_cast<uint32_t>(triangles.size());
    Note("layer " + std::to_string(layer.number) + " \"" + layer.name + "\": " + std::to_string(layer.points.size()) +
         " points, " + std::to_string(split) + " polygons triangulated, " + std::to_string(triangles.size()) +
         " triangles");
    return out;
}

void Converter::WriteLayer(const ObjectIn& object, const LayerIn& layer, const SurfaceBakes& bakes,
                           std::set<std::string>& usedSurfaces, lwo::ObjectWriter& writer) {
    report_->points += static_cast<uint32_t>(layer.points.size());
    // Triangles come first because surfaces, UVs and tags are all worked out per triangle.
    const LayerTriangles tris = TriangulateLayer(layer);
    const std::vector<int32_t> surfaceTag = SurfaceOfTriangles(object, layer, tris);
    // Collected by name over all layers; a surface named only by dropped polygons never gets in,
    // as those have no triangles.
    for (int32_t tag : surfaceTag)
        if (tag >= 0) usedSurfaces.insert(object.tags[static_cast<size_t>(tag)]);
    LayerUvs uvs(layer.points.size());
    // Fills uvs, and so has to run before WriteLayerChunks, which takes both kinds of map from it.
    BuildLayerUvs(object, layer, tris, surfaceTag, bakes, *report_, &uvs);
    WriteLayerChunks(object, layer, tris, uvs, writer);
}

// Clips and envelopes as they were; surfaces that some polygon uses.
void Converter::WriteObjectChunks(const ObjectIn& object, const std::set<std::string>& usedSurfaces,
                                  lwo::ObjectWriter& writer) {
// Clips and envelopes are stored as finished chunk bodies, so their bytes go out untouched and in
// the same order, which keeps clip numbers in image blocks valid.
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
}

std::vector<uint8_t> Converter::Write(ObjectIn& object, size_t sizeHint) {
    NoteDropped();
    // Needed before the layers, since building their UVs takes the bakes.
    const SurfaceBakes bakes = BakeSurfaceBlocks(object, *report_);
    lwo::ObjectWriter writer;
    writer.Reserve(sizeHint);
    writer.Tags(object.tags);
    std::set<std::string> usedSurfaces;
    report_->layers = static_cast<uint32_t>(object.layers.size());
    // Must precede WriteObjectChunks: the layers fill usedSurfaces, and with an empty set every
    // surface would be left out.
    for (const LayerIn& layer : object.layers) WriteLayer(object, layer, bakes, usedSurfaces, writer);
    WriteObjectChunks(object, usedSurfaces, writer);
    std::vector<uint8_t> bytes;
    writer.BuildInto(&bytes);
    return bytes;
}

}  // namespace lwprep
