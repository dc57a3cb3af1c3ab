// Which UV every triangle corner ends up with in the engine's reader, and
// the maps and per-polygon values written so that it is the right one.

#include "layer_uvs.h"

#include <algorithm>
#include <set>
#include <utility>

namespace lwprep {

MapOut& LayerUvs::MapFor(const std::string& name) {
    auto found = mapIndex.find(name);
    if (found != mapIndex.end()) return maps[found->second];
    mapIndex[name] = maps.size();
    maps.push_back({name, std::vector<UV2>(points), std::vector<uint8_t>(points, 0)});
    return maps.back();
}

FaceMapOut& LayerUvs::FaceMapFor(const std::string& name) {
    auto found = faceMapIndex.find(name);
    if (found != faceMapIndex.end()) return faceMaps[found->second];
    faceMapIndex[name] = faceMaps.size();
    faceMaps.push_back({name, {}});
    return faceMaps.back();
}

namespace {

// The file's point maps, and its per-polygon values carried to every
// triangle of the polygon that has the point as a corner.
void TakeFileMaps(const LayerIn& layer, const LayerTriangles& tris, LayerUvs& uvs) {
    const auto& triangles = tris.triangles;
    const auto& firstTriangle = tris.firstTriangle;
    auto& polygonValues = uvs.polygonValues;
    for (const VMapIn& in : layer.uvMaps) {
        MapOut& map = uvs.MapFor(in.name);
        for (size_t i = 0; i < in.vertex.size(); ++i) {
            map.value[in.vertex[i]] = in.value[i];
            map.has[in.vertex[i]] = 1;
        }
    }
    for (const VMadIn& in : layer.uvFaceMaps) {
        FaceMapOut& out = uvs.FaceMapFor(in.name);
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
}

// Room for what the triangles must show, unless the layer has a single map,
// no per-polygon values and nothing baked: then the reader is right already.
void SizeWanted(const ObjectIn& object, const LayerTriangles& tris, const std::vector<int32_t>& surfaceTag,
                const SurfaceBakes& surfaceBakes, LayerUvs& uvs) {
    const auto& bakes = surfaceBakes.bakes;
    bool layerBakes = false;
    for (const auto& entry : bakes)
        for (int32_t tag : surfaceTag)
            if (tag >= 0 && object.tags[static_cast<size_t>(tag)] == entry.first) {
                layerBakes = true;
                break;
            }
    const size_t wantedSize =
        (uvs.maps.size() <= 1 && uvs.faceMaps.empty() && !layerBakes) ? 0 : tris.triangles.size();
    uvs.wanted.assign(wantedSize, {});
    uvs.wantedMap.assign(wantedSize, -1);
    uvs.wantedMask.assign(wantedSize, 0);
}

// Every baked projection a triangle of the layer uses, worked out per point
// (a shared point's own value) with per-polygon values where a triangle
// needs another (across a seam, at a pole, on another cube face). The
// projection a surface draws becomes what its triangles must show.
void BakeProjections(const ObjectIn& object, const LayerIn& layer, const LayerTriangles& tris,
                     const std::vector<int32_t>& surfaceTag, const SurfaceBakes& surfaceBakes, LayerUvs& uvs) {
    const auto& triangles = tris.triangles;
    const auto& sourceMap = surfaceBakes.sourceMap;
    const auto& sourceBake = surfaceBakes.sourceBake;
    auto& wanted = uvs.wanted;
    auto& wantedMap = uvs.wantedMap;
    auto& wantedMask = uvs.wantedMask;
    auto& faceMapIndex = uvs.faceMapIndex;
    for (const auto& [surfaceName, list] : surfaceBakes.bakes) {
        for (size_t b = 0; b < list.size(); ++b) {
            const Bake& bake = list[b];
            std::vector<uint8_t> onSurface(object.tags.size(), 0);
            for (size_t i = 0; i < object.tags.size(); ++i) onSurface[i] = object.tags[i] == surfaceName;
            auto uses = [&](size_t t) { return surfaceTag[t] >= 0 && onSurface[static_cast<size_t>(surfaceTag[t])]; };
            bool any = false;
            for (size_t t = 0; t < triangles.size() && !any; ++t) any = uses(t);
            if (!any) continue;
            MapOut& map = uvs.MapFor(bake.map);
            FaceMapOut& faceMap = uvs.FaceMapFor(bake.map);
            const bool drawn = sourceMap.count(surfaceName) && sourceBake.count(surfaceName) &&
                               sourceBake.at(surfaceName) == b;
            const bool cubic = bake.mapping.kind == Projection::Cubic;
            for (size_t t = 0; t < triangles.size(); ++t) {
                if (!uses(t)) continue;
                const auto& tri = triangles[t];
                const auto uv = ProjectTriangle(bake.mapping, layer.points[tri[0]], layer.points[tri[1]],
                                                layer.points[tri[2]]);
                for (int k = 0; k < 3; ++k) {
                    const uint32_t v = tri[k];
                    if (!map.has[v]) {
                        map.value[v] = cubic ? uv[k] : ProjectPoint(bake.mapping, layer.points[v]);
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
}

// Blocks that name a map of the file: the triangles of their surface must
// show that map's values (the polygon's own where it has them).
void TakeNamedMaps(const ObjectIn& object, const LayerTriangles& tris, const std::vector<int32_t>& surfaceTag,
                   const SurfaceBakes& surfaceBakes, bool oneMap, LayerUvs& uvs) {
    const auto& triangles = tris.triangles;
    const auto& origin = tris.origin;
    const auto& sourceMap = surfaceBakes.sourceMap;
    const auto& maps = uvs.maps;
    const auto& mapIndex = uvs.mapIndex;
    const auto& polygonValues = uvs.polygonValues;
    auto& wanted = uvs.wanted;
    auto& wantedMap = uvs.wantedMap;
    auto& wantedMask = uvs.wantedMask;
    auto& faceMapIndex = uvs.faceMapIndex;
    std::vector<const std::pair<const std::string, std::string>*> tagSource(object.tags.size(), nullptr);
    for (size_t i = 0; i < object.tags.size(); ++i) {
        auto found = sourceMap.find(object.tags[i]);
        if (found != sourceMap.end()) tagSource[i] = &*found;
    }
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
            uvs.FaceMapFor(source->second);
            wantedMap[t] = static_cast<int32_t>(faceMapIndex[source->second]);
        }
    }
}

// Maps that textures draw from go last, so the values the reader keeps are
// theirs and other maps need not give way.
void PutSourceMapsLast(LayerUvs& uvs) {
    auto& maps = uvs.maps;
    auto& faceMaps = uvs.faceMaps;
    auto& wantedMap = uvs.wantedMap;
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

// The engine's reader gives every point the value of the last map written,
// then applies the per-polygon chunks in order. Follow it and make each
// triangle end with the values of its own map: entries of other maps that
// would replace them are left out (counted in the result), and the
// triangle's own chunk gets what is still missing.
uint32_t KeepTrianglesOnTheirMaps(const LayerTriangles& tris, bool oneMap, LayerUvs& uvs) {
    const auto& triangles = tris.triangles;
    const auto& maps = uvs.maps;
    auto& faceMaps = uvs.faceMaps;
    const auto& wanted = uvs.wanted;
    const auto& wantedMap = uvs.wantedMap;
    const auto& wantedMask = uvs.wantedMask;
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
    return leftOut;
}

}  // namespace

void BuildLayerUvs(const ObjectIn& object, const LayerIn& layer, const LayerTriangles& tris,
                   const std::vector<int32_t>& surfaceTag, const SurfaceBakes& bakes, Report& report,
                   LayerUvs* uvs) {
    TakeFileMaps(layer, tris, *uvs);
    SizeWanted(object, tris, surfaceTag, bakes, *uvs);
    BakeProjections(object, layer, tris, surfaceTag, bakes, *uvs);
    // With one UV map and no per-polygon values the reader already shows
    // every triangle its map; the rest is for layers with more.
    const bool oneMap = uvs->maps.size() <= 1 && uvs->faceMaps.empty();
    TakeNamedMaps(object, tris, surfaceTag, bakes, oneMap, *uvs);
    if (!oneMap) PutSourceMapsLast(*uvs);
    const uint32_t leftOut = KeepTrianglesOnTheirMaps(tris, oneMap, *uvs);
    if (leftOut)
        report.lines.push_back("layer " + std::to_string(layer.number) + ": " + std::to_string(leftOut) +
                               " per-polygon UVs of other maps left out where they would replace a texture's own map");
}

}  // namespace lwprep
