// Reading image blocks and baking their projections into UV maps.

#include "image_blocks.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "chunk_reading.h"
#include "lwo_writer/lwo_writer.h"

namespace lwprep {
namespace {

// Centre, size and rotation of a texture map; an envelope on any of them is
// remembered so the report can say it is not followed.
void ReadTmap(const std::vector<uint8_t>& body, TextureMapping* mapping, bool* animated) {
    Cursor in(body.data(), body.data() + body.size(), "a TMAP");
    for (const SubChunk& sub : ReadSubChunks(in, "TMAP")) {
        Cursor s(sub.body.data(), sub.body.data() + sub.body.size(), "a TMAP sub-chunk");
        Point3* target = sub.id == Id("CNTR") ? &mapping->center
                         : sub.id == Id("SIZE") ? &mapping->size
                         : sub.id == Id("ROTA") ? &mapping->rotation
                                                : nullptr;
        if (!target) continue;
        *target = s.Vec12();
        if (s.Left() >= 2 && s.VX() != 0) *animated = true;
    }
}

}  // namespace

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
            if (sub.id == Id("TMAP")) ReadTmap(sub.body, &info.mapping, &info.animated);
    }
    info.mapping.axis = 0;  // the format's default when AXIS is missing
    for (size_t i = 1; i < subs.size(); ++i) {
        const SubChunk& sub = subs[i];
        Cursor s(sub.body.data(), sub.body.data() + sub.body.size(), "a BLOK sub-chunk");
        switch (sub.id) {
            case Id("TMAP"): ReadTmap(sub.body, &info.mapping, &info.animated); break;
            case Id("PROJ"): info.mapping.kind = static_cast<Projection>(s.U2() & 0xFF); break;
            case Id("AXIS"): info.mapping.axis = static_cast<uint16_t>(std::min<uint16_t>(s.U2() & 0xFF, 2)); break;
            case Id("WRPW"):
            case Id("WRPH"): {
                const double wrap = s.F4();
                const double safe = wrap > 0.0 && std::isfinite(wrap) ? wrap : 1.0;
                (sub.id == Id("WRPW") ? info.mapping.wrapWidth : info.mapping.wrapHeight) = safe;
                break;
            }
            case Id("VMAP"): info.uvMap = s.S0(); break;
            default: break;
        }
    }
    return info;
}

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

SurfaceBakes BakeSurfaceBlocks(ObjectIn& object, Report& report) {
    SurfaceBakes out;
    auto& bakes = out.bakes;
    auto& sourceMap = out.sourceMap;
    auto& sourceBake = out.sourceBake;
    std::set<std::string> usedNames;
    for (const LayerIn& layer : object.layers)
        for (const VMapIn& map : layer.uvMaps) usedNames.insert(map.name);
    for (SurfaceIn& surface : object.surfaces) {
        bool first = true;
        for (SubChunk& sub : surface.subs) {
            if (sub.id != Id("BLOK")) continue;
            BlockInfo block = ReadBlock(sub.body);
            if (!block.imageMap) continue;
            const Projection kind = block.mapping.kind;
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
                bakes[surface.name].push_back({block.mapping, name});
                ++report.projectionsBaked;
                report.lines.push_back("surface \"" + surface.name + "\": " + kNames[static_cast<int>(kind)] +
                                       " projection baked into UV map \"" + name + "\"" +
                                       (block.animated ? " (its envelopes are not followed)" : ""));
            } else if (first && kind == Projection::UV && !block.uvMap.empty()) {
                sourceMap[surface.name] = block.uvMap;
            }
            first = false;
        }
    }
    return out;
}

}  // namespace lwprep
