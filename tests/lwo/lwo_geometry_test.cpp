// The top-level walk and the geometry chunks, on writer-built files.

#include "lwo_test_helpers.h"

namespace {

using lwo::Bytes;
using lwo::ObjectWriter;
using lwotest::LwoTest;
using lwotest::OneTriangle;
using lwotest::SomePoints;

using LwoTopLevel = LwoTest;
using LwoGeometry = LwoTest;

// Each refusal must come before any record is made, so both counts are checked as well as the
// result. The cases share the fixture's scene with no Destroy between them, which means a record
// left by one case would also show up in those after it.
TEST_F(LwoTopLevel, OnlyLwo2FormsAreTaken) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> notForm = OneTriangle().Build();
    // Changes just the first byte of the id, so size, form type and chunks stay valid and the id
    // alone can cause the refusal.
    notForm[0] = 'C';  // "CORM"
    // The bare header claims 4 bytes of content, enough for a form type, but the file ends before
    // them.
    const Case cases[] = {
        {"LWOB form", OneTriangle().FormType("LWOB").Build()},
        {"other IFF form", OneTriangle().FormType("ILBM").Build()},
        {"not a FORM", notForm},
        {"empty file", {}},
        {"bare FORM header", {'F', 'O', 'R', 'M', 0, 0, 0, 4}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Load(c.bytes)) << c.what;
        EXPECT_EQ(scene.objectCount(), 0u) << c.what;
        EXPECT_EQ(scene.surfaceCount(), 0u) << c.what;
    }
}

TEST_F(LwoTopLevel, MissingArgumentsAreRefused) {
    // Uses a loader of its own, because the fixture's Load helper has no way to pass a null file
    // or a null scene.
    LwoLoader loader;
    auto file = lwotest::MakeFile(OneTriangle().Build());
    EXPECT_FALSE(loader.Load(nullptr, &scene));
    EXPECT_FALSE(loader.Load(file.get(), nullptr));
    EXPECT_EQ(scene.objectCount(), 0u);
}

// The walk has to step by the size in each chunk header and must not search for known ids. The
// TEXT body spells a PNTS chunk of size zero to catch a search. ZZZZ has 3 bytes and no pad, so
// the next chunk starts right after them; rounding the step up to 4 would lose the triangle and
// its tag.
TEST_F(LwoTopLevel, UnknownChunksAreSkippedByTheirSize) {
    ObjectWriter object;
    object.Chunk("DESC", Bytes().S0("a description"))
        .Tags({"T"})
        .Chunk("TEXT", Bytes().Raw({'P', 'N', 'T', 'S', 0, 0, 0, 0}))  // looks like a chunk, is not
        .Layer(0, "one")
        .BoundingBox({0, 0, 0}, {1, 1, 1})
        .Points(SomePoints(3))
        .Chunk("ZZZZ", Bytes().Raw({1, 2, 3}))  // odd size, no pad byte
        .Triangles({{0, 1, 2}})
        .SurfaceTags({{0, 0}});
    ASSERT_TRUE(Load(object));
    ASSERT_EQ(scene.objectCount(), 1u);
    // The points lie between the two unknown chunks, the face and its surface after the second, so
    // these checks show that the walk found its place again each time.
    EXPECT_EQ(Object(0)->vertexCount(), 3);
    EXPECT_EQ(Object(0)->faceCount(), 1u);
    EXPECT_EQ(Object(0)->faces[0].surface, SurfaceAt(0));
}

TEST_F(LwoTopLevel, FormSizeEndsTheWalk) {
    // A FORM size leaves out the 8 bytes of its own id and size, so the true value for this file
    // is full - 8.
    const size_t full = OneTriangle().Build().size();
    // The body is 4 bytes of type, 2 for the face and 2 for the tag. With the 8-byte header that
    // makes 16, and taking it off the FORM size puts the end exactly where PTAG begins, although
    // its bytes are still in the file.
    const size_t ptagChunk = 8 + 8;  // header, type, one VX face and one U2 tag
    ObjectWriter shortened = OneTriangle();
    shortened.FormSize(static_cast<uint32_t>(full - 8 - ptagChunk));  // the form ends before PTAG
    ASSERT_TRUE(Load(shortened));
    ASSERT_EQ(scene.objectCount(), 1u);
    EXPECT_EQ(Object(0)->faceCount(), 1u);
    // The surface exists because TAGS was read; it gets its name when a PTAG entry gives it to a
    // face.
    EXPECT_FALSE(SurfaceAt(0)->name);  // PTAG never read
}

// A FORM size that counts the pad byte after an odd-sized last chunk (with
// or without the byte in the file), or that runs a few bytes past the
// content, ends the walk after the last whole chunk: the object loads as if
// the size were right. A form that promises a whole chunk header more, or a
// last chunk cut short, still fails.
TEST_F(LwoTopLevel, FormSizeBeyondTheLastWholeChunkByLessThanAHeader) {
    // The writer adds no pad byte by itself, so the cases below can count one, write one, or do
    // both.
    const ObjectWriter odd = OneTriangle().Chunk("ZZZZ", Bytes().Raw({1, 2, 3}));  // odd size, last
    // Like a FORM size, this leaves out the first 8 bytes.
    const size_t oddBody = odd.Build().size() - 8;
    const size_t body = OneTriangle().Build().size() - 8;
    // The chunk's body is 8 bytes and 6 remain, while its header and the FORM size still claim the
    // full length.
    std::vector<uint8_t> cut = OneTriangle().Build();
    cut.resize(cut.size() - 2);  // inside the last chunk's body
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool loads;
    };
    // The limit is the 8 bytes of a chunk header. With 7 or fewer bytes promised past the last
    // chunk no header can follow, so the walk ends normally; with 8 the walk expects another
    // chunk, and the load fails because the content has run out.
    const Case cases[] = {
        {"true size", OneTriangle().Build(), true},
        {"pad byte counted, not written", ObjectWriter(odd).FormSize(static_cast<uint32_t>(oddBody + 1)).Build(), true},
        {"pad byte counted and written", ObjectWriter(odd).Raw(Bytes().Raw({0})).Build(), true},
        {"size 1 past the content", OneTriangle().FormSize(static_cast<uint32_t>(body + 1)).Build(), true},
        {"size 3 past the content", OneTriangle().FormSize(static_cast<uint32_t>(body + 3)).Build(), true},
        {"size 7 past the content", OneTriangle().FormSize(static_cast<uint32_t>(body + 7)).Build(), true},
        {"size a chunk header past the content", OneTriangle().FormSize(static_cast<uint32_t>(body + 8)).Build(),
         false},
        {"size 0xFFFFFFFF", OneTriangle().FormSize(0xFFFFFFFFu).Build(), false},
        {"last chunk cut short", cut, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Loading adds to the scene, so without this the object count would grow from case to
        // case.
        scene.Destroy();
        EXPECT_EQ(Load(c.bytes), c.loads);
        // Records made before a failure stay: the triangle comes before the
        // last chunk in every case.
        ASSERT_EQ(scene.objectCount(), 1u);
        EXPECT_EQ(Object(0)->vertexCount(), 3);
        EXPECT_EQ(Object(0)->faceCount(), 1u);
        // Just a lower bound, since failed loads are not held to an exact number of surfaces. Name
        // and assignment are also left to the loading cases, because the cut case ends inside the
        // PTAG chunk that would set them.
        ASSERT_GE(scene.surfaceCount(), 1u);
        if (c.loads) {
            EXPECT_EQ(scene.surfaceCount(), 1u);
            EXPECT_EQ(SurfaceAt(0)->name, std::optional<std::string>("Skin"));
            EXPECT_EQ(Object(0)->faces[0].surface, SurfaceAt(0));
        }
    }
}

// The stored layer number is the file's number plus one: 0, 3 and 1 become 1, 4 and 2. Objects
// stay in file order and are not sorted by that number.
TEST_F(LwoGeometry, LayersAreNumberedFromOneAndKeepTheirData) {
    ObjectWriter object;
    object.Layer(0, "first", 0, {1, 2, 3})
        .Points(SomePoints(3))
        .Layer(3, "fourth", 1, {}, 0)  // hidden, with a parent index after the name
        .Points(SomePoints(4))
        .Layer(1, "", 0, {}, 7);
    ASSERT_TRUE(Load(object, "thing.lwo"));
    ASSERT_EQ(scene.objectCount(), 3u);
    // The last layer has no PNTS chunk and an empty name; it must still become an object, with no
    // vertices.
    const struct {
        int16_t layer;
        const char* name;
        uint32_t flags;
        int32_t vertices;
    } expected[] = {{1, "first", 0, 3}, {4, "fourth", Hidden, 4}, {2, "", 0, 0}};
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Object(i)->layer, expected[i].layer);
        EXPECT_EQ(Object(i)->layerName, expected[i].name);
        EXPECT_EQ(Object(i)->fileName, "thing.lwo");
        EXPECT_EQ(Object(i)->flags, expected[i].flags);
        EXPECT_EQ(Object(i)->vertexCount(), expected[i].vertices);
        EXPECT_EQ(Object(i)->id, -1);
    }
    EXPECT_EQ(Object(0)->pivot.x, 1.0f);
    EXPECT_EQ(Object(0)->pivot.z, 3.0f);
    // The lookup takes the stored number, so 4 finds the layer written as 3, which is the second
    // object.
    EXPECT_EQ(scene.FindObjectLayer("thing.lwo", 4), Object(1));
}

// The chunk holds three 12-byte points and 4 bytes more. The count is the whole number of points,
// 40 / 12 = 3, and the rest is dropped without failing the load.
TEST_F(LwoGeometry, PointsAreReadInFileOrder) {
    ObjectWriter object;
    object.Layer(0).Chunk("PNTS", Bytes().Vec12(1, 2, 3).Vec12(4, 5, 6).Vec12(7, 8, 9).Raw({0, 0, 0, 0}));  // 40 bytes
    ASSERT_TRUE(Load(object));
    SceneObject* layer = Object(0);
    ASSERT_EQ(layer->vertexCount(), 3);
    EXPECT_EQ(layer->vertices[1].position.x, 4.0f);
    EXPECT_EQ(layer->vertices[2].position.z, 9.0f);
    // PNTS carries positions alone, so the texture coordinates stay zero until a vertex map sets
    // them.
    EXPECT_EQ(layer->vertices[2].u, 0.0f);
}

// Without a layer there is no object to hold geometry, so these chunks must be stepped over
// unread. Both the four-corner polygon and the one-dimensional map would fail the load if parsed,
// so success proves that neither was.
TEST_F(LwoGeometry, GeometryBeforeAnyLayerIsSkipped) {
    ObjectWriter object;
    object.Tags({"T"})
        .Points(SomePoints(3))
        .Polygons({{0, 1, 2, 0}})  // would fail if read
        .VertexMap("WGHT", 1, "weight", {{0, {1.0f}}})
        .Layer(0)
        .Points(SomePoints(3))
        .Triangles({{2, 1, 0}});
    ASSERT_TRUE(Load(object));
    ASSERT_EQ(scene.objectCount(), 1u);
    EXPECT_EQ(Object(0)->faceCount(), 1u);
}

TEST_F(LwoGeometry, TrianglesKeepTheirCornerOrderIncludingLongIndices) {
    // This is one more than the largest index used, 0xFF04, which is therefore the last valid
    // point.
    const uint32_t count = 0xFF05;  // indices from 0xFF00 on are written in four bytes
    ObjectWriter object;
    // The first triangle mixes four-byte and two-byte indices, so a wrong width at one corner
    // would shift those after it. The second uses 0xFEFF, the largest index that fits the short
    // form.
    object.Layer(0).Points(SomePoints(count)).Triangles({{0xFF04, 1, 0xFF00}, {2, 0xFEFF, 0}});
    ASSERT_TRUE(Load(object));
    SceneObject* layer = Object(0);
    ASSERT_EQ(layer->faceCount(), 2u);
    EXPECT_EQ(layer->faces[0].index[0], 0xFF04);
    EXPECT_EQ(layer->faces[0].index[1], 1);
    EXPECT_EQ(layer->faces[0].index[2], 0xFF00);
    EXPECT_EQ(layer->faces[1].index[1], 0xFEFF);
    EXPECT_EQ(layer->faces[1].index[2], 0);
}

// The corner count is the low 10 bits of its word and the flags are the upper 6. With all six set,
// a triangle's word is 0xFC03, and it must still be read as 3 corners. The PTCH polygon type is
// taken as well.
TEST_F(LwoGeometry, PolygonFlagsInTheCountAreIgnored) {
    ObjectWriter object;
    object.Layer(0).Points(SomePoints(3)).Polygons({{0, 1, 2}}, "PTCH", 0x3F);
    ASSERT_TRUE(Load(object));
    EXPECT_EQ(Object(0)->faceCount(), 1u);
}

// Polygons of four, two and one corners are tried. Each follows a valid triangle in the same
// chunk, so the second layer's zero faces show that a chunk adds its faces only if the whole of it
// can be read.
TEST_F(LwoGeometry, AnyPolygonButATriangleFailsTheWholeLoad) {
    for (const std::vector<uint32_t>& polygon :
         {std::vector<uint32_t>{0, 1, 2, 3}, std::vector<uint32_t>{0, 1}, std::vector<uint32_t>{0}}) {
        SCOPED_TRACE(polygon.size());
        scene.Destroy();
        ObjectWriter object;
        object.Tags({"T"})
            .Layer(0, "good")
            .Points(SomePoints(4))
            .Triangles({{0, 1, 2}})
            .SurfaceTags({{0, 0}})
            .Layer(1, "bad")
            .Points(SomePoints(4))
            .Polygons({{0, 1, 2}, polygon});
        EXPECT_FALSE(Load(object));
        // The first layer stays; the failing chunk made no faces.
        ASSERT_EQ(scene.objectCount(), 2u);
        EXPECT_EQ(Object(0)->faceCount(), 1u);
        // The first layer's PTAG was read before the failure, so its assignment stays as well.
        EXPECT_EQ(Object(0)->faces[0].surface, SurfaceAt(0));
        EXPECT_EQ(Object(1)->faceCount(), 0u);
    }
}

// An index is valid if it is below the number of points. With 3 points the highest is 2, and with
// none even 0 is out. In the last case index 4 is valid among 5 points and stops being so when a
// second PNTS chunk leaves 3, so checking while the polygons are read is not enough.
TEST_F(LwoGeometry, CornersOutsideThePointsRefuseTheFile) {
    struct Case {
        const char* what;
        ObjectWriter object;
    };
    Case cases[] = {
        {"index equal to the count", ObjectWriter().Layer(0).Points(SomePoints(3)).Triangles({{0, 1, 3}})},
        {"no points yet", ObjectWriter().Layer(0).Triangles({{0, 0, 0}})},
        {"points replaced by fewer", ObjectWriter().Layer(0).Points(SomePoints(5)).Triangles({{0, 1, 4}}).Points(SomePoints(3))},
    };
    for (Case& c : cases) {
        scene.Destroy();
        EXPECT_FALSE(Load(c.object)) << c.what;
        ASSERT_EQ(scene.objectCount(), 1u) << c.what;
        // Records stay in the scene after a failed load, so faces that remain must not point
        // outside the vertices. An object with no faces passes too.
        for (const Face& face : Object(0)->faces)
            for (int32_t index : face.index) EXPECT_LT(index, Object(0)->vertexCount()) << c.what;
    }
}

// Each tag makes one surface, in tag order, but the name is set when a PTAG entry assigns the
// surface to an existing face. The pair {7, 1} would name B if the face were not checked, and {0,
// 9} would disturb face 0 if the tag were not. Both are skipped without failing the load.
TEST_F(LwoGeometry, TagsMakeSurfacesNamedOnlyWhenAFaceUsesThem) {
    ObjectWriter object;
    object.Tags({"A", "B", "C"})
        .Layer(0)
        .Points(SomePoints(3))
        .Triangles({{0, 1, 2}, {0, 2, 1}, {1, 2, 0}})
        .SurfaceTags({{0, 0}, {1, 2}, {2, 2}, {7, 1}, {0, 9}});  // last two: no such face, no such tag
    ASSERT_TRUE(Load(object));
    // Exactly one per tag: every face has a tag here, so no default surface is added.
    ASSERT_EQ(scene.surfaceCount(), 3u);
    EXPECT_EQ(SurfaceAt(0)->name, "A");
    EXPECT_FALSE(SurfaceAt(1)->name);
    EXPECT_EQ(SurfaceAt(2)->name, "C");
    EXPECT_EQ(SurfaceAt(2)->tag, 2u);
    const Face* faces = Object(0)->faces.data();
    EXPECT_EQ(faces[0].surface, SurfaceAt(0));
    EXPECT_EQ(faces[1].surface, SurfaceAt(2));
    EXPECT_EQ(faces[2].surface, SurfaceAt(2));
    // The lookup goes by name, so a surface that never got one cannot be found.
    EXPECT_EQ(scene.FindSurface("B"), nullptr);
}

// The PART entry has the same layout as a surface entry. Read as one, it would move face 0 to B
// and give B its name.
TEST_F(LwoGeometry, OnlySurfaceTagChunksAssignSurfaces) {
    ObjectWriter object;
    object.Tags({"A", "B"})
        .Layer(0)
        .Points(SomePoints(3))
        .Triangles({{0, 1, 2}})
        .SurfaceTags({{0, 0}})
        .PolygonTags("PART", {{0, 1}});
    ASSERT_TRUE(Load(object));
    EXPECT_EQ(Object(0)->faces[0].surface, SurfaceAt(0));
    EXPECT_FALSE(SurfaceAt(1)->name);
}

// Two faces in two different layers have no tag. Both must get the same default surface, which
// comes after the tag's surface in the scene and is made once for the file, not once for each
// layer.
TEST_F(LwoGeometry, FacesWithoutATagShareOneDefaultSurface) {
    ObjectWriter object;
    object.Tags({"A"})
        .Layer(0)
        .Points(SomePoints(3))
        .Triangles({{0, 1, 2}, {2, 1, 0}})
        .SurfaceTags({{1, 0}})
        .Layer(1)
        .Points(SomePoints(3))
        .Triangles({{0, 1, 2}});
    ASSERT_TRUE(Load(object));
    ASSERT_EQ(scene.surfaceCount(), 2u);  // the tag's and the default
    Surface* fallback = SurfaceAt(1);
    EXPECT_EQ(Object(0)->faces[0].surface, fallback);
    EXPECT_EQ(Object(0)->faces[1].surface, SurfaceAt(0));
    EXPECT_EQ(Object(1)->faces[0].surface, fallback);
    EXPECT_FALSE(fallback->name);
    // A tag's surface starts with a diffuse of 0, so the default needs a level of its own.
    EXPECT_GT(fallback->diffuse, 0.0f);
    EXPECT_EQ(fallback->layerCount, 0u);
}

// Faces copy the coordinates of their points at the moment the polygons are read. A map that comes
// later still changes the points but no longer reaches faces already made.
TEST_F(LwoGeometry, VertexMapReachesFacesOnlyWhenItComesFirst) {
    const std::vector<lwo::UV> uvs = {{0, 0.1f, 0.2f}, {1, 0.3f, 0.4f}, {2, 0.5f, 0.6f}, {9, 1, 1}};  // 9: no such point
    ObjectWriter before;
    // Corners are in the order 2, 0, 1, so corner 0 takes point 2's u of 0.5, corner 1 takes point
    // 0's v of 0.2 and corner 2 takes point 1's u of 0.3.
    before.Layer(0).Points(SomePoints(3)).UvMap("uv", uvs).Triangles({{2, 0, 1}});
    ObjectWriter after;
    after.Layer(0).Points(SomePoints(3)).Triangles({{2, 0, 1}}).UvMap("uv", uvs);
    // Both files go into the same scene, so the first load is Object(0) and the second Object(1).
    ASSERT_TRUE(Load(before));
    ASSERT_TRUE(Load(after));
    for (SceneObject* layer : {Object(0), Object(1)}) {
        EXPECT_EQ(layer->vertices[1].u, 0.3f);
        EXPECT_EQ(layer->vertices[2].v, 0.6f);
    }
    const Face& mapped = Object(0)->faces[0];
    EXPECT_EQ(mapped.firstU[0], 0.5f);
    EXPECT_EQ(mapped.firstV[1], 0.2f);
    EXPECT_EQ(mapped.firstU[2], 0.3f);
    const Face& unmapped = Object(1)->faces[0];
    for (int corner = 0; corner < 3; ++corner) {
        EXPECT_EQ(unmapped.firstU[corner], 0.0f);
        EXPECT_EQ(unmapped.firstV[corner], 0.0f);
    }
}

// A map counts as texture coordinates by its dimension of 2, whatever its type or name. The second
// map lists point 1 alone, so point 0 keeps its 1 from the first map.
TEST_F(LwoGeometry, LaterTwoDimensionalMapsOverwriteEarlierOnes) {
    ObjectWriter object;
    object.Layer(0)
        .Points(SomePoints(2))
        .UvMap("first", {{0, 1, 1}, {1, 2, 2}})
        .VertexMap("ABCD", 2, "other kind", {{1, {5.0f, 6.0f}}});
    ASSERT_TRUE(Load(object));
    EXPECT_EQ(Object(0)->vertices[0].u, 1.0f);
    EXPECT_EQ(Object(0)->vertices[1].u, 5.0f);
    EXPECT_EQ(Object(0)->vertices[1].v, 6.0f);
}

// An entry names a point and a face, and changes the first corner of that face that uses the
// point. Entries that match nothing are skipped and the load goes on.
TEST_F(LwoGeometry, FaceMapChangesTheFirstMatchingCornerOnly) {
    ObjectWriter object;
    object.Layer(0)
        .Points(SomePoints(4))
        .UvMap("uv", {{1, 0.9f, 0.9f}})
        .Triangles({{0, 1, 2}, {1, 3, 1}})
        .FaceUvMap("uv", {{1, 0, 0.25f, 0.75f},   // corner 1 of face 0
                          {1, 1, 0.5f, 0.5f},     // corners 0 and 2 of face 1: only 0
                          {3, 0, 7.0f, 7.0f},     // point 3 is no corner of face 0
                          {0, 5, 7.0f, 7.0f},     // no face 5
                          {8, 0, 7.0f, 7.0f}});   // no point 8
    ASSERT_TRUE(Load(object));
    SceneObject* layer = Object(0);
    // The flag marks the whole layer, not single faces.
    EXPECT_TRUE(layer->flags & FaceUVs);
    const Face& first = layer->faces[0];
    EXPECT_EQ(first.firstU[0], 0.0f);
    EXPECT_EQ(first.firstU[1], 0.25f);
    EXPECT_EQ(first.firstV[1], 0.75f);
    EXPECT_EQ(first.firstU[2], 0.0f);
    const Face& second = layer->faces[1];
    EXPECT_EQ(second.firstU[0], 0.5f);
    // Corner 2 is point 1 again, but keeps the 0.9 copied from the point when the face was made.
    EXPECT_EQ(second.firstU[2], 0.9f);
    EXPECT_EQ(layer->vertices[1].u, 0.9f);  // the points keep their own map
}

// Maps with one or three values fail the load; they are not skipped as unknown chunks are. The
// face colour map has no entries, so its dimension alone must cause the failure.
TEST_F(LwoGeometry, MapsOfOtherDimensionsFailTheLoad) {
    struct Case {
        const char* what;
        ObjectWriter object;
    };
    Case cases[] = {
        {"weight map", ObjectWriter().Layer(0).Points(SomePoints(3)).VertexMap("WGHT", 1, "w", {{0, {1.0f}}})},
        {"morph map", ObjectWriter().Layer(0).Points(SomePoints(3)).VertexMap("MORF", 3, "m", {{0, {1, 2, 3}}})},
        {"face colour map",
         ObjectWriter().Layer(0).Points(SomePoints(3)).Triangles({{0, 1, 2}}).FaceVertexMap("RGB ", 3, "c", {})},
    };
    for (Case& c : cases) {
        scene.Destroy();
        EXPECT_FALSE(Load(c.object)) << c.what;
        EXPECT_EQ(scene.objectCount(), 1u) << c.what;
        EXPECT_FALSE(Object(0)->flags & FaceUVs) << c.what;
    }
}

TEST_F(LwoGeometry, ChunkRunningPastTheContentFailsAndKeepsEarlierRecords) {
    std::vector<uint8_t> bytes = OneTriangle().Layer(1).Points(SomePoints(3)).Build();
    // The 31 bytes would still hold two whole points, but the chunk is refused as a whole, so the
    // second layer ends with no vertices.
    bytes.resize(bytes.size() - 5);  // the last PNTS claims 36 bytes, 31 are there
    EXPECT_FALSE(Load(bytes));
    ASSERT_EQ(scene.objectCount(), 2u);
    EXPECT_EQ(Object(0)->faceCount(), 1u);
    EXPECT_EQ(Object(1)->vertexCount(), 0);
}

// The text runs to the end of the content without a zero byte. No surface may be made from the
// unfinished tag, while the layer read before it stays.
TEST_F(LwoGeometry, StringWithoutTerminatorAtTheEndFailsTheLoad) {
    ObjectWriter object;
    object.Layer(0).Chunk("TAGS", Bytes().Raw({'a', 'b', 'c'}));
    EXPECT_FALSE(Load(object));
    EXPECT_EQ(scene.surfaceCount(), 0u);
    EXPECT_EQ(scene.objectCount(), 1u);
}

}  // namespace
