#pragma once
// Sample synthesis for the demo's module: drums from noise and swept sines,
// tonal sounds from band-limited additive waves that repeat exactly over
// their loop, so a sustained note loops without a click. Everything is
// deterministic: the same build writes the same bytes.

#include <cstdint>
#include <vector>

namespace music::synth {

// Frequency of an IT note number, A-5 (69) = 440 Hz.
double NoteFrequency(int note);

// White noise from a fixed seed, in -1..1.
class Noise {
public:
    explicit Noise(uint32_t seed = 0x9E3779B9u) : state_(seed ? seed : 1u) {}
    float Next();

private:
    uint32_t state_;
};

// State-variable filter (topology-preserving form: stable at any cutoff).
class Svf {
public:
    void Set(double cutoffHz, double q, double rate);
    struct Out {
        float low, band, high;
    };
    Out Process(float x);

private:
    double k_ = 1.0, a1_ = 0.0, a2_ = 0.0, a3_ = 0.0;
    double ic1_ = 0.0, ic2_ = 0.0;
};

// One synthesised sound, ready to become a sample.
struct Sound {
    std::vector<float> pcm;  // mono, peak about 1
    double rate = 44100.0;   // frames per second that play it at its design pitch
    int designNote = 60;     // the IT note that plays it at `rate`
    bool loop = false;
    uint32_t loopBegin = 0;  // end exclusive
    uint32_t loopEnd = 0;
};

// The sample's C-5 speed: the rate that makes designNote sound at `rate`.
uint32_t C5Speed(const Sound& sound);
// Scaled so the largest magnitude becomes `peak` of full scale.
std::vector<int16_t> ToPcm16(const std::vector<float>& pcm, float peak = 0.95f);
std::vector<int8_t> ToPcm8(const std::vector<float>& pcm, float peak = 0.95f);

Sound Kick();
Sound Snare();
Sound Clap();
Sound ClosedHat();
Sound OpenHat();
Sound Crash();
Sound Riser(double seconds);  // filtered noise sweeping up, 22050 Hz
Sound Bass();   // filtered saw with a plucked filter, then a steady loop
Sound Pad();    // three detuned saws under a soft low-pass, slow attack, looped
Sound Lead();   // saw and pulse, slightly detuned, looped
Sound Pluck();  // plucked string, no loop

}  // namespace music::synth
