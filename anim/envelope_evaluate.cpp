// Evaluating an animation curve: LightWave's spline shapes, then the sine
// oscillators. All in single precision.

#include <cmath>

#include "anim/envelope.h"

namespace {

// Weights for blending a span: h1 and h2 scale the start and end values, h3 and h4 the outgoing
// and incoming tangents.
struct Basis {
    float h1, h2, h3, h4;
};

// Since h1 is 1 - h2, the value weights sum to one and a span between equal values with zero
// tangents stays flat. At u = 0.5 the weights are 0.5, 0.5, 0.125 and -0.125.
Basis HermiteBasis(float u) {
    const float t2 = u * u;
    const float t3 = u * t2;
    const float h2 = 3.0f * t2 - t3 - t3;
    const float h1 = 1.0f - h2;
    const float h4 = t3 - t2;
    const float h3 = h4 - t2 + u;
    return {h1, h2, h3, h4};
}

bool HasTangents(int32_t shape) { return shape == Hermite || shape == Bezier1D; }

// Slope leaving key0, in value per whole span rather than per frame, as the Hermite weights
// expect. It follows key0's own shape although BaseValue picks the curve by key1's, so a linear,
// stepped or Bezier2D key0 leaves with slope 0.
float OutgoingTangent(const EnvelopeKey& key0, const EnvelopeKey& key1, const EnvelopeKey* prev) {
    if (HasTangents(key0.shape)) {
        float out = key0.outTangent;
        // With a previous key the stored tangent spans prev to key1, so this span takes its share
        // by time: keys at 0, 10 and 40 turn a tangent of 8 into 8 * 30 / 40 = 6.
        if (prev) out = out * (key1.time - key0.time) / (key1.time - prev->time);
        return out;
    }
    if (key0.shape == Tcb) {
        // With tension, continuity and bias all 0, a and b are 1 and both neighbouring differences
        // count equally; tension 1 makes both 0 and flattens the tangent.
        const float a = (1.0f - key0.tension) * (1.0f + key0.continuity) * (1.0f + key0.bias);
        const float b = (1.0f - key0.tension) * (1.0f - key0.continuity) * (1.0f - key0.bias);
        const float d = key1.value - key0.value;
        if (prev) return ((key0.value - prev->value) * a + d * b) * (key1.time - key0.time) / (key1.time - prev->time);
        return (a + b) * 0.5f * d;
    }
    return 0.0f;
}

// Mirror of OutgoingTangent at the span's end: key1's shape decides, next takes the place of prev,
// and continuity enters a and b with the opposite sign.
float IncomingTangent(const EnvelopeKey& key0, const EnvelopeKey& key1, const EnvelopeKey* next) {
    if (HasTangents(key1.shape)) {
        float in = key1.inTangent;
        if (next) in = in * (key1.time - key0.time) / (next->time - key0.time);
        return in;
    }
    if (key1.shape == Tcb) {
        const float a = (1.0f - key1.tension) * (1.0f - key1.continuity) * (1.0f + key1.bias);
        const float b = (1.0f - key1.tension) * (1.0f + key1.continuity) * (1.0f - key1.bias);
        const float d = key1.value - key0.value;
        if (next) return ((next->value - key1.value) * b + d * a) * (key1.time - key0.time) / (next->time - key0.time);
        return (a + b) * 0.5f * d;
    }
    return 0.0f;
}

float BezierValue(float x0, float x1, float x2, float x3, float s) {
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float c = 3.0f * (x1 - x0);
    const float b = 3.0f * (x2 - x1) - c;
    const float a = x3 - x0 - c - b;
    return a * s3 + b * s2 + c * s + x0;
}

// Halving [0, 1] stops moving mid after about 25 steps in single precision;
// 64 leaves room and ends searches the tolerance cannot satisfy (large frame
// numbers, or a time the curve never reaches) with the last midpoint.
constexpr int MaxBisectionSteps = 64;

// Bisects for the parameter at which the time curve reaches `time`, which relies on that curve
// rising with s. For control times 0, 10, 20, 30 and time 7.5, the first midpoint gives 15, so hi
// becomes 0.5, and 0.25 then matches.
float BezierParameter(float x0, float x1, float x2, float x3, float time, float lo, float hi) {
    float mid = lo;
    for (int step = 0; step < MaxBisectionSteps; ++step) {
        mid = lo + (hi - lo) * 0.5f;
        const float v = BezierValue(x0, x1, x2, x3, mid);
        if (std::fabs(time - v) <= 0.0001f) return mid;
        if (v > time)
            hi = mid;
        else
            lo = mid;
    }
    return mid;
}

// Handle order: incoming time, incoming value, outgoing time, outgoing value.
float BezierSpan2D(const EnvelopeKey& key0, const EnvelopeKey& key1, const EnvelopeKey* prev, float time) {
    // Handles are offsets from their key. A key0 of another shape has none, so its control point
    // sits a third of the way along the span, and its value below uses a third of the tangent, the
    // Bezier equivalent of a Hermite slope.
    const float x1 = key0.shape == Bezier2D ? key0.time + key0.handles[2] : key0.time + (key1.time - key0.time) / 3.0f;
    const float x2 = key1.time + key1.handles[0];
    const float s = BezierParameter(key0.time, x1, x2, key1.time, time, 0.0f, 1.0f);
    const float y1 = key0.shape == Bezier2D ? key0.value + key0.handles[3]
                                            : key0.value + OutgoingTangent(key0, key1, prev) / 3.0f;
    const float y2 = key1.value + key1.handles[1];
    return BezierValue(key0.value, y1, y2, key1.value, s);
}

float BaseValue(const std::vector<EnvelopeKey>& keys, float time) {
    if (keys.empty()) return 0.0f;
    // This must precede the search below, which has no bounds check and stops only because the
    // last key lies after `time`.
    if (keys.size() == 1 || time >= keys.back().time) return keys.back().value;
    size_t i1 = 0;
    while (keys[i1].time <= time) ++i1;  // ends: the last key's time is greater
    if (i1 == 0) return keys.front().value;
    const EnvelopeKey& key1 = keys[i1];
    const EnvelopeKey& key0 = keys[i1 - 1];
    const EnvelopeKey* prev = i1 >= 2 ? &keys[i1 - 2] : nullptr;
    const EnvelopeKey* next = i1 + 1 < keys.size() ? &keys[i1 + 1] : nullptr;
    // The search leaves key0.time <= time < key1.time, so the divisor is never zero, even when
    // keys share a time.
    const float u = (time - key0.time) / (key1.time - key0.time);
    switch (key1.shape) {
    case Hermite:
    case Bezier1D:
    case Tcb: {
        const float out = OutgoingTangent(key0, key1, prev);
        const float in = IncomingTangent(key0, key1, next);
        const Basis h = HermiteBasis(u);
        return h.h1 * key0.value + h.h2 * key1.value + h.h3 * out + h.h4 * in;
    }
    case Linear:
        return key0.value + (key1.value - key0.value) * u;
    case Stepped:
        return key0.value;
    case Bezier2D:
        return BezierSpan2D(key0, key1, prev, time);
    default:
        // Span types the readers did not know hold the span's first value.
        return key0.value;
    }
}

}  // namespace

float Envelope::Evaluate(float time) const {
    float value = BaseValue(keys, time);
    for (const Oscillator* oscillator : oscillators) {
        if (oscillator->startFrame <= time && time < oscillator->endFrame) {
            const float w = std::fmod(time - oscillator->startFrame, oscillator->period);
            // The phase starts at -pi, so each period begins at zero and dips first: a quarter of
            // the way in, the sine is -1 and the full amplitude is subtracted.
            value += oscillator->amplitude * std::sin(w / oscillator->period * 6.2831855f - 3.1415927f);
        }
    }
    return value;
}
