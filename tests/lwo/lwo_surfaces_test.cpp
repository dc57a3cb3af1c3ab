// SURF chunks: base parameters, sides, image blocks and their mapping.

#include "lwo_test_helpers.h"

namespace {

using lwo::BlockBody;
using lwo::BlockHeader;
using lwo::Bytes;
using lwo::EnvelopeBody;
using lwo::ObjectWriter;
using lwo::SurfaceBody;
using lwo::TmapBody;
using lwotest::LwoTest;
using lwotest::OneTriangle;

class LwoSurfaces : public LwoTest {
protected:
    // Loads OneTriangle with envelopes 1..6 (first key value = index) and
    // one SURF chunk for its tag.
    Surface* LoadSurface(const SurfaceBody& body, bool expectLoaded = true) {
        // OneTriangle comes first because its tag must already have named the surface when the
        // SURF chunk looks for "Skin".
        ObjectWriter object = OneTriangle();
        for (uint32_t i = 1; i <= 6; ++i) object.Envelope(i, EnvelopeBody().Key(0, static_cast<float>(i)));
        object.StillClip(1, "one.png").StillClip(2, "two.png").StillClip(3, "three.png");
        object.Surface("Skin", body);
        // An EXPECT, not an ASSERT, since a function that returns a value cannot use the latter.
        EXPECT_EQ(Load(object), expectLoaded);
        return SurfaceAt(0);
    }
};

// Gives -1 for a missing envelope and for one without keys. The fixture's envelopes start with 1
// to 6, so -1 cannot be mistaken for any of them.
float FirstValue(const std::unique_ptr<Envelope>& envelope) {
    return envelope && envelope->keyCount() ? envelope->keys[0].value : -1.0f;
}

// Each level gets a different value and a different envelope, so a mix-up between two parameters
// shows. Diffuse names no envelope and must end up without one.
TEST_F(LwoSurfaces, BaseParametersAndTheirEnvelopes) {
    Surface* s = LoadSurface(SurfaceBody()
                                 .Color(1, 0, 0)
                                 .LineColor(0, 0, 1)
                                 .Diffuse(0.1f)
                                 .Luminosity(0.2f, 1)
                                 .Specular(0.3f, 2)
                                 .Reflection(0.4f, 3)
                                 .Transparency(0.5f, 4)
                                 .Translucency(0.6f, 5)
                                 .Smoothing(1.5f)
                                 .Glossiness(0.9f, 6));
    EXPECT_EQ(s->color[0], 0.0f);  // LCOL after COLR wins
    EXPECT_EQ(s->color[2], 1.0f);
    const struct {
        float level;
        // A reference, because a unique_ptr cannot be copied into the table.
        const std::unique_ptr<Envelope>& envelope;
        float value;
        float envelopeValue;
    } levels[] = {
        {s->diffuse, s->diffuseEnvelope, 0.1f, -1.0f},
        {s->luminosity, s->luminosityEnvelope, 0.2f, 1.0f},
        {s->specular, s->specularEnvelope, 0.3f, 2.0f},
        {s->reflection, s->reflectionEnvelope, 0.4f, 3.0f},
        {s->transparency, s->transparencyEnvelope, 0.5f, 4.0f},
        {s->translucency, s->translucencyEnvelope, 0.6f, 5.0f},
    };
    for (const auto& l : levels) {
        EXPECT_EQ(l.level, l.value);
        EXPECT_EQ(FirstValue(l.envelope), l.envelopeValue) << l.value;
    }
    EXPECT_EQ(s->smoothing, 1.5f);
    // Compared as a whole, so that no other flag, such as DoubleSided, may be set.
    EXPECT_EQ(s->surfaceFlags, SurfaceCreated);
    EXPECT_EQ(s->layerCount, 0u);
}

// A value of 3 sets the flag, 1 clears it, and 0 and 2 leave it as it was. That is why {3, 2}
// stays double-sided and {2} alone does not become so. Where several follow one another, they
// apply in file order.
TEST_F(LwoSurfaces, SidesSetAndClearDoubleSidedness) {
    const struct {
        std::vector<uint16_t> sides;
        bool doubleSided;
    } cases[] = {
        {{}, false}, {{3}, true}, {{3, 1}, false}, {{3, 2}, true}, {{2}, false}, {{3, 0}, true}, {{1, 3}, true},
    };
    for (const auto& c : cases) {
        scene.Destroy();
        SurfaceBody body;
        for (uint16_t side : c.sides) body.Sides(side);
        Surface* s = LoadSurface(body);
        EXPECT_EQ((s->surfaceFlags & DoubleSided) != 0, c.doubleSided) << testing::PrintToString(c.sides);
        EXPECT_TRUE(s->surfaceFlags & SurfaceCreated);
    }
}

// The final DIFF is reached only if each sub-chunk before it is stepped by its exact size. The
// XXXX body spells a DIFF header to catch a search for ids. The 3 bytes at the end cannot hold a
// 6-byte sub-chunk header, so they end the walk without an error.
TEST_F(LwoSurfaces, UnlistedAndIgnoredSubChunksAreStepped) {
    Surface* s = LoadSurface(SurfaceBody()
                                 .Sub("GLOW", Bytes().U2(1).F4(1).VX(0).F4(1).VX(0))
                                 .Sub("LINE", Bytes().U2(1).F4(2).VX(0).Vec12(1, 1, 1).VX(0))
                                 .Sub("LINE", Bytes().U2(1))
                                 .Sub("ALPH", Bytes().U2(1).F4(0.5f))
                                 .Sub("RIMG", Bytes().VX(0x12345))
                                 .Sub("XXXX", Bytes().Raw({'D', 'I', 'F', 'F', 0, 6}))
                                 .Diffuse(0.7f)
                                 .Raw(Bytes().Raw({'D', 'I', 'F'})));  // tail shorter than a header
    EXPECT_EQ(s->diffuse, 0.7f);
}

// A SURF chunk makes no surface of its own; it fills one found by its exact name, including case.
// If none matches, the load fails and the value must not land on another surface.
TEST_F(LwoSurfaces, SurfaceNamingNoUsedTagFailsTheLoad) {
    for (const char* name : {"Other", "skin", ""}) {
        scene.Destroy();
        ObjectWriter object = OneTriangle("Skin");
        object.Surface(name, SurfaceBody().Diffuse(0.5f));
        EXPECT_FALSE(Load(object)) << name;
        EXPECT_EQ(scene.objectCount(), 1u);
        EXPECT_EQ(SurfaceAt(0)->diffuse, 0.0f);
    }
    // A tag that exists but that no face uses has no name to be found by.
    scene.Destroy();
    ObjectWriter unused;
    unused.Tags({"Skin", "Spare"})
        .Layer(0)
        .Points(lwotest::SomePoints(3))
        .Triangles({{0, 1, 2}})
        .SurfaceTags({{0, 0}})
        .Surface("Spare", SurfaceBody().Diffuse(0.5f));
    EXPECT_FALSE(Load(unused));
}

TEST_F(LwoSurfaces, LongSurfaceNamesAreCutToTheirBuffers) {
    // Longer than both buffers. A name of up to 255 characters would be kept whole on both sides
    // and still match.
    const std::string name(300, 's');
    ObjectWriter object = OneTriangle(name);
    object.Surface(name, SurfaceBody().Diffuse(0.5f));
    // The tag keeps 255 characters and the SURF name 263: they no longer match.
    EXPECT_FALSE(Load(object));
    EXPECT_EQ(SurfaceAt(0)->name, std::string(255, 's'));
}

// The block's header opens the layer, and the attributes after it fill that layer in. The image
// number is resolved through the clips, so 2 ends up as the name "two.png".
TEST_F(LwoSurfaces, ImageBlockFillsALayer) {
    BlockHeader header(std::string("\x80\x01", 2));
    header.Channel("COLR").Enable(1).Opacity(0, 1.0f).Name("ignored");
    Surface* s = LoadSurface(SurfaceBody().Block(BlockBody()
                                                     .ImageMap(header)
                                                     .Tmap(TmapBody().Center(1, 2, 3).Size(4, 5, 6).Rotation(0.5f, 0, -0.5f))
                                                     .Projection(5)
                                                     .Axis(2)
                                                     .Wrap(1, 1)
                                                     .Image(2)
                                                     .UvMap("uv")));
    ASSERT_EQ(s->layerCount, 1u);
    const TextureLayer* layer = s->layers[0].get();
    EXPECT_EQ(layer->ordinal, std::string("\x80\x01", 2));
    EXPECT_EQ(layer->channel, 1);
    EXPECT_EQ(layer->imageName, "two.png");
    EXPECT_EQ(layer->projection, 5);
    EXPECT_EQ(layer->axis, 2);
    EXPECT_EQ(layer->center.y, 2.0f);
    EXPECT_EQ(layer->size.z, 6.0f);
    EXPECT_EQ(layer->rotation.z, -0.5f);
    // Loading stores just the image's name; the texture pointer stays null.
    EXPECT_EQ(layer->texture, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(layer->centerEnvelope[i], nullptr);
}

// Axis and projection must not depend on each other or on the image having been set first.
TEST_F(LwoSurfaces, BlockAttributesGiveTheSameLayerInAnyOrder) {
    Surface* s = LoadSurface(SurfaceBody()
                                 .Block(BlockBody().ImageMap().Image(3).Projection(0).Axis(1))
                                 .Block(BlockBody().ImageMap().Axis(1).Projection(0).Image(3)));
    ASSERT_EQ(s->layerCount, 2u);
    for (const auto& layer : s->layers) {
        EXPECT_EQ(layer->imageName, "three.png");
        EXPECT_EQ(layer->projection, 0);
        EXPECT_EQ(layer->axis, 1);
    }
}

// TRAN gives 2. The other channels tried, among them BUMP and DIFF, give 1, the same as COLR.
TEST_F(LwoSurfaces, HeaderChannelSelectsColourOrTransparency) {
    const struct {
        const char* channel;
        uint8_t value;
    } cases[] = {{"COLR", 1}, {"TRAN", 2}, {"BUMP", 1}, {"DIFF", 1}};
    for (const auto& c : cases) {
        scene.Destroy();
        Surface* s = LoadSurface(SurfaceBody().Block(BlockBody().ImageMap(BlockHeader().Channel(c.channel))));
        ASSERT_EQ(s->layerCount, 1u);
        EXPECT_EQ(s->layers[0]->channel, c.value) << c.channel;
    }
}

// The third block has an axis and a projection so that a block that made no layer but still wrote
// to the last one would show on layer 1.
TEST_F(LwoSurfaces, AtMostTwoImageLayers) {
    Surface* s = LoadSurface(SurfaceBody()
                                 .Block(BlockBody().ImageMap().Image(1))
                                 .Block(BlockBody().ImageMap().Image(2))
                                 .Block(BlockBody().ImageMap().Image(3).Axis(2).Projection(1)));
    ASSERT_EQ(s->layerCount, 2u);
    EXPECT_EQ(s->layers[0]->imageName, "one.png");
    EXPECT_EQ(s->layers[1]->imageName, "two.png");
    EXPECT_EQ(s->layers[1]->axis, 0);
    EXPECT_EQ(s->layers[1]->projection, 0);
}

// A block of another kind is stepped over with its attributes. Its centre, axis and image all
// differ from those of the layer before it, so a value that leaked into that layer would be seen.
TEST_F(LwoSurfaces, UnsupportedBlocksMakeNoLayerAndTouchNone) {
    for (const char* kind : {"PROC", "GRAD", "SHDR", "ABCD"}) {
        scene.Destroy();
        Surface* s = LoadSurface(SurfaceBody()
                                     .Block(BlockBody().ImageMap().Image(1).Axis(1))
                                     .Block(BlockBody()
                                                .Header(kind, BlockHeader())
                                                .Tmap(TmapBody().Center(9, 9, 9))
                                                .Axis(2)
                                                .Image(2)));
        ASSERT_EQ(s->layerCount, 1u) << kind;
        EXPECT_EQ(s->layers[0]->axis, 1) << kind;
        EXPECT_EQ(s->layers[0]->center.x, 0.0f) << kind;
        EXPECT_EQ(s->layers[0]->imageName, "one.png") << kind;
    }
}

TEST_F(LwoSurfaces, ImageOfAMissingClipLeavesTheLayerWithoutImage) {
    Surface* s = LoadSurface(SurfaceBody().Block(BlockBody().ImageMap().Image(2).Image(9)));
    ASSERT_EQ(s->layerCount, 1u);
    EXPECT_EQ(s->layers[0]->imageName, "two.png");  // the unknown clip changes nothing
    // Destroying the scene ends the life of the surface s points to, so s is set again before its
    // next use.
    scene.Destroy();
    s = LoadSurface(SurfaceBody().Block(BlockBody().ImageMap().Image(9)));
    EXPECT_FALSE(s->layers[0]->imageName);
}

// A vector's three envelope numbers count if its flag is anything but zero, here 1 and 2. Index 0
// means no envelope for that axis. Index 9 does not exist, so envelope 1 is used, which is why the
// last rotation axis reads 1.
TEST_F(LwoSurfaces, MappingVectorsTakeEnvelopesOnlyAfterANonZeroFlag) {
    TmapBody mapping;
    mapping.Center(1, 2, 3, 0)
        .Size(4, 5, 6, 1, {4, 5, 6})
        .Rotation(7, 8, 9, 2, {3, 0, 9})  // 0: none; 9: no such envelope, the first stands in
        .Falloff(0, 1, 1, 1)
        .CoordinateSystem(0)
        .ReferenceObject("(none)");
    Surface* s = LoadSurface(SurfaceBody().Block(BlockBody().ImageMap().Tmap(mapping)));
    const TextureLayer* layer = s->layers[0].get();
    EXPECT_EQ(layer->center.z, 3.0f);
    EXPECT_EQ(layer->size.x, 4.0f);
    EXPECT_EQ(layer->rotation.y, 8.0f);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(layer->centerEnvelope[i], nullptr);
    EXPECT_EQ(FirstValue(layer->sizeEnvelope[0]), 4.0f);
    EXPECT_EQ(FirstValue(layer->sizeEnvelope[1]), 5.0f);
    EXPECT_EQ(FirstValue(layer->sizeEnvelope[2]), 6.0f);
    EXPECT_EQ(FirstValue(layer->rotationEnvelope[0]), 3.0f);
    EXPECT_EQ(layer->rotationEnvelope[1], nullptr);
    EXPECT_EQ(FirstValue(layer->rotationEnvelope[2]), 1.0f);
    // The layer's envelope does not carry the file's number, which was 4 for this axis.
    EXPECT_EQ(layer->sizeEnvelope[0]->fileIndex, 0u);
}

// The mapping may also come inside the block's header, and it must then reach the layer which that
// same header creates.
TEST_F(LwoSurfaces, MappingInsideTheHeaderAppliesToItsLayer) {
    Surface* s = LoadSurface(
        SurfaceBody().Block(BlockBody().ImageMap(BlockHeader().Tmap(TmapBody().Center(5, 6, 7, 1, {2, 2, 2})))));
    const TextureLayer* layer = s->layers[0].get();
    EXPECT_EQ(layer->center.x, 5.0f);
    EXPECT_EQ(FirstValue(layer->centerEnvelope[1]), 2.0f);
    // All three axes name envelope 2, but each owns an envelope of its own through a unique_ptr;
    // sharing one would free it twice.
    EXPECT_NE(layer->centerEnvelope[0], layer->centerEnvelope[1]);
}

// The second chunk adds to the surface and does not reset it. The chunks hold three image blocks
// together, and the limit of two applies to the surface, not to each chunk, so the last block
// makes no layer.
TEST_F(LwoSurfaces, LaterSurfaceChunkOfTheSameNameAddsLayers) {
    ObjectWriter object = OneTriangle();
    object.StillClip(1, "a.png")
        .Surface("Skin", SurfaceBody().Block(BlockBody().ImageMap().Image(1)))
        .Surface("Skin", SurfaceBody().Block(BlockBody().ImageMap().Image(1)).Block(BlockBody().ImageMap()));
    ASSERT_TRUE(Load(object));
    EXPECT_EQ(SurfaceAt(0)->layerCount, 2u);
}

TEST_F(LwoSurfaces, SubChunkRunningPastTheContentFailsTheLoad) {
    // A SURF chunk whose own size fits, holding a DIFF that claims 200 bytes.
    ObjectWriter object = OneTriangle();
    // The DIFF body is really 6 bytes, 4 for the float and 2 for the envelope index. Just the
    // claimed 200 is wrong, and stepping by it would lead past the end of the file.
    object.Chunk("SURF", Bytes().S0("Skin").S0("").Sub("DIFF", Bytes().F4(0.5f).VX(0), 200));
    EXPECT_FALSE(Load(object));
    EXPECT_EQ(scene.objectCount(), 1u);
}

}  // namespace
