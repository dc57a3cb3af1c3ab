// Reading LWO2: layers, points, polygons, tags, UV maps and surfaces into the
// object model; chunks the engine has no use for are counted for the report.

#include <string>
#include <utility>

#include "chunk_reading.h"
#include "converter.h"
#include "object_model.h"

namespace lwprep {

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

// A UV map (VMAP) or the per-polygon values of one (VMAD); maps of other
// kinds are dropped and noted. Entries naming a point or polygon the layer
// does not have are skipped.
void Converter::ReadUvMap(uint32_t id, Cursor& in, LayerIn& layer) {
    const uint32_t type = in.U4();
    const uint16_t dimension = in.U2();
    const std::string name = in.S0();
    if (type != Id("TXUV") || dimension != 2) {
        ++report_->mapsDropped;
        Note("dropped " + IdText(id) + " " + IdText(type) + " \"" + name + "\" (" +
             std::to_string(dimension) + " values a point; the engine takes UV maps only)");
        return;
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
            case Id("VMAD"): ReadUvMap(id, in, CurrentLayer(*object)); break;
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

}  // namespace lwprep
