#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "anim/envelope.h"

namespace {

EnvelopeKey Key(float time, float value, int32_t shape) {
    EnvelopeKey key;
    key.time = time;
    key.value = value;
    key.shape = shape;
    return key;
}

struct Sample {
    float time;
    float expected;
};

struct CurveCase {
    const char* name;
    std::vector<EnvelopeKey> keys;
    std::vector<Sample> samples;
};

class Curve : public ::testing::TestWithParam<CurveCase> {};

TEST_P(Curve, ValuesAtTimes) {
    Envelope envelope;
    envelope.keys = GetParam().keys;
    for (const Sample& s : GetParam().samples)
        EXPECT_NEAR(envelope.Evaluate(s.time), s.expected, 1e-4f) << "at time " << s.time;
}

EnvelopeKey TcbKey(float time, float value, float tension, float continuity, float bias) {
    EnvelopeKey key = Key(time, value, Tcb);
    key.tension = tension;
    key.continuity = continuity;
    key.bias = bias;
    return key;
}

// Keys (0, 0) (10, 10) (20, 30) (30, 20); the last three carry tension,
// continuity and bias. Worked by hand (every number is exact in binary):
//
// Span 10..20 has both neighbours; each tangent is scaled by 10 / 20.
//   out at (10, 10), T .5 C .25 B -.5: a = .5 * 1.25 * .5 = .3125,
//     b = .5 * .75 * 1.5 = .5625; out = (10 * .3125 + 20 * .5625) / 2 = 7.1875
//   in at (20, 30), T -.5 C -.25 B .25: a = 1.5 * 1.25 * 1.25 = 2.34375,
//     b = 1.5 * .75 * .75 = .84375; in = (-10 * .84375 + 20 * 2.34375) / 2 = 19.21875
//   u = .5  (h = .5, .5, .125, -.125): 20 + .125 * (7.1875 - 19.21875) = 18.49609375
//   u = .25 (h = 54/64, 10/64, 9/64, -3/64):
//     8.4375 + 4.6875 + 1.0107421875 - .90087890625 = 13.23486328125
// Span 0..10: no prev, so out = 10 (zero TCB at the first key); in at (10, 10)
//   with next (20, 30): a = .5 * .75 * .5 = .1875, b = .5 * 1.25 * 1.5 = .9375,
//   in = (20 * .9375 + 10 * .1875) / 2 = 10.3125;
//   u = .5: 5 + .125 * (10 - 10.3125) = 4.9609375
// Span 20..30: out at (20, 30) with prev (10, 10): a = 1.5 * .75 * 1.25 = 1.40625,
//   b = 1.5 * 1.25 * .75 = 1.40625, out = (20 * 1.40625 - 10 * 1.40625) / 2 = 7.03125;
//   in at (30, 20), T .25 C .5 B -.25, no next: a = .75 * .5 * .75 = .28125,
//   b = .75 * 1.5 * 1.25 = 1.40625, in = (a + b) * .5 * -10 = -8.4375;
//   u = .5: 25 + .125 * (7.03125 + 8.4375) = 26.93359375
std::vector<EnvelopeKey> ShapedTcbKeys() {
    return {TcbKey(0, 0, 0, 0, 0), TcbKey(10, 10, 0.5f, 0.25f, -0.5f), TcbKey(20, 30, -0.5f, -0.25f, 0.25f),
            TcbKey(30, 20, 0.25f, 0.5f, -0.25f)};
}

// A 2-D Bezier span whose first key is Hermite: the first handle comes from
// a third of the span and a third of key0's outgoing tangent, never from
// key0's own handles (set here to values that would show).
//   Time handles: 10, 10 + 30/3 = 20, 40 - 10 = 30, 40: evenly spaced, so the
//   time is 10 + 30 s and times 17.5 and 25 are s = .25 and .5 exactly.
//   out = 6 * (40 - 10) / (40 - 0) = 4.5 (prev at 0); values 0, 1.5, 30 - 6 = 24, 30.
//   s = .5:  (0 + 3 * 1.5 + 3 * 24 + 30) / 8 = 13.3125
//   s = .25: (27 * 1.5 + 9 * 24 + 30) / 64 = 4.4765625
std::vector<EnvelopeKey> BezierAfterHermiteKeys() {
    EnvelopeKey prev = Key(0, 0, Linear);
    EnvelopeKey key0 = Key(10, 0, Hermite);
    key0.outTangent = 6;
    key0.handles[2] = 5;
    key0.handles[3] = 9;
    EnvelopeKey key1 = Key(40, 30, Bezier2D);
    key1.handles[0] = -10;
    key1.handles[1] = -6;
    return {prev, key0, key1};
}

std::vector<EnvelopeKey> EaseKeys() {
    // Hermite keys whose tangents are 0: the span eases in and out.
    return {Key(0, 2, Hermite), Key(8, 6, Hermite)};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Curve,
    ::testing::Values(
        CurveCase{"NoKeys", {}, {{-3, 0}, {0, 0}, {100, 0}}},
        CurveCase{"OneKey", {Key(5, 7, Tcb)}, {{0, 7}, {5, 7}, {50, 7}}},
        CurveCase{"Linear", {Key(0, 0, Linear), Key(10, 10, Linear)}, {{5, 5}, {10, 10}, {99, 10}, {-5, 0}}},
        CurveCase{"Stepped", {Key(0, 1, Linear), Key(10, 2, Stepped)}, {{0, 1}, {9.99f, 1}, {10, 2}, {11, 2}}},
        CurveCase{"TcbStraightLine",
                  {Key(0, 0, Tcb), Key(10, 10, Tcb), Key(20, 20, Tcb)},
                  {{5, 5}, {10, 10}, {15, 15}}},
        CurveCase{"TcbShapedWithNeighbours",
                  ShapedTcbKeys(),
                  {{5, 4.9609375f}, {12.5f, 13.23486328125f}, {15, 18.49609375f}, {25, 26.93359375f}}},
        CurveCase{"Bezier2DAfterHermite", BezierAfterHermiteKeys(), {{17.5f, 4.4765625f}, {25, 13.3125f}}},
        CurveCase{"HermiteEasing", EaseKeys(), {{2, 2 + 0.15625f * 4}, {4, 4}, {6, 6 - 0.15625f * 4}}},
        // At a key's exact time inside the curve the key's value comes out (u = 0).
        CurveCase{"ExactKeyTimes",
                  {Key(0, 3, Tcb), Key(4, -1, Hermite), Key(6, 5, Linear), Key(9, 2, Bezier1D), Key(12, 8, Stepped)},
                  {{4, -1}, {6, 5}, {9, 2}}},
        // Key1 shape unknown to the readers: the span holds key0's value.
        CurveCase{"UnknownSpanShape", {Key(0, 4, Linear), Key(10, 9, InterpolationNone)}, {{5, 4}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Envelope, OutgoingTangentFollowsKey0sShape) {
    // Same values, key1 is TCB; with key0 linear the outgoing tangent is 0.
    Envelope tcb, fromLinear;
    tcb.keys = {Key(0, 0, Tcb), Key(10, 10, Tcb)};
    fromLinear.keys = {Key(0, 0, Linear), Key(10, 10, Tcb)};
    // TCB with no neighbours: both tangents are 10, a straight line.
    EXPECT_NEAR(tcb.Evaluate(2.5f), 2.5f, 1e-5f);
    // Tangent out 0, in 10: h1*0 + h2*10 + h3*0 + h4*10 at u = 0.25.
    const float u = 0.25f, t2 = u * u, t3 = u * t2;
    const float h2 = 3 * t2 - 2 * t3, h4 = t3 - t2;
    EXPECT_NEAR(fromLinear.Evaluate(2.5f), h2 * 10 + h4 * 10, 1e-5f);
}

TEST(Envelope, HermiteTangentsScaleWithNeighbourSpans) {
    Envelope e;
    EnvelopeKey k0 = Key(0, 0, Hermite), k1 = Key(10, 0, Hermite), k2 = Key(30, 0, Hermite);
    k1.outTangent = 6;
    k2.inTangent = 6;
    e.keys = {k0, k1, k2};
    // Span 10..30: out = 6 * 20/30 (prev at 0), in = 6 (no next). At u = 0.5:
    // h3 = 0.125, h4 = -0.125.
    EXPECT_NEAR(e.Evaluate(20), 0.125f * 4 - 0.125f * 6, 1e-5f);
}

TEST(Envelope, Bezier2DFollowsItsHandles) {
    Envelope e;
    EnvelopeKey k0 = Key(0, 0, Bezier2D), k1 = Key(30, 30, Bezier2D);
    // Handles on the straight line from (0,0) to (30,30): the curve is the line.
    k0.handles[2] = 10;
    k0.handles[3] = 10;
    k1.handles[0] = -10;
    k1.handles[1] = -10;
    e.keys = {k0, k1};
    for (float t : {3.0f, 15.0f, 27.0f}) EXPECT_NEAR(e.Evaluate(t), t, 2e-3f) << t;

    // A value handle lifts the middle of the span above the line.
    e.keys[0].handles[3] = 30;
    EXPECT_GT(e.Evaluate(15), 17.0f);
}

TEST(Envelope, Bezier2DSearchEndsWhenToleranceCannotBeMet) {
    Envelope e;
    EnvelopeKey k0 = Key(1e7f, 0, Bezier2D), k1 = Key(1e7f + 64, 1, Bezier2D);
    e.keys = {k0, k1};
    const float v = e.Evaluate(1e7f + 17);  // float steps here are 1.0: 0.0001 is unreachable
    EXPECT_TRUE(std::isfinite(v));
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
}

TEST(Envelope, OscillatorPhasesAndWindow) {
    Oscillator wave{30, 2, 0, 60};
    Envelope e;  // no keys: oscillators still add
    e.oscillators.push_back(&wave);
    EXPECT_NEAR(e.Evaluate(0), 0, 1e-5f);
    EXPECT_NEAR(e.Evaluate(7.5f), -2, 1e-5f);
    EXPECT_NEAR(e.Evaluate(22.5f), 2, 1e-5f);
    EXPECT_NEAR(e.Evaluate(37.5f), -2, 1e-4f);
    EXPECT_EQ(e.Evaluate(60), 0);
    EXPECT_EQ(e.Evaluate(-1), 0);

    e.keys = {Key(0, 10, Linear)};
    Oscillator second{20, 1, 5, 100};
    e.oscillators.push_back(&second);
    EXPECT_NEAR(e.Evaluate(22.5f), 10 + 2 + std::sin(17.5f / 20 * 6.2831855f - 3.1415927f), 1e-5f);
}

}  // namespace
