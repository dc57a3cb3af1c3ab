// Geometry chunks: tags, layers, points, triangles, surface tags and UV maps.

#include "loaders/lwo/lwo_internal.h"
#include "scene/scene.h"
#include "vfs/memory_file.h"

namespace {

constexpr uint16_t kPolygonCornerMask = 0x03FF;  // the high 6 bits are flags
constexpr uint16_t kLayerHidden = 0x0001;

}  // namespace

int64_t LwoLoader::ReadTAGS(uint32_t size) {
    char text[kNameBuffer];
    uint64_t consumed = 0;
    while (consumed < size) {
        consumed += ReadS0(text, sizeof text);
        if (outOfContent) break;
        tagNames.Append(LwoCopyText(text));
        tagSurfaces.Append(scene->AddSurface());
    }
    return 0;
}

int64_t LwoLoader::ReadLAYR(uint32_t) {
    SceneObject* object = scene->AddObject();
    object->flags = 0;
    uint16_t number = 0;
    uint16_t layerFlags = 0;
    char name[kNameBuffer];
    uint32_t consumed = ReadU2(&number);
    consumed += ReadU2(&layerFlags);
    if (layerFlags & kLayerHidden) object->flags |= Hidden;
    consumed += ReadVEC12(&object->pivot);
    consumed += ReadS0(name, sizeof name);
    object->layerName = name;
    object->fileName = file->name;
    // Layer 0 of the file is layer 1 of the scene file's LoadObjectLayer.
    object->layer = static_cast<int16_t>(number + 1);
    currentObject = object;
    return consumed;
}

int64_t LwoLoader::ReadPNTS(uint32_t size) {
    if (!currentObject) return 0;  // geometry before the first layer is skipped
    const uint32_t count = size / 12;
    SceneObject* object = currentObject;
    // Faces read before this block must still point inside it.
    for (const Face& face : object->faces)
        for (int32_t index : face.index)
            if (static_cast<uint32_t>(index) >= count) return -1;
    object->vertices.assign(count, Vertex{});
    for (Vertex& vertex : object->vertices) ReadVEC12(&vertex.position);
    return static_cast<int64_t>(count) * 12;
}

int64_t LwoLoader::ReadPOLS(uint32_t size) {
    if (!currentObject) return 0;  // geometry before the first layer is skipped
    SceneObject* object = currentObject;
    uint32_t type = 0;
    uint64_t consumed = ReadID4(&type);
    const uint8_t* first = cursor;
    const uint64_t firstConsumed = consumed;
    const auto vertexCount = static_cast<uint32_t>(object->vertexCount());

    // First pass: count the triangles and refuse anything else, including a
    // corner that names no point of the layer.
    uint32_t faceCount = 0;
    while (consumed < size) {
        uint16_t header = 0;
        consumed += ReadU2(&header);
        if ((header & kPolygonCornerMask) != 3) {
            Log(2, "LWOLDR(ReadPOLS) - File %s contains polygons with more than three vertices!", file->name.c_str());
            return -1;
        }
        for (int corner = 0; corner < 3; ++corner) {
            uint32_t index = 0;
            consumed += ReadVX(&index);
            if (index >= vertexCount) return -1;
        }
        if (outOfContent) return -1;
        ++faceCount;
    }

    object->faces.assign(faceCount, Face{});
    cursor = first;
    consumed = firstConsumed;
    for (Face& face : object->faces) {
        uint16_t header = 0;
        consumed += ReadU2(&header);
        for (int corner = 0; corner < 3; ++corner) {
            uint32_t index = 0;
            consumed += ReadVX(&index);
            face.index[corner] = static_cast<int32_t>(index);
            // A VMAP only reaches faces read after it.
            const Vertex& vertex = object->vertices[index];
            face.firstU[corner] = vertex.u;
            face.firstV[corner] = vertex.v;
        }
    }
    return static_cast<int64_t>(consumed);
}

int64_t LwoLoader::ReadPTAG(uint32_t size) {
    if (!currentObject) return 0;  // geometry before the first layer is skipped
    uint32_t type = 0;
    uint64_t consumed = ReadID4(&type);
    if (type != LwoId("SURF")) return static_cast<int64_t>(consumed);
    SceneObject* object = currentObject;
    while (consumed < size && !outOfContent) {
        uint32_t faceIndex = 0;
        uint16_t tag = 0;
        consumed += ReadVX(&faceIndex);
        consumed += ReadU2(&tag);
        if (outOfContent || faceIndex >= object->faceCount() || tag >= tagSurfaces.count()) continue;
        Surface* surface = tagSurfaces[tag];
        surface->tag = tag;
        if (!surface->name) surface->name = tagNames[tag];
        object->faces[faceIndex].surface = surface;
    }
    return static_cast<int64_t>(consumed);
}

// The header both vertex-map chunks start with: type, dimension, name. Only
// two-dimensional (UV) maps are read; `complaint` is the log line for others.
// Returns the bytes consumed, or -1 for another dimension.
int64_t LwoLoader::ReadMapHeader(const char* complaint) {
    uint32_t type = 0;
    uint16_t dimension = 0;
    char name[kNameBuffer];
    uint64_t consumed = ReadID4(&type);
    consumed += ReadU2(&dimension);
    consumed += ReadS0(name, sizeof name);
    if (dimension != 2) {
        Log(2, complaint, name, file->name.c_str());
        return -1;
    }
    return static_cast<int64_t>(consumed);
}

int64_t LwoLoader::ReadVMAP(uint32_t size) {
    if (!currentObject) return 0;  // geometry before the first layer is skipped
    const int64_t header = ReadMapHeader(
        "LWOLDR(ReadVMAP) - Loader encountered invalid vertex map \"%s\" in %s. The coordinate dimension is not 2(UV)!");
    if (header < 0) return -1;
    uint64_t consumed = static_cast<uint64_t>(header);
    SceneObject* object = currentObject;
    const auto vertexCount = static_cast<uint32_t>(object->vertexCount());
    while (consumed < size && !outOfContent) {
        uint32_t vertexIndex = 0;
        float u = 0.0f;
        float v = 0.0f;
        consumed += ReadVX(&vertexIndex);
        consumed += ReadF4(&u);
        consumed += ReadF4(&v);
        if (outOfContent || vertexIndex >= vertexCount) continue;
        object->vertices[vertexIndex].u = u;
        object->vertices[vertexIndex].v = v;
    }
    return static_cast<int64_t>(consumed);
}

int64_t LwoLoader::ReadVMAD(uint32_t size) {
    if (!currentObject) return 0;  // geometry before the first layer is skipped
    const int64_t header = ReadMapHeader(
        "LWOLDR(ReadVMAD) - Loader encountered invalid face based UV vertex map \"%s\" in %s. The coordinate "
        "dimension is not 2(UV)!");
    if (header < 0) return -1;
    uint64_t consumed = static_cast<uint64_t>(header);
    SceneObject* object = currentObject;
    object->flags |= FaceUVs;
    const auto vertexCount = static_cast<uint32_t>(object->vertexCount());
    while (consumed < size && !outOfContent) {
        uint32_t vertexIndex = 0;
        uint32_t faceIndex = 0;
        float u = 0.0f;
        float v = 0.0f;
        consumed += ReadVX(&vertexIndex);
        consumed += ReadVX(&faceIndex);
        consumed += ReadF4(&u);
        consumed += ReadF4(&v);
        if (outOfContent || vertexIndex >= vertexCount || faceIndex >= object->faceCount()) continue;
        Face& face = object->faces[faceIndex];
        for (int corner = 0; corner < 3; ++corner) {
            if (static_cast<uint32_t>(face.index[corner]) == vertexIndex) {
                face.firstU[corner] = u;
                face.firstV[corner] = v;
                break;
            }
        }
    }
    return static_cast<int64_t>(consumed);
}
