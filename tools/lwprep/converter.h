#pragma once
// One conversion: the two readers fill an ObjectIn, the writer turns it into
// the engine's LWO2. What they drop or change goes to the Report as they go.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "chunk_reading.h"
#include "lwo_writer/lwo_writer.h"
#include "lwprep/prepare.h"
#include "object_model.h"

namespace lwprep {

struct LayerTriangles;
struct SurfaceBakes;

class Converter {
public:
    explicit Converter(Report* report) : report_(report) {}

    void Note(std::string line) { report_->lines.push_back(std::move(line)); }

    LayerIn& CurrentLayer(ObjectIn& object) {
        // Geometry before any LAYR belongs to an unnamed layer 0, as in LightWave.
        if (object.layers.empty()) object.layers.emplace_back();
        return object.layers.back();
    }

    void ReadLwo2(const uint8_t* begin, const uint8_t* end, ObjectIn* object);  // read_lwo2.cpp
    void ReadLwob(const uint8_t* begin, const uint8_t* end, ObjectIn* object);  // read_lwob.cpp
    // The converted file (write_object.cpp). `sizeHint`: about how many bytes
    // the result takes.
    std::vector<uint8_t> Write(ObjectIn& object, size_t sizeHint);

private:
    void ReadPols(Cursor& in, LayerIn& layer);
    void ReadUvMap(uint32_t id, Cursor& in, LayerIn& layer);
    void ReadLwobPols(Cursor& in, LayerIn& l, PTagIn& surfaceTags);
    void Count(std::map<std::string, uint32_t>& counts, const std::string& key) { ++counts[key]; }

    void NoteDropped();
    LayerTriangles TriangulateLayer(const LayerIn& layer);
    void WriteLayer(const ObjectIn& object, const LayerIn& layer, const SurfaceBakes& bakes,
                    std::set<std::string>& usedSurfaces, lwo::ObjectWriter& writer);
    void WriteObjectChunks(const ObjectIn& object, const std::set<std::string>& usedSurfaces,
                           lwo::ObjectWriter& writer);

    Report* report_;
    std::map<std::string, uint32_t> droppedChunks_;
    std::map<std::string, uint32_t> droppedPolygons_;
};

}  // namespace lwprep
