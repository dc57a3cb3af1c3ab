// Turns an object's raw geometry into what the draw passes use: corner
// pointers, normals, faces grouped by surface, the working copy of the
// vertices, and projected texture coordinates.


#include <algorithm>
#include <cmath>
#include <functional>

#include "scene/action_item.h"
#include "scene/scene_object.h"
#include "scene/surface.h"

namespace {

// Unit length, or zero for a vector too short to have a direction (a face
// whose corners are collinear, a vertex no face uses): zero reaches GL as a
// defined value where a division by zero would send NaN.
Vec3 UnitOrZero(Vec3 v) {
    const float lengthSquared = v.x * v.x + v.y * v.y + v.z * v.z;
    if (!(lengthSquared > 0.0f) || !std::isfinite(lengthSquared)) return Vec3{};
    v.Normalize();
    return v;
}

bool LayerIsAnimated(const TextureLayer& layer) {
    for (int i = 0; i < 3; ++i)
        if (layer.centerEnvelope[i] || layer.rotationEnvelope[i] || layer.sizeEnvelope[i]) return true;
    return false;
}

// a / b, or 0 where a zero size would divide by zero.
float Ratio(float a, float b) { return b != 0.0f ? a / b : 0.0f; }

}  // namespace

void SceneObject::Precalc(FileSystem* fileSystem) {
    if (flags & Null) return;

    for (Face& face : faces)
        for (int k = 0; k < 3; ++k) face.corner[k] = &vertices[static_cast<size_t>(face.index[k])];

    for (Face& face : faces) {
        const Vec3& p0 = face.corner[0]->position;
        const Vec3& p1 = face.corner[1]->position;
        const Vec3& p2 = face.corner[2]->position;
        face.normal = UnitOrZero(Vec3::Cross(Vec3{p0.x - p1.x, p0.y - p1.y, p0.z - p1.z},
                                             Vec3{p0.x - p2.x, p0.y - p2.y, p0.z - p2.z}));
    }

    // Each vertex: the mean of the unit normals of the faces that use it, each
    // face once, summed in face order, then made unit length. One pass over
    // the faces gives the same sums as scanning all faces for every vertex.
    std::vector<Vec3> sums(vertices.size());
    std::vector<int32_t> counts(vertices.size(), 0);
    for (const Face& face : faces) {
        for (int k = 0; k < 3; ++k) {
            const int32_t i = face.index[k];
            if ((k > 0 && i == face.index[0]) || (k > 1 && i == face.index[1])) continue;  // once per face
            sums[i].x += face.normal.x;
            sums[i].y += face.normal.y;
            sums[i].z += face.normal.z;
            counts[i] += 1;
        }
    }
    for (size_t i = 0; i < vertices.size(); ++i) {
        Vec3 sum = sums[i];
        if (counts[i] != 0) {
            const float k = 1.0f / static_cast<float>(counts[i]);
            sum.x *= k;
            sum.y *= k;
            sum.z *= k;
        }
        vertices[i].normal = UnitOrZero(sum);
    }

    SortFacesBySurface();

    surfaceGroups.clear();
    for (size_t i = 0; i < sortedFaces.size(); ++i) {
        if (i == 0 || sortedFaces[i]->surface != sortedFaces[i - 1]->surface)
            surfaceGroups.push_back(SurfaceGroup{static_cast<int32_t>(i), 0, sortedFaces[i]->surface});
        surfaceGroups.back().count += 1;
    }

    deformedVertices = vertices;

    for (const SurfaceGroup& group : surfaceGroups) {
        const Surface* surface = group.surface;
        if (!surface) continue;
        for (uint32_t m = 0; m < surface->layerCount && m < surface->layers.size(); ++m) {
            const TextureLayer* layer = surface->layers[m].get();
            if (!layer) continue;
            if (layer->projection == Planar) ProjectLayer(group, static_cast<int>(m));
            if (LayerIsAnimated(*layer)) flags |= Animated;
        }
        if (surface->surfaceFlags & HasEnvelopes) flags |= Animated;
    }

    if (mdd) LoadMDD(fileSystem);

    flags |= OpaqueDirty | TransparentDirty;
}

namespace {

// The surfaces' order in the scene; addresses only between surfaces that
// share a place (made outside a scene) and for faces without a surface.
// Where two surfaces meet at equal depth the one drawn last shows, so this
// order must not depend on where the allocator put them, which varies
// between runs with the timing of other threads.
bool DrawnBefore(const Surface* a, const Surface* b) {
    const uint32_t ia = a ? a->sceneIndex : 0;
    const uint32_t ib = b ? b->sceneIndex : 0;
    if (ia != ib) return ia < ib;
    return std::less<const Surface*>()(a, b);
}

}  // namespace

// Faces grouped by surface, the groups in the order of the surfaces in the
// scene. An object has a handful of surfaces, so the faces are dealt into
// one bucket per surface (in face order) instead of being sorted: linear in
// the faces, and no face is touched more than twice.
void SceneObject::SortFacesBySurface() {
    std::vector<Surface*> distinct;
    for (const Face& face : faces)
        if (distinct.empty() || distinct.back() != face.surface) distinct.push_back(face.surface);
    std::sort(distinct.begin(), distinct.end(), DrawnBefore);
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());

    auto bucketOf = [&](const Surface* surface) {
        return static_cast<size_t>(std::lower_bound(distinct.begin(), distinct.end(), surface, DrawnBefore) -
                                   distinct.begin());
    };
    std::vector<size_t> start(distinct.size() + 1, 0);
    std::vector<uint32_t> bucket(faces.size());
    for (size_t i = 0; i < faces.size(); ++i) {
        // Runs of one surface are common: reuse the previous face's bucket.
        bucket[i] = static_cast<uint32_t>(i > 0 && faces[i].surface == faces[i - 1].surface ? bucket[i - 1]
                                                                                              : bucketOf(faces[i].surface));
        start[bucket[i] + 1] += 1;
    }
    for (size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
    sortedFaces.assign(faces.size(), nullptr);
    for (size_t i = 0; i < faces.size(); ++i) sortedFaces[start[bucket[i]]++] = &faces[i];
}

void SceneObject::ProjectLayer(const SurfaceGroup& group, int layerIndex) {
    const TextureLayer& layer = *group.surface->layers[static_cast<size_t>(layerIndex)];
    const float cx = layer.center.x + layer.size.x * 0.5f;
    const float cy = layer.center.y + layer.size.y * 0.5f;
    const float cz = layer.center.z + layer.size.z * 0.5f;
    const float ca = std::cos(layer.rotation.y);
    const float sa = std::sin(layer.rotation.y);
    const Vec3& size = layer.size;
    for (int32_t f = group.first; f < group.first + group.count; ++f) {
        Face& face = *sortedFaces[static_cast<size_t>(f)];
        float* u = layerIndex == 0 ? face.firstU : face.secondU;
        float* v = layerIndex == 0 ? face.firstV : face.secondV;
        for (int k = 0; k < 3; ++k) {
            const Vec3& p = face.corner[k]->position;
            switch (layer.axis) {
            case 0:
                u[k] = -Ratio(cz + p.z, size.z);
                v[k] = -Ratio(cy - p.y, size.y);
                break;
            case 1:
                u[k] = -Ratio(cx - p.x, size.x);
                v[k] = -Ratio(cz + p.z, size.z);
                break;
            case 2:
                u[k] = -Ratio(cx - p.x, size.x);
                v[k] = -(Ratio(cy - p.y, size.y) * ca + Ratio(cz - p.z, size.z) * sa);
                break;
            default:
                break;
            }
        }
    }
}

void SceneObject::Release() {
    layerName.reset();
    fileName.reset();
    itemName.reset();
    vertices.clear();
    faces.clear();
    sortedFaces.clear();
    surfaceGroups.clear();
    DestroyActionItem(action);
    action = nullptr;
    mdd.reset();
    for (auto& channel : channels) channel.reset();
    deformedVertices.clear();
    if (releaseDrawLists) releaseDrawLists(*this);
    releaseDrawLists = nullptr;
    opaqueList = 0;
    transparentList = 0;
}
