// Clips, envelopes, their lookup and their copies.

#include "lwo_test_helpers.h"

namespace {

using lwo::Bytes;
using lwo::ClipBody;
using lwo::EnvelopeBody;
using lwo::ObjectWriter;
using lwo::SurfaceBody;
using lwotest::LwoTest;
using lwotest::OneTriangle;

using LwoClips = LwoTest;
using LwoEnvelopes = LwoTest;

// A name is what follows the last slash, backslash or colon, so "D:plain.pcx" gives "plain.pcx"
// and "bare.jpg" stays whole. "dir/" leaves nothing after its separator, yet the empty name still
// counts as a registration, since six references are expected for six paths.
TEST_F(LwoClips, StillNamesAreRegisteredWithoutTheirPath) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"C:\\textures\\wood\\oak.jpg", "oak.jpg"},
        {"Images:walls/brick.png", "brick.png"},
        {"/home/artist/sky.bmp", "sky.bmp"},
        {"D:plain.pcx", "plain.pcx"},
        {"bare.jpg", "bare.jpg"},
        {"dir/", ""},
    };
    ObjectWriter object;
    uint32_t index = 1;
    // Clip numbers start at 1 but references are read back from 0. The cache keeps file order, so
    // clip i + 1 is compared with cases[i].
    for (const auto& c : cases) object.StillClip(index++, c.path);
    ASSERT_TRUE(Load(object));
    ASSERT_EQ(system.textureCache.referenceCount(), std::size(cases));
    for (uint32_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Reference(i), cases[i].name);
}

// Both paths reduce to "wood.jpg". The expected count of 2 means that registering does not merge
// equal names, even when the folders differ.
TEST_F(LwoClips, EveryStillClipRegistersEvenTheSameName) {
    ObjectWriter object;
    object.StillClip(1, "a/wood.jpg").StillClip(2, "b/wood.jpg");
    ASSERT_TRUE(Load(object));
    ASSERT_EQ(system.textureCache.referenceCount(), 2u);
    EXPECT_EQ(Reference(0), "wood.jpg");
    EXPECT_EQ(Reference(1), "wood.jpg");
}

// Clip 1 holds just an image sequence, so nothing is registered for it. Clip 2 puts its still
// after a brightness and an unknown "ZZZZ" record, so the loader has to step over both to reach
// the name.
TEST_F(LwoClips, OnlyStillClipsAreRecordedForImageBlocks) {
    ObjectWriter object = OneTriangle();
    object.Clip(1, ClipBody().ImageSequence(3, 0, 0, 0, "seq", ".png"))
        .Clip(2, ClipBody().Brightness(0.5f).Sub("ZZZZ", Bytes().U4(1)).Still("x:\\maps\\color.png"))
        .Surface("Skin", SurfaceBody()
                             .Block(lwo::BlockBody().ImageMap().Image(1))
                             .Block(lwo::BlockBody().ImageMap().Image(2)));
    ASSERT_TRUE(Load(object));
    ASSERT_EQ(system.textureCache.referenceCount(), 1u);
    EXPECT_EQ(Reference(0), "color.png");
    Surface* surface = SurfaceAt(0);
    // The block whose clip has no still name keeps its layer, with imageName testing false. If it
    // were dropped, "color.png" would move from layers[1] to layers[0].
    ASSERT_EQ(surface->layerCount, 2u);
    EXPECT_FALSE(surface->layers[0]->imageName);
    EXPECT_EQ(surface->layers[1]->imageName, "color.png");
}

TEST_F(LwoClips, ShortTailOfAClipIsIgnored) {
    ObjectWriter object;
    // The raw bytes are a record tag with no size or content after it. The name read before them
    // must survive, and the load must still succeed.
    object.Chunk("CLIP", Bytes().U4(1).Sub("STIL", Bytes().S0("a.png")).Raw({'S', 'T', 'I', 'L'}));
    ASSERT_TRUE(Load(object));
    ASSERT_EQ(system.textureCache.referenceCount(), 1u);
    EXPECT_EQ(Reference(0), "a.png");
}

// The scene is built on its own and the loader is called directly, so the fixture's cache must
// stay at 0 references. The layer still gets "q.png", which shows that image names don't depend on
// registration.
TEST_F(LwoClips, WithoutASystemNothingIsRegisteredAndLayersKeepTheirImage) {
    Scene detached;
    ObjectWriter object = OneTriangle();
    object.StillClip(4, "p/q.png").Surface("Skin", SurfaceBody().Block(lwo::BlockBody().ImageMap().Image(4)));
    auto file = lwotest::MakeFile(object.Build());
    LwoLoader loader;
    ASSERT_TRUE(loader.Load(file.get(), &detached));
    EXPECT_EQ(system.textureCache.referenceCount(), 0u);
    EXPECT_EQ(detached.surfaces[0]->layers[0]->imageName, "q.png");
}

struct KeyCase {
    float seconds;
    float frames;
};

TEST_F(LwoEnvelopes, KeyTimesBecomeEngineFrames) {
    const KeyCase cases[] = {{0.0f, 0.0f}, {1.0f, 30.0f}, {2.5f, 75.0f}, {-1.0f, -30.0f}};
    EnvelopeBody body;
    // Values are ten times the seconds, so the key at 2.5 must load as time 75 and value 25. A
    // value wrongly scaled by the frame rate would show.
    for (const KeyCase& c : cases) body.Key(c.seconds, c.seconds * 10.0f);
    ObjectWriter object = OneTriangle();
    // The second argument of Diffuse names envelope 1. The test reads the keys through the
    // surface, so without this reference there would be nothing to inspect.
    object.Envelope(1, body).Surface("Skin", SurfaceBody().Diffuse(0.5f, 1));
    ASSERT_TRUE(Load(object));
    const Envelope* envelope = SurfaceAt(0)->diffuseEnvelope.get();
    ASSERT_NE(envelope, nullptr);
    ASSERT_EQ(envelope->keyCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(envelope->keys[i].time, cases[i].frames);
        EXPECT_EQ(envelope->keys[i].value, cases[i].seconds * 10.0f);
    }
}

// A scene with no system attached uses the same rate, so a key at 2 seconds lands on frame 60.
TEST_F(LwoEnvelopes, WithoutASystemTimesConvertAtThirtyFramesPerSecond) {
    Scene detached;
    ObjectWriter object = OneTriangle();
    object.Envelope(1, EnvelopeBody().Key(2.0f, 1.0f)).Surface("Skin", SurfaceBody().Diffuse(0.5f, 1));
    auto file = lwotest::MakeFile(object.Build());
    LwoLoader loader;
    ASSERT_TRUE(loader.Load(file.get(), &detached));
    EXPECT_EQ(detached.surfaces[0]->diffuseEnvelope->keys[0].time, 60.0f);
}

// A span shapes the key just before it. HERM stores its two parameters as tangents, and LINE sets
// the shape but drops its 9.0s. The other four types leave the key present with no interpolation
// and zero tangents.
TEST_F(LwoEnvelopes, SpanTypesSetTheShapeOfTheirKey) {
    struct SpanCase {
        const char* type;
        std::initializer_list<float> parameters;
        int32_t shape;
        float in;
        float out;
    };
    const SpanCase cases[] = {
        {"HERM", {0.25f, 0.75f}, Hermite, 0.25f, 0.75f},
        {"LINE", {9.0f, 9.0f}, Linear, 0.0f, 0.0f},
        {"TCB ", {0.1f, 0.2f, 0.3f}, InterpolationNone, 0.0f, 0.0f},
        {"BEZI", {0.1f, 0.2f}, InterpolationNone, 0.0f, 0.0f},
        {"BEZ2", {0.1f, 0.2f, 0.3f, 0.4f}, InterpolationNone, 0.0f, 0.0f},
        {"STEP", {}, InterpolationNone, 0.0f, 0.0f},
    };
    EnvelopeBody body;
    body.Span("HERM", {5.0f, 5.0f});  // before any key: nothing to shape
    // Keys and spans alternate, so key i belongs to cases[i]. That pairing holds only if the
    // leading span made no key, which the key count below confirms.
    for (const SpanCase& c : cases) body.Key(1.0f, 2.0f).Span(c.type, c.parameters);
    ObjectWriter object = OneTriangle();
    object.Envelope(1, body).Surface("Skin", SurfaceBody().Diffuse(0.5f, 1));
    ASSERT_TRUE(Load(object));
    const Envelope* envelope = SurfaceAt(0)->diffuseEnvelope.get();
    ASSERT_EQ(envelope->keyCount(), static_cast<int32_t>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].type);
        EXPECT_EQ(envelope->keys[i].shape, cases[i].shape);
        EXPECT_EQ(envelope->keys[i].inTangent, cases[i].in);
        EXPECT_EQ(envelope->keys[i].outTangent, cases[i].out);
    }
}

// Obeying the sizes would lose the spans: a step of 4 resumes inside the first key's value, and a
// step of 12 swallows the tag of the span after the second key. The expected shapes, Linear then
// Hermite, prove that both spans were reached.
TEST_F(LwoEnvelopes, KeysAreEightBytesWhateverTheirSizeSays) {
    EnvelopeBody body;
    // The first key claims 4 bytes and the second 12: each is read as 8, and
    // the walk goes on right after them.
    body.Sub("KEY ", Bytes().F4(1.0f).F4(3.0f), 4).SpanLinear().Sub("KEY ", Bytes().F4(2.0f).F4(5.0f), 12).SpanHermite(1, 2);
    ObjectWriter object = OneTriangle();
    object.Envelope(1, body).Surface("Skin", SurfaceBody().Diffuse(0.5f, 1));
    ASSERT_TRUE(Load(object));
    const Envelope* envelope = SurfaceAt(0)->diffuseEnvelope.get();
    ASSERT_EQ(envelope->keyCount(), 2);
    EXPECT_EQ(envelope->keys[0].time, 30.0f);
    EXPECT_EQ(envelope->keys[0].value, 3.0f);
    EXPECT_EQ(envelope->keys[0].shape, Linear);
    EXPECT_EQ(envelope->keys[1].time, 60.0f);
    EXPECT_EQ(envelope->keys[1].value, 5.0f);
    EXPECT_EQ(envelope->keys[1].shape, Hermite);
}

// Entries 1.0 and 3.0 must come out as frames 30 and 90, while the amplitude stays 2.0 because it
// is not a time. The 9.0 entries are fillers that would show up if a wrong position were read.
TEST_F(LwoEnvelopes, OscillatorsBelongToTheSceneAndConvertTheirTimes) {
    EnvelopeBody body;
    body.Key(0.0f, 1.0f)
        .Oscillator({0.5f, 2.0f, 9.0f, 9.0f, 9.0f, 1.0f, 3.0f, 9.0f})
        .Channel("LW_Noise", 0, Bytes().F4(1.0f))
        .Name("Diffuse");
    ObjectWriter object = OneTriangle();
    object.Envelope(1, body).Surface("Skin", SurfaceBody().Diffuse(0.5f, 1).Transparency(0.0f, 1));
    ASSERT_TRUE(Load(object));
    // The count stays 1 although two surface levels use the envelope and a "LW_Noise" channel
    // follows, so neither copying nor that channel adds an oscillator.
    ASSERT_EQ(scene.oscillatorCount(), 1u);
    const Oscillator* oscillator = scene.oscillators[0];
    EXPECT_EQ(oscillator->period, 60.0f);
    EXPECT_EQ(oscillator->amplitude, 2.0f);
    EXPECT_EQ(oscillator->startFrame, 30.0f);
    EXPECT_EQ(oscillator->endFrame, 90.0f);
    // Both copies point at the scene's one oscillator.
    for (const Envelope* copy : {SurfaceAt(0)->diffuseEnvelope.get(), SurfaceAt(0)->transparencyEnvelope.get()}) {
        ASSERT_EQ(copy->oscillators.size(), 1u);
        EXPECT_EQ(copy->oscillators[0], oscillator);
    }
}

// Indices 1 to 3 find their own envelope. 7 and 0xFF00 match none, so they get the first one,
// whose key value is 10.
TEST_F(LwoEnvelopes, FindEnvelopeFallsBackToTheFirstEnvelope) {
    const struct {
        uint32_t wanted;
        float value;  // value of the first key of the envelope found
    } cases[] = {{1, 10.0f}, {2, 20.0f}, {3, 30.0f}, {7, 10.0f}, {0xFF00, 10.0f}};
    ObjectWriter object = OneTriangle();
    object.Envelope(1, EnvelopeBody().Key(0, 10.0f))
        .Envelope(2, EnvelopeBody().Key(0, 20.0f))
        .Envelope(3, EnvelopeBody().Key(0, 30.0f));
    SurfaceBody body;
    const char* levels[] = {"DIFF", "LUMI", "SPEC", "REFL", "TRAN"};
    // Level i asks for cases[i].wanted, so the order of these tags must match the order of the
    // pointers in found.
    for (size_t i = 0; i < std::size(cases); ++i) body.Level(levels[i], 0.5f, cases[i].wanted);
    object.Surface("Skin", body);
    ASSERT_TRUE(Load(object));
    Surface* surface = SurfaceAt(0);
    const Envelope* found[] = {surface->diffuseEnvelope.get(), surface->luminosityEnvelope.get(),
                               surface->specularEnvelope.get(), surface->reflectionEnvelope.get(),
                               surface->transparencyEnvelope.get()};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].wanted);
        ASSERT_NE(found[i], nullptr);
        EXPECT_EQ(found[i]->keys[0].value, cases[i].value);
        // The envelopes were written as 1 to 3, but what a surface holds carries index 0: the file
        // number is not kept in the copy.
        EXPECT_EQ(found[i]->fileIndex, 0u);
    }
}

// With no envelope in the file there is no first one to fall back to, so the pointer stays null.
// The load still succeeds and the plain level of 0.5 is kept.
TEST_F(LwoEnvelopes, ReferenceInAFileWithoutEnvelopesGivesNone) {
    ObjectWriter object = OneTriangle();
    object.Surface("Skin", SurfaceBody().Diffuse(0.5f, 4));
    ASSERT_TRUE(Load(object));
    EXPECT_EQ(SurfaceAt(0)->diffuseEnvelope, nullptr);
    EXPECT_EQ(SurfaceAt(0)->diffuse, 0.5f);
}

// Both levels name envelope 2, which has two keys where envelope 1 has one, so the key count also
// shows that the right one was copied.
TEST_F(LwoEnvelopes, EachUserGetsItsOwnCopy) {
    ObjectWriter object = OneTriangle();
    object.Envelope(1, EnvelopeBody().Key(0, 1.0f))
        .Envelope(2, EnvelopeBody().Key(0, 2.0f).Key(1, 4.0f).SpanLinear())
        .Surface("Skin", SurfaceBody().Diffuse(0.5f, 2).Transparency(0.25f, 2));
    ASSERT_TRUE(Load(object));
    Surface* surface = SurfaceAt(0);
    Envelope* diffuse = surface->diffuseEnvelope.get();
    Envelope* transparency = surface->transparencyEnvelope.get();
    ASSERT_NE(diffuse, nullptr);
    ASSERT_NE(transparency, nullptr);
    EXPECT_NE(diffuse, transparency);
    EXPECT_NE(diffuse->keys.data(), transparency->keys.data());
    ASSERT_EQ(diffuse->keyCount(), 2);
    EXPECT_EQ(diffuse->keys[1].value, 4.0f);
    EXPECT_EQ(diffuse->keys[1].shape, Linear);
    // Writing through one copy and reading 4.0 from the other proves that the keys themselves were
    // duplicated, not just the envelope around them.
    diffuse->keys[1].value = 99.0f;
    EXPECT_EQ(transparency->keys[1].value, 4.0f);
}

TEST(LwoCopyEnvelope, CopiesKeysAndSharesOscillators) {
    // Declared before the envelopes, so it outlives both holders of its address. Being a local, it
    // also must not be deleted by either of them.
    Oscillator shared;
    Envelope original;
    original.fileIndex = 5;
    original.keys.resize(2);
    original.keys[1].value = 3.0f;
    original.keys[1].shape = Hermite;
    original.oscillators.push_back(&shared);
    std::unique_ptr<Envelope> copy = LwoLoader::CopyEnvelope(&original);
    ASSERT_NE(copy, nullptr);
    // The source has index 5 and the copy 0, so this field is deliberately not part of what is
    // copied.
    EXPECT_EQ(copy->fileIndex, 0u);
    ASSERT_EQ(copy->keyCount(), 2);
    EXPECT_EQ(copy->keys[1].value, 3.0f);
    EXPECT_EQ(copy->keys[1].shape, Hermite);
    ASSERT_EQ(copy->oscillators.size(), 1u);
    EXPECT_EQ(copy->oscillators[0], &shared);
    // A null source gives a null copy.
    EXPECT_EQ(LwoLoader::CopyEnvelope(nullptr), nullptr);
}

}  // namespace
