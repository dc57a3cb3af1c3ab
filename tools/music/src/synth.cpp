/*
 * Synthesises the drum and instrument sounds as float PCM, together with the rate, design note and
 * loop points a sampler needs. The drums shape noise, sines or square waves with exponential
 * envelopes and end in a short fade. The pad, lead and bass add up sine partials from a table that
 * holds a whole loop, so that they repeat without a seam, while the pluck runs a feedback delay
 * line. Noise starts from fixed seeds, which makes each sound repeatable. Levels are left loose
 * here, since the PCM conversions scale by the peak.
 */
#include "music/synth.h"

#include <algorithm>
#include <cmath>

namespace music::synth {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

std::vector<float> Silence(double seconds, double rate) {
    return std::vector<float>(static_cast<size_t>(seconds * rate), 0.0f);
}

// Short fade at the end so a one-shot never stops on a step.
void FadeTail(std::vector<float>& pcm, double rate, double seconds = 0.01) {
    const size_t n = std::min(pcm.size(), static_cast<size_t>(seconds * rate));
    // Counts back from the end: the last frame is multiplied by 0 and the earliest faded one by (n
    // - 1) / n. With n = 0 the loop never runs, so nothing is divided by zero.
    for (size_t i = 0; i < n; ++i) pcm[pcm.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(n);
}

float Peak(const std::vector<float>& pcm) {
    float peak = 0.0f;
    for (float v : pcm) peak = std::max(peak, std::fabs(v));
    return peak;
}

// Second-order low-pass magnitude (Butterworth) used to weight partials.
double LowPassGain(double frequency, double cutoff) {
    // At the cutoff r is 1 and the gain 0.707; an octave above, r is 2 and the gain 1 / sqrt(17),
    // about 0.24.
    const double r = frequency / cutoff;
    return 1.0 / std::sqrt(1.0 + r * r * r * r);
}

// A sine table of one loop length: partial with c cycles per loop reads
// index (c * n) mod length, so every partial repeats exactly over the loop.
class LoopTable {
public:
    explicit LoopTable(size_t length) : sine_(length) {
        for (size_t i = 0; i < length; ++i)
            sine_[i] = static_cast<float>(std::sin(kTwoPi * static_cast<double>(i) / static_cast<double>(length)));
    }
    size_t Length() const { return sine_.size(); }

    // Adds amplitude * sin over `frames` frames for `cycles` cycles per loop.
    void AddPartial(std::vector<float>& out, size_t cycles, double amplitude, size_t phase) const {
        const size_t length = sine_.size();
        size_t index = phase % length;
        // Both index and step stay below length, so their sum is below twice the length and one
        // subtraction is enough to wrap. The length must not be zero.
        const size_t step = cycles % length;
        const float a = static_cast<float>(amplitude);
        for (float& v : out) {
            v += a * sine_[index];
            index += step;
            if (index >= length) index -= length;
        }
    }

private:
    std::vector<float> sine_;
};

// Saw (all harmonics, 1/h) or pulse (odd harmonics, 1/h) with `cycles`
// cycles per loop, low-passed at `cutoff`, stopping below Nyquist.
enum class Wave { Saw, Square };
// Adds harmonics upwards until they pass 0.45 of the rate or become inaudibly small. Stopping at
// the first small gain is sound because both the filter weight and 1/h fall as h rises. The voice
// is added to what `out` already holds, so several calls layer detuned copies.
void AddVoice(std::vector<float>& out, const LoopTable& table, Wave wave, size_t cycles, double rate, double cutoff,
              double level, size_t phase) {
    const double fundamental = static_cast<double>(cycles) * rate / static_cast<double>(table.Length());
    for (size_t h = 1;; ++h) {
        const double frequency = fundamental * static_cast<double>(h);
        if (frequency > 0.45 * rate) break;
        if (wave == Wave::Square && h % 2 == 0) continue;
        const double gain = level * LowPassGain(frequency, cutoff) / static_cast<double>(h);
        if (gain < 1e-5) break;
        // Scaling the phase by h delays all harmonics by the same time, so the wave is shifted but
        // keeps its shape.
        table.AddPartial(out, cycles * h, gain, phase * h);
    }
}

// A looped tone: `loopFrames` of periodic wave; the sample is an attack of
// `attackFrames` (the wave under a fade-in) followed by one full loop.
Sound LoopedTone(std::vector<float> wave, double rate, int designNote, size_t attackFrames) {
    const size_t loopFrames = wave.size();
    Sound sound;
    sound.rate = rate;
    sound.designNote = designNote;
    sound.pcm.resize(attackFrames + loopFrames);
    for (size_t i = 0; i < sound.pcm.size(); ++i) {
        float v = wave[i % loopFrames];
        if (i < attackFrames) {
            const double x = static_cast<double>(i) / static_cast<double>(attackFrames);
            v *= static_cast<float>(std::sin(0.5 * kPi * x));
        }
        sound.pcm[i] = v;
    }
    sound.loop = true;
    sound.loopBegin = static_cast<uint32_t>(attackFrames);
    sound.loopEnd = static_cast<uint32_t>(attackFrames + loopFrames);
    return sound;
}

// Loop length near `seconds` at about 44.1 kHz holding a whole number of
// cycles of `frequency`; returns cycles and sets the exact rate.
size_t CyclesForLoop(double frequency, size_t loopFrames, double& rate) {
    // Rounding to whole cycles would put the tone off pitch, so the rate absorbs the error. Middle
    // C over 65536 frames gives 388.8 cycles; that becomes 389, and the rate about 44077 Hz
    // instead of 44100. A frequency so low that it rounds to 0 cycles would divide by zero.
    const size_t cycles = static_cast<size_t>(std::lround(frequency * static_cast<double>(loopFrames) / 44100.0));
    rate = frequency * static_cast<double>(loopFrames) / static_cast<double>(cycles);
    return cycles;
}

// Metallic cluster of square waves, the classic analogue hat source.
float MetalSample(double t, double scale) {
    static const double kRatios[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    float sum = 0.0f;
    // Each ratio acts as a frequency in Hz once multiplied by scale. The fractional part of its
    // phase picks +1 or -1, and the division by six keeps the mix within -1 to 1.
    for (double r : kRatios) sum += std::fmod(t * r * scale, 1.0) < 0.5 ? 1.0f : -1.0f;
    return sum / 6.0f;
}

// Metal and noise pass through the band filter and then the high-pass. `decay` is the time in
// seconds for the level to fall to 1/e, and it is separate from the total length: a closed hat
// lasts 0.12 s but decays with 0.03 s. The attack ramp takes 0.8 ms to avoid a click at the start.
Sound Cymbal(double seconds, double decay, double rate, double metalScale, double highPass, uint32_t seed) {
    Sound sound;
    sound.rate = rate;
    sound.pcm = Silence(seconds, rate);
    Noise noise(seed);
    Svf band, high;
    band.Set(std::min(10000.0, 0.45 * rate), 0.8, rate);
    high.Set(highPass, 0.7, rate);
    for (size_t i = 0; i < sound.pcm.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const float source = 0.6f * MetalSample(t, metalScale) + 0.5f * noise.Next();
        const float shaped = high.Process(band.Process(source).band).high;
        const double attack = std::min(1.0, t / 0.0008);
        sound.pcm[i] = static_cast<float>(shaped * attack * std::exp(-t / decay));
    }
    FadeTail(sound.pcm, rate);
    return sound;
}

}  // namespace

// Equal temperament around note 69: twelve notes up double the frequency, so 57 gives 220 Hz and
// 81 gives 880 Hz.
double NoteFrequency(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Dividing the 32-bit state by 2^31 and subtracting 1 maps it onto -1 to 1; 0x80000000 gives 0. A
// state of zero would stay zero for good and return -1 each time, so seeds must be nonzero.
float Noise::Next() {
    // xorshift32
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(static_cast<double>(state_) / 2147483648.0 - 1.0);
}

// Computes coefficients only and leaves the filter's memory alone, so a running filter can be
// retuned between frames, as Riser does. The clamp keeps the tangent's argument below pi/2, where
// it would blow up. q must not be zero.
void Svf::Set(double cutoffHz, double q, double rate) {
    const double fc = std::clamp(cutoffHz, 1.0, 0.49 * rate);
    const double g = std::tan(kPi * fc / rate);
    k_ = 1.0 / q;
    a1_ = 1.0 / (1.0 + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
}

// Advances the filter by one frame, so each instance must be called exactly once per frame and
// never shared between signals. The three outputs satisfy low + k * band + high = x, which is how
// the high-pass is obtained.
Svf::Out Svf::Process(float x) {
    const double v3 = x - ic2_;
    const double v1 = a1_ * ic1_ + a2_ * v3;
    const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    return {static_cast<float>(v2), static_cast<float>(v1), static_cast<float>(x - k_ * v1 - v2)};
}

// Gives the rate at which the sample sounds note 60. The bass is designed at 36, two octaves
// lower, so its rate is multiplied by 4; the pluck at 69 goes from 44220 Hz down to 26293.
uint32_t C5Speed(const Sound& sound) {
    return static_cast<uint32_t>(std::lround(sound.rate * std::pow(2.0, (60 - sound.designNote) / 12.0)));
}

std::vector<int16_t> ToPcm16(const std::vector<float>& pcm, float peak) {
    const float p = Peak(pcm);
    // Scales the loudest frame to `peak` of full range. An all-silent or empty input has p = 0 and
    // gets scale 0, which avoids the division. The clamp below catches a `peak` above 1.
    const float scale = p > 0.0f ? peak * 32767.0f / p : 0.0f;
    std::vector<int16_t> out(pcm.size());
    for (size_t i = 0; i < pcm.size(); ++i)
        out[i] = static_cast<int16_t>(std::clamp(std::lround(pcm[i] * scale), -32768L, 32767L));
    return out;
}

std::vector<int8_t> ToPcm8(const std::vector<float>& pcm, float peak) {
    const float p = Peak(pcm);
    const float scale = p > 0.0f ? peak * 127.0f / p : 0.0f;
    std::vector<int8_t> out(pcm.size());
    for (size_t i = 0; i < pcm.size(); ++i)
        out[i] = static_cast<int8_t>(std::clamp(std::lround(pcm[i] * scale), -128L, 127L));
    return out;
}

Sound Kick() {
    Sound sound;
    const double rate = sound.rate;
    sound.pcm = Silence(0.45, rate);
    Noise noise(0x1F2E3D4Cu);
    Svf click;
    click.Set(4000.0, 0.7, rate);
    double phase = 0.0;
    for (size_t i = 0; i < sound.pcm.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double frequency = 48.0 + 110.0 * std::exp(-t / 0.045) + 280.0 * std::exp(-t / 0.004);
        // The pitch falls from 438 Hz at the start towards 48 Hz. Summing the phase frame by frame
        // keeps the sine continuous while the frequency moves; sin(2 pi f t) with a changing f
        // would sound the wrong pitch.
        phase += kTwoPi * frequency / rate;
        const double body = std::sin(phase) * std::exp(-t / 0.30) * std::min(1.0, t / 0.001);
        const double snap = click.Process(noise.Next()).low * std::exp(-t / 0.003) * 0.6;
        // tanh rounds off the peaks, and dividing by tanh(1.8) makes an input of 1 come out as 1.
        sound.pcm[i] = static_cast<float>(std::tanh(1.8 * (body + snap)) / std::tanh(1.8));
    }
    FadeTail(sound.pcm, rate, 0.03);
    return sound;
}

Sound Snare() {
    Sound sound;
    const double rate = sound.rate;
    sound.pcm = Silence(0.35, rate);
    Noise noise(0x5A5A1234u);
    Svf high, band;
    high.Set(1500.0, 0.7, rate);
    band.Set(4500.0, 0.9, rate);
    double phase1 = 0.0, phase2 = 0.0;
    for (size_t i = 0; i < sound.pcm.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        phase1 += kTwoPi * (185.0 + 40.0 * std::exp(-t / 0.01)) / rate;
        phase2 += kTwoPi * 330.0 / rate;
        const double tone = 0.55 * std::sin(phase1) * std::exp(-t / 0.06) + 0.25 * std::sin(phase2) * std::exp(-t / 0.035);
        // One noise value is drawn per frame and fed to both filters, so the high and band parts
        // are shaped from the same source.
        const float n = noise.Next();
        const double rattle = (0.7 * high.Process(n).high + 0.5 * band.Process(n).band) * std::exp(-t / 0.11);
        sound.pcm[i] = static_cast<float>((tone + rattle) * std::min(1.0, t / 0.0005));
    }
    FadeTail(sound.pcm, rate, 0.03);
    return sound;
}

Sound Clap() {
    Sound sound;
    const double rate = sound.rate;
    sound.pcm = Silence(0.35, rate);
    Noise noise(0xC1A9C1A9u);
    Svf band;
    band.Set(1200.0, 1.4, rate);
    for (size_t i = 0; i < sound.pcm.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // Three quick hand hits, then the room.
        double envelope = 0.0;
        // Taking the maximum instead of the sum lets each hit restart at 1 without stacking on the
        // last, which has fallen to about 0.11 after 11 ms. The longer tail takes over at 33 ms
        // from 0.8.
        for (double start : {0.0, 0.011, 0.022})
            if (t >= start) envelope = std::max(envelope, std::exp(-(t - start) / 0.005));
        if (t >= 0.033) envelope = std::max(envelope, 0.8 * std::exp(-(t - 0.033) / 0.11));
        sound.pcm[i] = static_cast<float>(band.Process(noise.Next()).band * envelope);
    }
    FadeTail(sound.pcm, rate, 0.03);
    return sound;
}

Sound ClosedHat() { return Cymbal(0.12, 0.03, 44100.0, 1.7, 7000.0, 0x0BADF00Du); }
Sound OpenHat() { return Cymbal(0.6, 0.22, 44100.0, 1.7, 6500.0, 0x0DDBA11u); }
Sound Crash() { return Cymbal(2.4, 0.75, 32000.0, 2.3, 3500.0, 0xC4A5C4A5u); }

Sound Riser(double seconds) {
    Sound sound;
    sound.rate = 22050.0;
    sound.pcm = Silence(seconds, sound.rate);
    Noise noise(0x7153E4u);
    Svf band;
    const size_t n = sound.pcm.size();
    for (size_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(i) / static_cast<double>(n);
        // The centre rises by equal ratios, from 300 Hz towards 9000 Hz, and passes about 1643 Hz
        // halfway. The filter is retuned on each frame but keeps its state, so the sweep has no
        // steps.
        band.Set(300.0 * std::pow(9000.0 / 300.0, x), 2.5, sound.rate);
        sound.pcm[i] = static_cast<float>(band.Process(noise.Next()).band * (0.15 + 0.85 * x * x));
    }
    FadeTail(sound.pcm, sound.rate, 0.02);
    return sound;
}

Sound Bass() {
    // One cycle of C-2 is `period` frames; the pluck moves the cutoff down
    // over the attack, after which the wave repeats every period.
    const int designNote = 36;
    const double frequency = NoteFrequency(designNote);
    // 44100 / 65.41 rounds to 674 frames, and the rate becomes about 44084 Hz so that one cycle is
    // exactly 674 frames. The table then holds one cycle, and harmonic h is simply h cycles per
    // table.
    const size_t period = static_cast<size_t>(std::lround(44100.0 / frequency));
    const double rate = frequency * static_cast<double>(period);
    const LoopTable table(period);
    const size_t block = 64;
    // Whole blocks, so the loop starts exactly where the parameters settle.
    const size_t attack = static_cast<size_t>(0.5 * rate) / block * block;
    // Here attack is 344 blocks, or 22016 frames, and the loop is 16 cycles, or 10784 frames. The
    // loop need not be whole blocks: the last chunk is cut to 32 frames.
    const size_t loopFrames = period * 16;

    Sound sound;
    sound.rate = rate;
    sound.designNote = designNote;
    sound.pcm.assign(attack + loopFrames, 0.0f);
    std::vector<float> chunk;
    for (size_t start = 0; start < sound.pcm.size(); start += block) {
        const size_t count = std::min(block, sound.pcm.size() - start);
        // Holding t at the attack's end freezes cutoff and level from loopBegin on. If they kept
        // moving, the loop's end would differ from its start and click on each repeat.
        const double t = std::min(static_cast<double>(start) / rate, static_cast<double>(attack) / rate);
        const double cutoff = 220.0 + 1500.0 * std::exp(-t / 0.08);
        const double level = 0.75 + 0.25 * std::exp(-t / 0.12);
        chunk.assign(count, 0.0f);
        for (size_t h = 1; h * frequency < 0.45 * rate; ++h) {
            const double f = frequency * static_cast<double>(h);
            double gain = LowPassGain(f, cutoff) / static_cast<double>(h);
            if (h == 1) gain += 0.6;  // extra weight under the saw
            if (gain < 1e-5) break;
            // Starting each harmonic at its phase for this frame makes the blocks join; from phase
            // 0 the wave would restart every 64 frames.
            table.AddPartial(chunk, h, gain * level, (start % period) * h);
        }
        for (size_t i = 0; i < count; ++i) sound.pcm[start + i] = static_cast<float>(std::tanh(1.3 * chunk[i]));
    }
    // From `attack` on every block used the same cutoff and level, so the
    // last loopFrames are periodic; a short fade-in avoids the start click.
    for (size_t i = 0; i < 32 && i < sound.pcm.size(); ++i) sound.pcm[i] *= static_cast<float>(i) / 32.0f;
    sound.loop = true;
    sound.loopBegin = static_cast<uint32_t>(attack);
    sound.loopEnd = static_cast<uint32_t>(attack + loopFrames);
    return sound;
}

Sound Pad() {
    const int designNote = 60;
    const size_t loopFrames = 65536;
    double rate = 0.0;
    size_t cycles = CyclesForLoop(NoteFrequency(designNote), loopFrames, rate);
    const LoopTable table(loopFrames);
    std::vector<float> wave(loopFrames, 0.0f);
    // Detuned by two cycles per loop either side: a slow, seamless chorus.
    AddVoice(wave, table, Wave::Saw, cycles - 2, rate, 1600.0, 0.8, 0);
    AddVoice(wave, table, Wave::Saw, cycles, rate, 1600.0, 1.0, loopFrames / 3);
    AddVoice(wave, table, Wave::Saw, cycles + 2, rate, 1600.0, 0.8, loopFrames / 7);
    AddVoice(wave, table, Wave::Square, 2 * cycles + 1, rate, 2500.0, 0.15, loopFrames / 5);
    return LoopedTone(std::move(wave), rate, designNote, static_cast<size_t>(0.35 * rate));
}

Sound Lead() {
    const int designNote = 72;
    const size_t loopFrames = 32768;
    double rate = 0.0;
    size_t cycles = CyclesForLoop(NoteFrequency(designNote), loopFrames, rate);
    const LoopTable table(loopFrames);
    std::vector<float> wave(loopFrames, 0.0f);
    AddVoice(wave, table, Wave::Saw, cycles, rate, 4200.0, 1.0, 0);
    // One cycle in a loop of about 0.74 s gives the same beat rate as the pad's two cycles in a
    // loop twice as long.
    AddVoice(wave, table, Wave::Saw, cycles + 1, rate, 4200.0, 0.7, loopFrames / 4);
    AddVoice(wave, table, Wave::Square, cycles - 1, rate, 3000.0, 0.6, loopFrames / 9);
    return LoopedTone(std::move(wave), rate, designNote, static_cast<size_t>(0.006 * rate));
}

Sound Pluck() {
    // Karplus-Strong: a noise burst circulating in a delay line with an
    // averaging filter. The filter adds half a frame of delay, so the rate
    // makes the loop (period + 0.5 frames) exactly one cycle.
    const int designNote = 69;
    const size_t period = 100;
    const double rate = NoteFrequency(designNote) * (static_cast<double>(period) + 0.5);
    Sound sound;
    sound.rate = rate;
    sound.designNote = designNote;
    sound.pcm = Silence(0.9, rate);
    Noise noise(0x51ACEu);
    Svf soften;
    soften.Set(3000.0, 0.7, rate);
    std::vector<float> line(period);
    for (float& v : line) v = soften.Process(noise.Next()).low;
    size_t index = 0;
    float previous = 0.0f;
    for (size_t i = 0; i < sound.pcm.size(); ++i) {
        const float current = line[index];
        // Twice 0.4985 is 0.997, so a round trip always loses at least 0.3%, and the averaging
        // makes high partials die faster. `previous` must take the value read from the line, not
        // the average, or the filter's half-frame delay and the tuning would change.
        const float averaged = 0.4985f * (current + previous);
        previous = current;
        line[index] = averaged;
        index = (index + 1) % period;
        sound.pcm[i] = current;
    }
    FadeTail(sound.pcm, rate, 0.05);
    return sound;
}

}  // namespace music::synth
