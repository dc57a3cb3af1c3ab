// Channel envelopes: where they go, key times and spans, values kept from
// one Key line to the next, and oscillators.

#include <cmath>
#include <limits>

#include "lws_test_support.h"

namespace {

using LwsMotions = LwsTest;

// Only the keys are set. A test that needs oscillators as well assigns them to the returned
// envelope.
lws::Envelope Keys(std::initializer_list<lws::Key> keys) {
    lws::Envelope envelope;
    envelope.keys = keys;
    return envelope;
}

// Sets everything except `fields`, the number of values written on the Key line in the order
// value, time, span, parameters. Tests lower it afterwards to make a line stop early.
lws::Key FullKey(double value, double seconds, int span, std::array<double, 6> parameters) {
    lws::Key key;
    key.value = value;
    key.seconds = seconds;
    key.spanType = span;
    key.parameters = parameters;
    return key;
}

// The file gives key times in seconds and the loaded key holds frames at the scene's own rate, not
// at the System's 30: 1.5 seconds at 25 frames per second is frame 37.5. The fraction is kept.
TEST_F(LwsMotions, KeyTimesAreScaledByTheScenesFramesPerSecond) {
    struct Case {
        int framesPerSecond;
        double seconds;
        float frame;
    };
    const Case cases[] = {{30, 1.5, 45.0f}, {25, 1.5, 37.5f}, {30, 0.0, 0.0f}, {24, 2.0, 48.0f}, {60, 0.25, 15.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.framesPerSecond);
        Scene target;
        target.Attach(&system);
        lws::SceneWriter writer;
        writer.FramesPerSecond(c.framesPerSecond).AddNullObject("N").ObjectMotion(1).Channel(
            0, Keys({lws::MakeKey(7.0, c.seconds)}));
        ASSERT_TRUE(Load(writer, &target));
        const Envelope* envelope = target.objects[0]->channels[0].get();
        ASSERT_NE(envelope, nullptr);
        ASSERT_EQ(envelope->keyCount(), 1);
        EXPECT_FLOAT_EQ(envelope->keys[0].time, c.frame);
        EXPECT_EQ(envelope->keys[0].value, 7.0f);
    }
}

TEST_F(LwsMotions, SpanTypesBecomeInterpolations) {
    // -1 has 255 in its low 8 bits, which names no span type any more than 6 does, so both end as
    // InterpolationNone. 0x103 leaves 3, which is Linear.
    const std::pair<int, int32_t> spans[] = {
        {0, Tcb},       {1, Hermite}, {2, Bezier1D}, {3, Linear}, {4, Stepped}, {5, Bezier2D},
        {6, InterpolationNone}, {-1, InterpolationNone},
        {0x103, Linear},  // only the low 8 bits count
    };
    lws::Envelope envelope;
    // All keys share time 0. The reader must neither merge nor reorder them, because key i is
    // compared with row i of the table.
    for (const auto& [span, shape] : spans) envelope.keys.push_back(FullKey(1, 0, span, {}));
    lws::SceneWriter writer;
    writer.FramesPerSecond(30).AddNullObject("N").Channel(0, envelope);
    ASSERT_TRUE(Load(writer));
    const Envelope* loaded = scene.objects[0]->channels[0].get();
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->keyCount(), static_cast<int32_t>(std::size(spans)));
    for (size_t i = 0; i < std::size(spans); ++i) EXPECT_EQ(loaded->keys[i].shape, spans[i].second) << spans[i].first;
}

TEST_F(LwsMotions, SpanParametersFillTheKeyAndTheSixthIsNotRead) {
    lws::SceneWriter writer;
    writer.FramesPerSecond(30).AddNullObject("N").Channel(
        3, Keys({FullKey(-2.5, 0.5, 0, {0.1, 0.2, 0.3, 0.4, 0.5, 99.0})}));
    ASSERT_TRUE(Load(writer));
    // Channel number 3 in the file is the slot named Heading.
    const EnvelopeKey& key = scene.objects[0]->channels[Heading]->keys[0];
    EXPECT_EQ(key.value, -2.5f);
    EXPECT_EQ(key.time, 15.0f);
    EXPECT_EQ(key.tension, 0.1f);
    EXPECT_EQ(key.continuity, 0.2f);
    EXPECT_EQ(key.bias, 0.3f);
    EXPECT_EQ(key.inTangent, 0.4f);
    EXPECT_EQ(key.outTangent, 0.5f);
    // The sixth parameter, 99, must not turn up here either: the handles stay zero.
    for (float handle : key.handles) EXPECT_EQ(handle, 0.0f);
}

TEST_F(LwsMotions, KeyLinesThatStopEarlyReuseThePreviousLinesValues) {
    lws::Key first = FullKey(1.0, 1.0, 3, {0.1, 0.2, 0.3, 0.4, 0.5, 0.0});
    // The zeros after 0.7 are never written, since the line stops after five values. They stand in
    // the struct only to fill it.
    lws::Key second = FullKey(2.0, 2.0, 3, {0.6, 0.7, 0.0, 0.0, 0.0, 0.0});
    second.fields = 5;  // value, time, span, p1, p2
    lws::Key third = FullKey(3.0, 0.0, 0, {});
    third.fields = 1;  // value only
    lws::SceneWriter writer;
    writer.FramesPerSecond(30).AddNullObject("N").Channel(0, Keys({first, second, third}));
    ASSERT_TRUE(Load(writer));
    const Envelope* envelope = scene.objects[0]->channels[0].get();
    ASSERT_EQ(envelope->keyCount(), 3);
    const EnvelopeKey& b = envelope->keys[1];
    EXPECT_EQ(b.tension, 0.6f);
    EXPECT_EQ(b.continuity, 0.7f);
    // 0.3 comes from the first line: the second one stopped before its third parameter.
    EXPECT_EQ(b.bias, 0.3f);
    EXPECT_EQ(b.inTangent, 0.4f);
    EXPECT_EQ(b.outTangent, 0.5f);
    const EnvelopeKey& c = envelope->keys[2];
    EXPECT_EQ(c.value, 3.0f);
    // 2.0 seconds at 30 frames per second. The 0.0 given to the third key was not written.
    EXPECT_EQ(c.time, 60.0f);  // the second line's time
    // The span kept from the earlier lines is 3. The 0 in the third key's struct would have given
    // Tcb.
    EXPECT_EQ(c.shape, Linear);
    // Kept values are those of the latest line that wrote them: 0.6 from the second line, not 0.1
    // from the first.
    EXPECT_EQ(c.tension, 0.6f);
}

// The kept values live outside the Scene, so a short Key line at the start of one file takes up
// what an earlier file left behind. A test that checks short lines must therefore write a full
// line first, or its result depends on what was read before it.
TEST_F(LwsMotions, KeptKeyValuesCarryOverToTheNextScenesReader) {
    lws::SceneWriter first;
    first.FramesPerSecond(30).AddNullObject("N").Channel(0, Keys({FullKey(1.0, 2.0, 4, {0.5, 0, 0, 0, 0.25, 0})}));
    ASSERT_TRUE(Load(first));

    lws::Key bare = lws::MakeKey(8.0, 0.0);
    bare.fields = 1;
    lws::SceneWriter second;
    second.FramesPerSecond(30).AddNullObject("M").Channel(1, Keys({bare}));
    Scene other;
    other.Attach(&system);
    ASSERT_TRUE(Load(second, &other, "other.lws"));
    const EnvelopeKey& key = other.objects[0]->channels[1]->keys[0];
    EXPECT_EQ(key.value, 8.0f);
    // From the first scene: 2.0 seconds at 30 frames per second. Span 4 from the same line gives
    // Stepped below.
    EXPECT_EQ(key.time, 60.0f);
    EXPECT_EQ(key.shape, Stepped);
    EXPECT_EQ(key.tension, 0.5f);
    EXPECT_EQ(key.outTangent, 0.25f);
}

// The declared count alone fixes how many keys the envelope has. With 3 declared and 1 written,
// keys 1 and 2 stay zero; with 1 declared and 3 written, the two extra lines are dropped.
TEST_F(LwsMotions, KeyCountsAgainstKeyLines) {
    struct Case {
        const char* name;
        int declared;
        int written;
    };
    const Case cases[] = {{"no keys", 0, 0}, {"fewer lines", 3, 1}, {"more lines", 1, 3}, {"as many", 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene target;
        target.Attach(&system);
        lws::Envelope envelope;
        for (int i = 0; i < c.written; ++i) envelope.keys.push_back(FullKey(i + 1, i + 1, 3, {1, 1, 1, 1, 1, 1}));
        envelope.declaredKeyCount = c.declared;
        lws::SceneWriter writer;
        // The light comes after the envelope block. Finding it shows that reading goes on at the
        // right line even when the count and the Key lines disagree.
        writer.FramesPerSecond(10).AddNullObject("N").Channel(2, envelope).AddLight();
        ASSERT_TRUE(Load(writer, &target));
        EXPECT_EQ(target.lightCount(), 1u);
        const Envelope* loaded = target.objects[0]->channels[2].get();
        // A block with a count of 0 still makes an envelope; it is just empty.
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->keyCount(), c.declared);
        for (int i = 0; i < c.declared; ++i) {
            const EnvelopeKey& key = loaded->keys[i];
            if (i < c.written) {
                EXPECT_EQ(key.value, i + 1.0f);
                EXPECT_EQ(key.time, (i + 1) * 10.0f);
            } else {  // never filled: the zero key
                EXPECT_EQ(key.value, 0.0f);
                EXPECT_EQ(key.time, 0.0f);
                EXPECT_EQ(key.shape, InterpolationNone);
                EXPECT_EQ(key.tension, 0.0f);
            }
        }
    }
}

// The line after "{ Envelope" is used up as a number and never looked at as a keyword. Other
// blocks have no such line, so the "2" after "{ Motion" is an unknown keyword and is passed over.
TEST_F(LwsMotions, OnlyAnEnvelopeBlockTakesTheNextLineAsItsKeyCount) {
    lws::SceneWriter writer;
    writer.AddNullObject("N")
        .Line("Channel 4")
        .Line("{ Motion")  // not an envelope: the next line is an ordinary line
        .Line("2")
        .Line("Channel 5")
        .Line("{ Envelope")
        .Line("AddLight")  // the key count line, whatever it holds: no light
        .Line("Key 1 0 3 0 0 0 0 0 0")
        .Line("}");
    ASSERT_TRUE(Load(writer));
    SceneObject* null = scene.objects[0];
    EXPECT_EQ(null->channels[4], nullptr);
    ASSERT_NE(null->channels[5], nullptr);
    // "AddLight" reads as the number 0, so the envelope has no room for the Key line that follows.
    EXPECT_EQ(null->channels[5]->keyCount(), 0);
    EXPECT_EQ(scene.lightCount(), 0u);
}

// The values tell where an envelope came from: 8 to 10 for the object, 18 and 19 for the light, 25
// to 27 for the camera. 10, 19, 26 and 27 are written to channel numbers beyond the slots checked
// here, or below zero, and must not overwrite their neighbours.
TEST_F(LwsMotions, EnvelopesGoToTheCurrentItemsChannelSlot) {
    PutObject();
    lws::SceneWriter writer;
    writer.FramesPerSecond(30)
        .LoadObjectLayer(1, "cube.lwo")
        .ObjectMotion(9)
        .Channel(8, Keys({lws::MakeKey(8, 0)}))
        .MorphAmount(Keys({lws::MakeKey(0.5, 0)}))  // slot 9 although the channel line said 8
        .Channel(10, Keys({lws::MakeKey(10, 0)}))   // no such slot
        .AddLight()
        .LightMotion(9)
        .Channel(8, Keys({lws::MakeKey(18, 0)}))
        .Channel(9, Keys({lws::MakeKey(19, 0)}))
        .AddCamera()
        .Channel(5, Keys({lws::MakeKey(25, 0)}))
        .Channel(6, Keys({lws::MakeKey(26, 0)}))
        .Channel(-1, Keys({lws::MakeKey(27, 0)}));
    ASSERT_TRUE(Load(writer));
    SceneObject* cube = scene.objects[0];
    ASSERT_NE(cube->channels[ScaleZ], nullptr);
    EXPECT_EQ(cube->channels[ScaleZ]->keys[0].value, 8.0f);
    ASSERT_NE(cube->channels[MorphAmountChannel], nullptr);
    EXPECT_EQ(cube->channels[MorphAmountChannel]->keys[0].value, 0.5f);
    Light* light = scene.lights[0];
    ASSERT_NE(light->channels[8], nullptr);
    EXPECT_EQ(light->channels[8]->keys[0].value, 18.0f);
    Camera* camera = scene.cameras[0];
    ASSERT_NE(camera->channels[5], nullptr);
    EXPECT_EQ(camera->channels[5]->keys[0].value, 25.0f);
    // Neither channel 6 nor channel -1 may have landed in one of the lower slots.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(camera->channels[i], nullptr) << i;
}

TEST_F(LwsMotions, EnvelopesBeforeAnyItemOfTheirKindAreReadAndDropped) {
    lws::SceneWriter writer;
    // This envelope uses the same channel number as the camera's own one. If it were held back for
    // the next item instead of dropped, the camera could end up with its value 1 or its second
    // key.
    writer.Channel(0, Keys({lws::MakeKey(1, 0), lws::MakeKey(2, 1)}))
        .AddCamera()
        .Channel(0, Keys({lws::MakeKey(3, 0)}));
    ASSERT_TRUE(Load(writer));
    ASSERT_EQ(scene.cameraCount(), 1u);
    ASSERT_NE(scene.cameras[0]->channels[0], nullptr);
    EXPECT_EQ(scene.cameras[0]->channels[0]->keys[0].value, 3.0f);
}

TEST_F(LwsMotions, ImpossibleKeyCountsFailTheLoad) {
    // A negative count, a huge one, and the largest signed 32-bit number written in hexadecimal.
    // The reader has to refuse them, not make room for that many keys.
    for (const char* count : {"-1", "2000000000", "0x7fffffff"}) {
        SCOPED_TRACE(count);
        Scene target;
        target.Attach(&system);
        lws::SceneWriter writer;
        writer.AddNullObject("N").Line("Channel 0").Line("{ Envelope").Line(count).Line("}").AddLight();
        EXPECT_FALSE(Load(writer, &target));
        EXPECT_EQ(target.objectCount(), 1u);  // what was read stays
        // The light stands after the bad block, so it shows that reading stopped there.
        EXPECT_EQ(target.lightCount(), 0u);
    }
}

// Key times follow the scene's 25 frames per second, but oscillators follow the System's 30. The
// first one has period 30 / 2.0 = 15, start 1.0 * 30 = 30 and end 3.5 * 30 = 105; at the scene's
// rate these would be 12.5, 25 and 87.5.
TEST_F(LwsMotions, OscillatorsUseTheEngineRateAndJoinTheCurrentChannel) {
    lws::Envelope envelope = Keys({lws::MakeKey(1, 0)});
    envelope.oscillators = {lws::MakeOscillator(2.0, 0.75, 1.0, 3.5), lws::MakeOscillator(0.5, -1.0, 0.0, 10.0)};
    lws::SceneWriter writer;
    writer.FramesPerSecond(25).AddLight().Channel(1, envelope);
    ASSERT_TRUE(Load(writer));
    ASSERT_EQ(scene.oscillatorCount(), 2u);
    const Envelope* loaded = scene.lights[0]->channels[1].get();
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->oscillators.size(), 2u);
    // The envelope and the scene refer to the same Oscillator objects, not to copies.
    EXPECT_EQ(loaded->oscillators[0], scene.oscillators[0]);
    EXPECT_EQ(loaded->oscillators[1], scene.oscillators[1]);
    const Oscillator* first = scene.oscillators[0];
    EXPECT_EQ(first->period, 15.0f);
    EXPECT_EQ(first->amplitude, 0.75f);
    EXPECT_EQ(first->startFrame, 30.0f);
    EXPECT_EQ(first->endFrame, 105.0f);
    EXPECT_EQ(scene.oscillators[1]->period, 60.0f);
    EXPECT_EQ(scene.oscillators[1]->endFrame, 300.0f);
    EXPECT_EQ(loaded->keyCount(), 1);
}

TEST_F(LwsMotions, OscillatorEdgeCases) {
    lws::SceneWriter writer;
    writer.AddNullObject("N")
        .Line("Channel 7")  // no envelope in this slot
        .Line("\"LW_Oscillator\"")
        .Line("1")
        .Line("3")
        .Line("2")
        .Line("0")
        .Line("0")
        .Line("0")
        .Line("0")
        .Line("1")
        .Line("Channel 0")
        .EnvelopeBlock(Keys({}))
        .Line("\"LW_Oscillator\"")
        .Line("1")
        .Line("not a number")  // reads as 0
        .Line("AddLight");     // parameter lines run out: the rest are 0
    ASSERT_TRUE(Load(writer));
    // The scene lists an oscillator whether or not there was an envelope to join.
    ASSERT_EQ(scene.oscillatorCount(), 2u);
    EXPECT_EQ(scene.objects[0]->channels[7], nullptr);  // the first one joined nothing
    // The second parameter line holds 3, and 30 / 3 is 10. The eighth holds 1, which puts the end
    // at frame 30.
    EXPECT_EQ(scene.oscillators[0]->period, 10.0f);
    EXPECT_EQ(scene.oscillators[0]->endFrame, 30.0f);
    ASSERT_NE(scene.objects[0]->channels[0], nullptr);
    ASSERT_EQ(scene.objects[0]->channels[0]->oscillators.size(), 1u);
    const Oscillator* second = scene.oscillators[1];
    EXPECT_TRUE(std::isinf(second->period));  // 30 / 0
    EXPECT_EQ(second->amplitude, 0.0f);
    EXPECT_EQ(second->endFrame, 0.0f);
    // This differs from the key count of an envelope, which is used up: there an AddLight line
    // makes no light, while here it serves as a parameter and then makes one.
    EXPECT_EQ(scene.lightCount(), 1u);  // parameter lines are read as lines afterwards
}

}  // namespace
