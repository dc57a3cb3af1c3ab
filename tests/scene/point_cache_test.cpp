// Point caches (MDD) and morph targets: loading a cache onto an object, and
// the positions and normals the deformation writes for a time.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mdd/writer.h"
#include "tests/lws/lws_test_support.h"
#include "tests/support/constant_envelope.h"

namespace {

// A unit square in the x-y plane (`flat`) or the x-z plane, four points and
// two triangles on one surface, with UVs from the file.
SceneObject* AddSquare(Scene& scene, Surface* surface, bool flat, Vec3 offset = {}) {
    // The flat square has corners (0,0,0), (1,0,0), (1,1,0), (0,1,0); the other one puts the same
    // 1s in z instead of y. Vertices go in with empty normals, so a caller that compares normals
    // has to run Precalc first.
    SceneObject* object = scene.AddObject();
    const Vec3 corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, flat ? 1.0f : 0.0f, flat ? 0.0f : 1.0f},
                             {0, flat ? 1.0f : 0.0f, flat ? 0.0f : 1.0f}};
    for (int i = 0; i < 4; ++i) {
        Vec3 p = corners[i];
        p.Set(p.x + offset.x, p.y + offset.y, p.z + offset.z);
        object->vertices.push_back(Vertex{p, {}, 0, 0});
    }
    // Both triangles share the diagonal from corner 0 to corner 2 and wind the same way, so all
    // four vertices end up with one common normal.
    for (auto tri : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
        Face face;
        for (int k = 0; k < 3; ++k) {
            face.index[k] = tri[k];
            // U depends on the vertex number, 0.75 for vertex 3 for instance, while the vertex
            // itself carries u = 0. A UV that gets overwritten or taken from the vertex therefore
            // shows up in a comparison.
            face.firstU[k] = 0.25f * static_cast<float>(tri[k]);
            face.firstV[k] = 0.5f;
        }
        face.surface = surface;
        object->faces.push_back(face);
    }
    return object;
}

void ExpectNear(const Vec3& actual, const Vec3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

class PointCache : public LwsTest {
protected:
    PointCache() {
        surface = scene.AddSurface();
        surface->layers[0] = std::make_unique<TextureLayer>();
        surface->layers[0]->projection = 1;  // UVs from the file
        surface->layerCount = 1;
    }

    // Sample s, point p of the test caches.
    static Vec3 At(int s, int p) {
        // At(2, 3) is (23, -2, 6). With fewer than ten points per sample, x differs for every pair
        // of sample and point, so a value read from the wrong place cannot pass as the right one.
        return Vec3{static_cast<float>(s * 10 + p), static_cast<float>(-s), static_cast<float>(p) * 2.0f};
    }

    // Sample 0 lies at time 0 and sample 1 at `step`, so the second sample time equals the spacing
    // that the loader has to turn into frames.
    static std::vector<uint8_t> Cache(int samples, int points, float step) {
        mdd::PointCache cache;
        for (int s = 0; s < samples; ++s) {
            std::vector<mdd::Point> positions;
            for (int p = 0; p < points; ++p) positions.push_back({At(s, p).x, At(s, p).y, At(s, p).z});
            cache.AddSample(step * static_cast<float>(s), positions);
        }
        return cache.Bytes();
    }

    // A square with the cache "c.mdd" starting at `startFrame`, precalculated.
    SceneObject* Cached(const std::vector<uint8_t>& bytes, int32_t startFrame) {
        // The bytes must be put and mounted before Precalc, because that call reads the cache
        // through fileSystem. It may also drop object->mdd, so callers check the pointer before
        // they use it.
        Put("c.mdd", bytes);
        Mount();
        SceneObject* object = AddSquare(scene, surface, true);
        object->mdd = std::make_unique<MddCache>();
        object->mdd->enabled = 1;
        object->mdd->startFrame = startFrame;
        std::snprintf(object->mdd->fileName, sizeof object->mdd->fileName, "c.mdd");
        object->Precalc(&fileSystem);
        return object;
    }

    Surface* surface;
};

// The expected values follow from 30 frames per second: framesPerSample is the step times 30, cut
// to an integer, and lengthFrames is that times the number of samples minus one. For step 0.2 and
// 11 samples this gives 6 and 10 * 6 = 60.
TEST_F(PointCache, FrameStepAndLengthComeFromTheSecondSampleTime) {
    struct Case {
        float step;  // seconds between samples
        int samples;
        int32_t framesPerSample, lengthFrames;
    };
    const Case cases[] = {
        {0.1f, 4, 3, 9}, {0.5f, 2, 15, 15}, {1.0f, 3, 30, 60}, {0.05f, 5, 1, 4},  // 1.5 frames truncate to 1
        {0.2f, 11, 6, 60},
    };
    for (const Case& c : cases) {
        SceneObject* object = Cached(Cache(c.samples, 4, c.step), 0);
        ASSERT_TRUE(object->mdd) << c.step;
        EXPECT_EQ(object->mdd->framesPerSample, c.framesPerSample) << c.step;
        EXPECT_EQ(object->mdd->lengthFrames, c.lengthFrames) << c.step;
        EXPECT_EQ(object->mdd->sampleCount, c.samples);
        EXPECT_EQ(object->mdd->pointCount, 4);
        // Positions are stored as one flat run of floats, three per point: 4 samples of 4 points
        // make 48.
        EXPECT_EQ(object->mdd->samples.size(), static_cast<size_t>(c.samples * 4 * 3));
        EXPECT_TRUE(object->flags & Animated);
    }
}

TEST_F(PointCache, PositionsFollowTheSamplesFromTheStartFrame) {
    SceneObject* object = Cached(Cache(4, 4, 0.1f), 10);  // 3 frames per sample, 9 frames long
    ASSERT_TRUE(object->mdd);
    const std::vector<Vertex> original = object->vertices;
    // Taken before the first Deform, so it is the normal that Precalc worked out and can be
    // compared after all the calls below.
    const Vec3 normal = object->deformedVertices[0].normal;

    // One frame before the start frame, the cache has no say yet and the object shows its own
    // shape.
    object->Deform(9.0f);
    for (int p = 0; p < 4; ++p) ExpectNear(object->deformedVertices[p].position, original[p].position, "time 9");

    object->Deform(10.0f);
    for (int p = 0; p < 4; ++p) ExpectNear(object->deformedVertices[p].position, At(0, p), "time 10");

    // 4.5 / 3 = 1.5 picks sample 1 with a weight of one half. For point 0 that is (15, -1.5, 0),
    // between (10, -1, 0) and (20, -2, 0).
    object->Deform(14.5f);  // 4.5 frames in: halfway from sample 1 to sample 2
    for (int p = 0; p < 4; ++p) {
        const Vec3 a = At(1, p), b = At(2, p);
        ExpectNear(object->deformedVertices[p].position, Vec3{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2},
                   "time 14.5");
    }

    object->Deform(19.0f);  // the end of the cache: the last sample
    for (int p = 0; p < 4; ++p) ExpectNear(object->deformedVertices[p].position, At(3, p), "time 19");

    object->Deform(20.0f);  // past the end: the positions of time 19 stay
    for (int p = 0; p < 4; ++p) ExpectNear(object->deformedVertices[p].position, At(3, p), "time 20");

    ExpectNear(object->deformedVertices[0].normal, normal, "normals are not touched");
    EXPECT_EQ(object->deformedVertices[2].u, original[2].u);
}

// The number of points moved is the smaller of the cache's point count and the object's vertex
// count, tried here from both sides: two points for four vertices, then nine points for four.
TEST_F(PointCache, OnlyTheVerticesBothHaveAreMoved) {
    SceneObject* fewer = Cached(Cache(2, 2, 0.1f), 0);
    ASSERT_TRUE(fewer->mdd);
    fewer->Deform(0.0f);
    ExpectNear(fewer->deformedVertices[1].position, At(0, 1), "a cached point");
    ExpectNear(fewer->deformedVertices[2].position, fewer->vertices[2].position, "a point the cache lacks");

    SceneObject* more = Cached(Cache(2, 9, 0.1f), 0);
    ASSERT_TRUE(more->mdd);
    // Frame 3 is exactly sample 1. Finding it means stepping over all nine points of sample 0; a
    // step of four, the vertex count, would land on sample 0, point 7 instead.
    more->Deform(3.0f);
    ASSERT_EQ(more->deformedVertices.size(), 4u);
    ExpectNear(more->deformedVertices[3].position, At(1, 3), "the last vertex");
}

// A cache that cannot be played leaves a plain object: no cache, not
// animated, drawn unmoved by the deformation.
TEST_F(PointCache, UnplayableCachesAreDropped) {
    const std::vector<uint8_t> good = Cache(3, 4, 0.1f);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Each entry breaks one condition. A step of 0.02 gives 0.6 frames, which truncates to 0. In
    // "length beyond int" the step of 4e7 seconds still fits as 1.2e9 frames, but two such steps
    // make 2.4e9, above the int32 limit of 2147483647; it has no points, so its three floats are
    // all sample times. The two 0xFFFFFFFF counts ask for far more data than follows, so sizes
    // must be checked before they are used to allocate or read.
    std::vector<Case> cases = {
        {"empty", {}},
        {"header only", mdd::RawBytes(3, 4, {})},
        {"one sample", Cache(1, 4, 0.1f)},
        {"no samples", mdd::RawBytes(0, 4, {})},
        {"step below one frame", Cache(3, 4, 0.02f)},
        {"negative step", Cache(3, 4, -0.1f)},
        {"NaN step", mdd::RawBytes(2, 1, {0.0f, NAN, 1, 2, 3, 4, 5, 6})},
        {"huge step", mdd::RawBytes(2, 1, {0.0f, 1e30f, 1, 2, 3, 4, 5, 6})},
        {"length beyond int", mdd::RawBytes(3, 0, {0.0f, 4e7f, 0.0f})},
        {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"point count beyond the file", mdd::RawBytes(2, 0xFFFFFFFFu, {0.0f, 0.1f, 1, 2, 3})},
        {"sample count beyond the file", mdd::RawBytes(0xFFFFFFFFu, 1, {0.0f, 0.1f, 1, 2, 3})},
    };
    for (const Case& c : cases) {
        SceneObject* object = Cached(c.bytes, 0);
        EXPECT_FALSE(object->mdd) << c.what;
        EXPECT_FALSE(object->flags & Animated) << c.what;
        // Deform must still work on an object whose cache was dropped, and leave the positions as
        // they are in `vertices`.
        object->Deform(5.0f);
        ExpectNear(object->deformedVertices[1].position, object->vertices[1].position, c.what);
    }

    // A cache that is not in the data at all.
    Mount();
    SceneObject* object = AddSquare(scene, surface, true);
    object->mdd = std::make_unique<MddCache>();
    // The name was never put into the data, so here the lookup itself fails, not the parsing.
    std::snprintf(object->mdd->fileName, sizeof object->mdd->fileName, "gone.mdd");
    object->Precalc(&fileSystem);
    EXPECT_FALSE(object->mdd);
    EXPECT_FALSE(object->flags & Animated);
}

TEST_F(PointCache, SceneFileReferenceIsLoadedByThePrecalculation) {
    Put("cube.lwo", ObjectWithLayers(1));
    Put("wave.mdd", Cache(4, 4, 0.1f));
    lws::SceneWriter writer;
    // The scene names the cache with a full path that mixes both kinds of slash. Just the part
    // after the last one is kept, as the fileName check below shows.
    writer.LoadObjectLayer(1, "cube.lwo").PointCache("C:\\caches/wave.mdd", 5).AddCamera();
    ASSERT_TRUE(Load(writer));
    scene.Precalc(&fileSystem);
    SceneObject* object = scene.objects[0];
    ASSERT_TRUE(object->mdd);
    EXPECT_STREQ(object->mdd->fileName, "wave.mdd");
    EXPECT_EQ(object->mdd->startFrame, 5);
    EXPECT_EQ(object->mdd->framesPerSample, 3);
    EXPECT_TRUE(object->flags & Animated);
    // Start frame 5 plus 3 frames per sample puts sample 1 at frame 8, where point 2 is (12, -1,
    // 4).
    object->Deform(8.0f);
    ExpectNear(object->deformedVertices[2].position, At(1, 2), "sample 1 at frame 8");
}

// ------------------------------------------------------------------ morphs

class Morph : public PointCache {
protected:
    void SetUp() override {
        object = AddSquare(scene, surface, true);
        target = AddSquare(scene, surface, false, {2, 3, 4});
        object->morphTarget = target;
        object->flags |= Animated;
        // Both objects need their own Precalc, since the tests compare against the normals of
        // both.
        object->Precalc(&fileSystem);
        target->Precalc(&fileSystem);
    }

    SceneObject* object = nullptr;
    SceneObject* target = nullptr;
};

TEST_F(Morph, AmountBlendsPositionsAndNormalsTowardsTheTarget) {
    // Amounts below 0 and above 1 are not clamped: at 1.5 vertex 2 goes past the target to (4, 4,
    // 7.5). The same object is deformed again and again, so every result must start from
    // `vertices`, not from the previous result.
    for (float amount : {0.0f, 0.5f, 1.0f, 1.5f, -0.5f}) {
        object->channels[MorphAmountChannel] = Constant(amount);
        object->Deform(3.0f);
        EXPECT_FLOAT_EQ(object->morphAmount, amount);
        for (int i = 0; i < 4; ++i) {
            const Vertex& own = object->vertices[i];
            const Vertex& other = target->vertices[i];
            auto blend = [amount](const Vec3& a, const Vec3& b) {
                return Vec3{a.x + (b.x - a.x) * amount, a.y + (b.y - a.y) * amount, a.z + (b.z - a.z) * amount};
            };
            const std::string what = "amount " + std::to_string(amount) + " vertex " + std::to_string(i);
            ExpectNear(object->deformedVertices[i].position, blend(own.position, other.position), what);
            // The blended normal is not brought back to unit length. At 0.5 it is (0, -0.5, 0.5),
            // about 0.71 long.
            ExpectNear(object->deformedVertices[i].normal, blend(own.normal, other.normal), what);
            EXPECT_EQ(object->deformedVertices[i].u, own.u);
        }
    }
    // The two ends are the objects themselves.
    object->channels[MorphAmountChannel] = Constant(1.0f);
    object->Deform(0.0f);
    ExpectNear(object->deformedVertices[3].position, target->vertices[3].position, "amount 1");
    ExpectNear(object->deformedVertices[3].normal, target->vertices[3].normal, "amount 1");
}

TEST_F(Morph, FileTextureCoordinatesAreKept) {
    object->channels[MorphAmountChannel] = Constant(0.5f);
    // A copy, so that the face can be compared with its state before Deform.
    const Face before = object->faces[1];
    object->Deform(1.0f);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(object->faces[1].firstU[k], before.firstU[k]);
        EXPECT_EQ(object->faces[1].firstV[k], before.firstV[k]);
    }
}

TEST_F(Morph, ATargetWithFewerVerticesMorphsOnlyTheCommonOnes) {
    // The target shrinks after both objects were precalculated, so the limit has to hold when
    // Deform runs. Vertex 1 moves to (3, 3, 4) while vertex 2 stays at (1, 1, 0).
    target->vertices.resize(2);
    object->channels[MorphAmountChannel] = Constant(1.0f);
    object->Deform(0.0f);
    ExpectNear(object->deformedVertices[1].position, target->vertices[1].position, "common vertex");
    ExpectNear(object->deformedVertices[2].position, object->vertices[2].position, "vertex the target lacks");
}

TEST_F(Morph, WithoutAnAmountChannelTheObjectKeepsItsShape) {
    // The target is set, but without a channel the amount counts as 0, so nothing moves towards
    // it.
    object->Deform(2.0f);
    EXPECT_EQ(object->morphAmount, 0.0f);
    ExpectNear(object->deformedVertices[2].position, object->vertices[2].position, "no channel");
}

TEST_F(Morph, ACacheOverwritesMorphedPositionsButNotNormals) {
    Put("c.mdd", Cache(2, 4, 0.1f));
    Mount();
    object->mdd = std::make_unique<MddCache>();
    std::snprintf(object->mdd->fileName, sizeof object->mdd->fileName, "c.mdd");
    // SetUp has already run Precalc, so the cache is loaded directly here.
    ASSERT_TRUE(object->LoadMDD(&fileSystem));
    object->channels[MorphAmountChannel] = Constant(1.0f);
    // Morph and cache both apply at this frame. The morph alone would put vertex 1 at (3, 3, 4);
    // the cache is written after it and leaves (1, 0, 2). The cache holds no normals, so the
    // morphed one, (0, -1, 0), remains.
    object->Deform(0.0f);
    ExpectNear(object->deformedVertices[1].position, At(0, 1), "cache position");
    ExpectNear(object->deformedVertices[1].normal, target->vertices[1].normal, "morphed normal");
}

}  // namespace
