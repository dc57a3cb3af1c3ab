// Real LightWave files (written by LightWave and Modo), and damaged copies
// of them.

#include "lwo_test_helpers.h"

namespace {

using lwotest::LwoTest;
using lwotest::ReadFixture;

using LwoRealFiles = LwoTest;

// What every load must leave, whatever the file held: faces that point at a
// surface and at points of their own layer, and at most two image layers.
void ExpectDrawable(const Scene& scene) {
    for (SceneObject* object : scene.objects) {
        for (const Face& face : object->faces) {
            ASSERT_NE(face.surface, nullptr);
            for (int32_t index : face.index) {
                ASSERT_GE(index, 0);
                ASSERT_LT(index, object->vertexCount());
            }
        }
    }
    for (Surface* surface : scene.surfaces) ASSERT_LE(surface->layerCount, 2u);
}

TEST_F(LwoRealFiles, TriangulatedObjectsLoad) {
    const struct {
        const char* file;
        int32_t points;
        uint32_t triangles;
        const char* surface;
    } cases[] = {
        {"lightwave/simple_cube.lwo", 8, 12, "Default"},
        {"lightwave/boxuv.lwo", 24, 12, "boxSurface"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        scene.Destroy();
        const std::vector<uint8_t> bytes = ReadFixture(c.file);
        ASSERT_FALSE(bytes.empty());
        ASSERT_TRUE(Load(bytes, c.file));
        ASSERT_EQ(scene.objectCount(), 1u);
        SceneObject* layer = Object(0);
        EXPECT_EQ(layer->layer, 1);
        EXPECT_EQ(layer->fileName, c.file);
        EXPECT_EQ(layer->vertexCount(), c.points);
        EXPECT_EQ(layer->faceCount(), c.triangles);
        Surface* surface = scene.FindSurface(c.surface);
        ASSERT_NE(surface, nullptr);
        for (const Face& face : layer->faces) EXPECT_EQ(face.surface, surface);
        EXPECT_GT(surface->diffuse, 0.0f);
        ExpectDrawable(scene);
    }
}

TEST_F(LwoRealFiles, TexturedBoxHasItsMapClipAndImageLayer) {
    ASSERT_TRUE(Load(ReadFixture("lightwave/boxuv.lwo"), "boxuv.lwo"));
    ASSERT_EQ(system.textureCache.referenceCount(), 1u);
    EXPECT_EQ(Reference(0), "boxuv.png");
    Surface* surface = scene.FindSurface("boxSurface");
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->layerCount, 1u);
    EXPECT_EQ(surface->layers[0]->imageName, "boxuv.png");
    // The map comes before the polygons, so the faces carry its coordinates.
    SceneObject* layer = Object(0);
    bool anyMapped = false;
    for (const Face& face : layer->faces) {
        for (int corner = 0; corner < 3; ++corner) {
            const Vertex& vertex = layer->vertices[face.index[corner]];
            EXPECT_EQ(face.firstU[corner], vertex.u);
            EXPECT_EQ(face.firstV[corner], vertex.v);
            anyMapped = anyMapped || vertex.u != 0.0f || vertex.v != 0.0f;
        }
    }
    EXPECT_TRUE(anyMapped);
}

TEST_F(LwoRealFiles, WeightMapInSecondLayerRefusesButKeepsTheFirst) {
    EXPECT_FALSE(Load(ReadFixture("lightwave/hierarchy.lwo"), "hierarchy.lwo"));
    ASSERT_GE(scene.objectCount(), 1u);
    SceneObject* first = Object(0);
    EXPECT_EQ(first->layer, 4);  // file layer 3
    EXPECT_EQ(first->layerName, "ChildOfRoot0");
    EXPECT_EQ(first->vertexCount(), 8);
    EXPECT_EQ(first->faceCount(), 12u);
    EXPECT_EQ(first->faces[0].surface, scene.FindSurface("BoxOnLayer3"));
    ExpectDrawable(scene);
}

TEST_F(LwoRealFiles, QuadsAreRefusedAndEarlierRecordsStay) {
    EXPECT_FALSE(Load(ReadFixture("lightwave/quads_box.lwo"), "quads_box.lwo"));
    ASSERT_EQ(scene.objectCount(), 1u);
    EXPECT_EQ(Object(0)->vertexCount(), 8);
    EXPECT_EQ(Object(0)->faceCount(), 0u);
    EXPECT_EQ(scene.surfaceCount(), 2u);  // one per tag, never named
    EXPECT_EQ(scene.FindSurface("Default"), nullptr);
}

// Damaged copies: cut at every length, and with bytes changed. None may crash
// or read outside its content (ASan and UBSan builds check that); a cut copy
// is always refused, since its FORM size promises more than there is.
class LwoDamagedFiles : public LwoTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LwoDamagedFiles, TruncatedCopiesAreRefused) {
    const std::vector<uint8_t> whole = ReadFixture(GetParam());
    ASSERT_FALSE(whole.empty());
    for (size_t length = 0; length < whole.size(); ++length) {
        scene.Destroy();
        EXPECT_FALSE(Load(std::vector<uint8_t>(whole.begin(), whole.begin() + length))) << length;
        ExpectDrawable(scene);
        if (HasFatalFailure()) return;
    }
}

TEST_P(LwoDamagedFiles, ChangedBytesNeverBreakTheLoader) {
    const std::vector<uint8_t> whole = ReadFixture(GetParam());
    ASSERT_FALSE(whole.empty());
    const uint8_t changes[] = {0x01, 0x80, 0xFF};
    for (size_t at = 0; at < whole.size(); ++at) {
        for (uint8_t change : changes) {
            std::vector<uint8_t> damaged = whole;
            damaged[at] = change == 0xFF ? 0xFF : static_cast<uint8_t>(damaged[at] ^ change);
            scene.Destroy();
            Load(damaged);
            ExpectDrawable(scene);
            if (HasFatalFailure()) return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LwoDamagedFiles,
                         ::testing::Values("lightwave/simple_cube.lwo", "lightwave/boxuv.lwo",
                                           "lightwave/hierarchy.lwo", "lightwave/quads_box.lwo"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param + 10;  // after "lightwave/"
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
