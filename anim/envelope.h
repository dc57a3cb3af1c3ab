#pragma once
// Animation curves: keys in engine frames, plus oscillators added to the value.

#include <cstdint>
#include <memory>
#include <vector>

// Shape of the span that ends at a key.
enum Interpolation : int32_t {
    InterpolationNone = 0,  // span types the readers do not know
    Hermite = 1,
    Linear = 2,
    Bezier1D = 3,
    Tcb = 4,
    Stepped = 5,
    Bezier2D = 6,
};

struct EnvelopeKey {
    float time = 0.0f;  // engine frames
    float tension = 0.0f;
    float continuity = 0.0f;
    float bias = 0.0f;
    float outTangent = 0.0f;
    float inTangent = 0.0f;
    float value = 0.0f;
    int32_t shape = InterpolationNone;  // of the span from the previous key to this one
    // 2-D Bezier handles: in time, in value, out time, out value offsets.
    float handles[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// Owned by the scene's oscillator list; envelopes only point to them.
struct Oscillator {
    float period = 0.0f;  // engine frames per cycle
    float amplitude = 0.0f;
    float startFrame = 0.0f;  // acts from here
    float endFrame = 0.0f;    // no longer acts from here
};

struct Envelope {
    std::vector<EnvelopeKey> keys;  // file order, times ascending
    std::vector<Oscillator*> oscillators;  // not owned
    uint32_t fileIndex = 0;  // index in its object file; 0 for copies and scene envelopes

    int32_t keyCount() const { return static_cast<int32_t>(keys.size()); }

    // The curve's value at `time` (engine frames), oscillators included.
    // Never allocates, remembers nothing.
    float Evaluate(float time) const;
};

// A channel's value at `time`, or `missing` for a channel the file did not
// give (a motion with fewer channels than the item has): LightWave's own
// default then, 0 for positions and angles, 1 for scales.
inline float ValueAt(const std::unique_ptr<Envelope>& channel, float time, float missing = 0.0f) {
    return channel ? channel->Evaluate(time) : missing;
}
