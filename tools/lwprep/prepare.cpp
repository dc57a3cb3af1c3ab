// The conversion: read LWO2 or LWOB into a small model of its own, make
// triangles and UV maps, write LWO2 through the object writer, and hand the
// result to the engine's reader before anyone sees it.
//
// Where the steps live: chunk_reading (the byte cursor and sub-chunks),
// object_model (what the readers fill), read_lwo2 and read_lwob, image_blocks
// (blocks and baked projections), layer_uvs (which UV each corner shows),
// write_object (the output).

#include "lwprep/prepare.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

#include "chunk_reading.h"
#include "converter.h"
#include "loaders/lwo/lwo_loader.h"
#include "object_model.h"
#include "scene/scene.h"
#include "vfs/memory_file.h"

namespace lwprep {
namespace {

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
