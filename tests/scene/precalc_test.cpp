/*
 * Builds small meshes in memory and checks what precalculation derives from them: corner pointers,
 * face and vertex normals, texture coordinates, faces grouped by surface, the Animated flag and
 * the scene's working lists. Build turns a Mesh into an object of a Scene; a test then sets up
 * flags, layers or envelopes and runs Precalc on the object or on the whole scene. That setup has
 * to come first, because Precalc reads it. The file system argument is null throughout, as no
 * object here has a point cache to load.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "scene/scene.h"

namespace {

// Triangles hold indices into `points`. Build reads surfaces[i] for each triangle i, so that list
// must be at least as long as `triangles`.
struct Mesh {
    std::vector<Vec3> points;
    std::vector<std::array<int32_t, 3>> triangles;
    std::vector<Surface*> surfaces;  // one per triangle
};

// Normals and texture coordinates are left at their defaults for Precalc to fill. Faces keep the
// plain Surface pointers from the mesh, so those surfaces must live as long as the object is used.
SceneObject* Build(Scene& scene, const Mesh& mesh) {
    SceneObject* object = scene.AddObject();
    for (const Vec3& p : mesh.points) object->vertices.push_back(Vertex{p, {}, 0, 0});
    for (size_t i = 0; i < mesh.triangles.size(); ++i) {
        Face face;
        for (int k = 0; k < 3; ++k) face.index[k] = mesh.triangles[i][k];
        face.surface = mesh.surfaces[i];
        object->faces.push_back(face);
    }
    return object;
}

void ExpectNear(const Vec3& got, const Vec3& want, float tolerance = 1e-6f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST(Precalc, NullObjectsAreLeftAlone) {
    Scene scene;
    Surface* s = scene.AddSurface();
    SceneObject* object = Build(scene, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, {s}});
    // The mesh is otherwise valid, so the flag alone makes Precalc skip it. Even the flags must
    // come out unchanged, without the dirty bits that other objects receive.
    object->flags = Null;
    object->Precalc(nullptr);
    EXPECT_EQ(object->faces[0].corner[0], nullptr);
    EXPECT_TRUE(object->surfaceGroups.empty());
    EXPECT_EQ(object->flags, static_cast<uint32_t>(Null));
}

TEST(Precalc, CornersNormalsAndOneGroupForOneSurface) {
    Scene scene;
    Surface* s = scene.AddSurface();
    // Two triangles in the plane z = 0 sharing the edge 1-2.
    SceneObject* object = Build(scene, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 3, 2}}, {s, s}});
    object->Precalc(nullptr);
    // The corners point into object->vertices, so adding vertices after Precalc could move the
    // storage and leave them dangling.
    for (const Face& face : object->faces)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(face.corner[k], &object->vertices[face.index[k]]);
    // (p0 - p1) x (p0 - p2) for (0,0,0), (1,0,0), (0,1,0) is (0,0,1).
    ExpectNear(object->faces[0].normal, {0, 0, 1});
    // Vertices 1 and 2 belong to both faces. The second face, 1-3-2, winds the same way, so the
    // average of the two is again (0, 0, 1).
    for (const Vertex& v : object->vertices) ExpectNear(v.normal, {0, 0, 1});
    ASSERT_EQ(object->surfaceGroups.size(), 1u);
    EXPECT_EQ(object->surfaceGroups[0].first, 0);
    EXPECT_EQ(object->surfaceGroups[0].count, 2);
    EXPECT_EQ(object->deformedVertices.size(), object->vertices.size());
    // The byte comparison covers the normals too, so the copy has to be made after the vertex
    // normals are finished.
    EXPECT_EQ(std::memcmp(object->deformedVertices.data(), object->vertices.data(),
                          sizeof(Vertex) * object->vertices.size()),
              0);
    EXPECT_TRUE(object->flags & OpaqueDirty);
    EXPECT_TRUE(object->flags & TransparentDirty);
    EXPECT_FALSE(object->flags & Animated);
}

TEST(Precalc, CornerNormalLeansTowardsTheSideWithMoreTriangles) {
    Scene scene;
    Surface* s = scene.AddSurface();
    // Corner 0 at the origin: two triangles of the z = 0 side use it, one of
    // the x = 0 side and one of the y = 0 side.
    Mesh mesh{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, -1}, {0, 1, -1}, {1, 0, -1}},
              {{0, 1, 3}, {0, 3, 2}, {0, 2, 5}, {0, 6, 1}},
              {s, s, s, s}};
    // The four face normals are (0, 0, 1) twice, (-1, 0, 0) and (0, -1, 0). Their sum (-1, -1, 2),
    // scaled to unit length, is about (-0.41, -0.41, 0.82). Counting each side once would make the
    // three components equal in size.
    SceneObject* object = Build(scene, mesh);
    object->Precalc(nullptr);
    const Vec3 n = object->vertices[0].normal;
    EXPECT_GT(std::fabs(n.z), std::fabs(n.x));
    EXPECT_GT(std::fabs(n.z), std::fabs(n.y));
    EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-6f);
}

// The normals must be exactly those of the plain method: every vertex scans
// every face in face order.
TEST(Precalc, VertexNormalsMatchTheFaceScanBitForBit) {
    // The seed fixes the generator, but the standard leaves the distributions' exact results to
    // the library. The check therefore computes its expected values from whatever mesh comes out.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-5, 5);
    std::uniform_int_distribution<int> pick(0, 39);
    Scene scene;
    Surface* s = scene.AddSurface();
    Mesh mesh;
    for (int i = 0; i < 40; ++i) mesh.points.push_back({coordinate(random), coordinate(random), coordinate(random)});
    for (int i = 0; i < 300; ++i) {
        mesh.triangles.push_back({pick(random), pick(random), pick(random)});  // repeats included
        mesh.surfaces.push_back(s);
    }
    SceneObject* object = Build(scene, mesh);
    object->Precalc(nullptr);
    for (size_t v = 0; v < object->vertices.size(); ++v) {
        Vec3 sum{0, 0, 0};
        int count = 0;
        for (const Face& face : object->faces) {
            // A face that names the vertex twice is still counted once, because the three tests
            // are joined into one condition. Adding a face once per matching corner would give
            // other normals for the triangles with repeated indices.
            if (face.index[0] == static_cast<int32_t>(v) || face.index[1] == static_cast<int32_t>(v) ||
                face.index[2] == static_cast<int32_t>(v)) {
                // Float addition depends on order, so the faces must be added in face order to get
                // the same bits.
                sum.x += face.normal.x;
                sum.y += face.normal.y;
                sum.z += face.normal.z;
                ++count;
            }
        }
        if (count) {
            // Multiplying by the reciprocal can round differently from dividing by the count, so a
            // bitwise match needs this very form.
            const float k = 1.0f / static_cast<float>(count);
            sum.x *= k;
            sum.y *= k;
            sum.z *= k;
        }
        const float lengthSquared = sum.x * sum.x + sum.y * sum.y + sum.z * sum.z;
        // A vertex without faces, or one whose normals cancel out, has length 0 and cannot be
        // normalized. A NaN length also fails this comparison and ends as the zero vector.
        if (lengthSquared > 0) sum.Normalize();
        else sum = Vec3{};
        // memcmp is stricter than ==: it tells -0.0 from 0.0 and accepts equal NaN bits.
        EXPECT_EQ(std::memcmp(&sum, &object->vertices[v].normal, sizeof sum), 0) << "vertex " << v;
    }
}

TEST(Precalc, DegenerateGeometryGetsFiniteValues) {
    Scene scene;
    Surface* s = scene.AddSurface();
    s->layers[0] = std::make_unique<TextureLayer>();
    // A planar projection divides by the size, so zero would produce infinities or NaN without
    // special handling.
    s->layers[0]->size = {0, 0, 0};  // zero size
    s->layers[0]->axis = 2;
    s->layerCount = 1;
    // A collinear face, and vertex 3 used by no face.
    SceneObject* object = Build(scene, {{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {5, 5, 5}}, {{0, 1, 2}}, {s}});
    // The collinear face has a zero cross product and vertex 3 has no faces to average, so both
    // normals risk a division by zero. The test asks for finite results, not for particular
    // values.
    object->Precalc(nullptr);
    EXPECT_TRUE(Finite(object->faces[0].normal));
    for (const Vertex& v : object->vertices) EXPECT_TRUE(Finite(v.normal));
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(std::isfinite(object->faces[0].firstU[k]));
        EXPECT_TRUE(std::isfinite(object->faces[0].firstV[k]));
    }
}

TEST(Precalc, FacesAreGroupedBySurface) {
    Scene scene;
    Surface* a = scene.AddSurface();
    Surface* b = scene.AddSurface();
    SceneObject* object = Build(
        scene, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}}, {a, b, a, b}});
    object->Precalc(nullptr);
    ASSERT_EQ(object->surfaceGroups.size(), 2u);
    int covered = 0;
    // Each group is a range in sortedFaces. The ranges must follow one another without gaps from 0
    // and together cover the four faces. Which surface comes first is left open here.
    for (const SurfaceGroup& group : object->surfaceGroups) {
        EXPECT_EQ(group.first, covered);
        for (int i = group.first; i < group.first + group.count; ++i)
            EXPECT_EQ(object->sortedFaces[i]->surface, group.surface);
        covered += group.count;
    }
    EXPECT_EQ(covered, 4);
    EXPECT_NE(object->surfaceGroups[0].surface, object->surfaceGroups[1].surface);
}

TEST(Precalc, SurfaceGroupsFollowTheScenesSurfaceOrderNotAddresses) {
    // Surfaces whose addresses run against their order in the scene: an
    // allocator may place a later surface lower, and the draw order (which
    // decides pixels where surfaces meet at equal depth) must not follow it.
    Scene scene;
    Surface placed[3];
    // These surfaces do not come from the scene, so their index is set by hand: placed[0] gets 2
    // and placed[2] gets 0. Array elements have rising addresses, so sorting by address would give
    // exactly the reverse of the expected order.
    for (uint32_t i = 0; i < 3; ++i) placed[i].sceneIndex = 2 - i;
    Surface* inSceneOrder[3] = {&placed[2], &placed[1], &placed[0]};
    // The faces use surfaces 1, 0, 2, 1, so keeping the order of first appearance would fail as
    // well. Surface 1 must collect its two faces from both ends of the list.
    SceneObject* object = Build(scene, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                        {{0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}},
                                        {inSceneOrder[1], inSceneOrder[0], inSceneOrder[2], inSceneOrder[1]}});
    object->Precalc(nullptr);
    ASSERT_EQ(object->surfaceGroups.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(object->surfaceGroups[i].surface, inSceneOrder[i]) << i;
    EXPECT_EQ(object->surfaceGroups[1].count, 2);
}

struct ProjectionCase {
    int axis;
    Vec3 corner;
    float u, v;
};

// Centre (0, 0, 0) and size (2, 2, 2): the shifted centre is (1, 1, 1).
TEST(Precalc, PlanarProjectionByAxis) {
    // The expected values fit (x - 1) / 2 and (y - 1) / 2 for x and y, and (-z - 1) / 2 for z,
    // which runs the other way. With axis x, the corner (0, 1, 1) gives U = (-1 - 1) / 2 = -1 and
    // V = (1 - 1) / 2 = 0.
    const ProjectionCase cases[] = {
        {2, {1, 1, 0}, 0, 0},   {2, {-1, -1, 0}, -1, -1},  // axis z: U from x, V from y
        {0, {0, 1, 1}, -1, 0},  {0, {0, -1, -1}, 0, -1},   // axis x: U from z, V from y
        {1, {1, 0, -1}, 0, 0},  {1, {-1, 0, 1}, -1, -1},   // axis y: U from x, V from z
    };
    for (const ProjectionCase& c : cases) {
        Scene scene;
        Surface* s = scene.AddSurface();
        s->layers[0] = std::make_unique<TextureLayer>();
        s->layers[0]->size = {2, 2, 2};
        s->layers[0]->axis = static_cast<uint8_t>(c.axis);
        s->layerCount = 1;
        // All three corners are the same point, so one expected pair serves for the whole face;
        // its normal plays no part.
        SceneObject* object = Build(scene, {{c.corner, c.corner, c.corner}, {{0, 1, 2}}, {s}});
        object->Precalc(nullptr);
        for (int k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(object->faces[0].firstU[k], c.u) << "axis " << c.axis;
            EXPECT_FLOAT_EQ(object->faces[0].firstV[k], c.v) << "axis " << c.axis;
        }
    }
}

TEST(Precalc, FileUVsStayForNonPlanarLayers) {
    Scene scene;
    Surface* s = scene.AddSurface();
    s->layers[0] = std::make_unique<TextureLayer>();
    s->layers[0]->projection = 5;
    s->layers[0]->size = {2, 2, 2};
    s->layerCount = 1;
    SceneObject* object = Build(scene, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, {s}});
    // Mesh carries no texture coordinates, so they are set on the face after Build and before
    // Precalc, which must leave them alone.
    object->faces[0].firstU[1] = 0.25f;
    object->faces[0].firstV[2] = 0.75f;
    object->Precalc(nullptr);
    EXPECT_EQ(object->faces[0].firstU[1], 0.25f);
    EXPECT_EQ(object->faces[0].firstV[2], 0.75f);
}

TEST(Precalc, EnvelopesMakeObjectsAnimated) {
    Scene scene;
    Surface* sized = scene.AddSurface();
    sized->layers[0] = std::make_unique<TextureLayer>();
    // An envelope on a single axis of the size is enough, and it holds no keys: its presence
    // counts, not its content.
    sized->layers[0]->sizeEnvelope[1] = std::make_unique<Envelope>();
    sized->layerCount = 1;
    Surface* fading = scene.AddSurface();
    fading->transparencyEnvelope = std::make_unique<Envelope>();
    Surface* plain = scene.AddSurface();
    // The null surface is a placeholder; each copy gets its own surface before it reaches Build.
    const Mesh triangle{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, {nullptr}};
    Mesh m1 = triangle, m2 = triangle, m3 = triangle;
    m1.surfaces = {sized};
    m2.surfaces = {fading};
    m3.surfaces = {plain};
    SceneObject* a = Build(scene, m1);
    SceneObject* b = Build(scene, m2);
    SceneObject* c = Build(scene, m3);
    scene.Precalc(nullptr);
    EXPECT_TRUE(a->flags & Animated);
    EXPECT_TRUE(b->flags & Animated);
    // The plain object shares the scene with the two animated ones, so the flag must be decided
    // per object.
    EXPECT_FALSE(c->flags & Animated);
    EXPECT_TRUE(fading->surfaceFlags & HasEnvelopes);
}

TEST(ScenePrecalc, DerivedListsAndCurrentCamera) {
    Scene scene;
    SceneObject* layer = scene.AddObject();
    SceneObject* early = scene.AddObject();
    // Hidden does not keep an action object off its list; `early` is still expected in
    // earlyActions.
    early->flags = Null | Hidden;
    early->actionPhase = 1;
    SceneObject* late = scene.AddObject();
    late->flags = Null;
    late->actionPhase = 2;
    SceneObject* inert = scene.AddObject();
    inert->flags = Null;
    SceneObject* second = scene.AddObject();
    Camera* first = scene.AddCamera();
    scene.AddCamera();
    scene.Precalc(nullptr);
    // The drawable objects keep their scene order although three Null objects stand between them.
    // The exact counts also prove that `inert`, a Null object with no action phase set, is in none
    // of the lists.
    ASSERT_EQ(scene.drawObjects.count(), 2u);
    EXPECT_EQ(scene.drawObjects[0], layer);
    EXPECT_EQ(scene.drawObjects[1], second);
    ASSERT_EQ(scene.earlyActions.count(), 1u);
    EXPECT_EQ(scene.earlyActions[0], early);
    ASSERT_EQ(scene.lateActions.count(), 1u);
    EXPECT_EQ(scene.lateActions[0], late);
    // With two cameras in the scene, the first one added becomes current.
    EXPECT_EQ(scene.currentCamera, first);
    (void)inert;
}

}  // namespace
