/*
 * Checks synthesised sounds by measuring the samples they return, with no stored reference audio.
 * Pitched sounds go through an autocorrelation that finds their period, and their loops are tested
 * for a jump at the seam. Drums and the riser are judged by peaks over stretches of frames, drums
 * by zero crossings too. The rest covers repeatability, the noise source and the conversion to
 * 16-bit and 8-bit samples.
 */
#include "music/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace {

using namespace music::synth;

float PeakOf(const std::vector<float>& pcm, size_t begin, size_t end) {
    float peak = 0.0f;
    for (size_t i = begin; i < end && i < pcm.size(); ++i) peak = std::max(peak, std::fabs(pcm[i]));
    return peak;
}

// The lag (in frames, refined between frames) with the strongest normalised
// autocorrelation between minLag and maxLag, over `window` frames from `start`.
double PeriodByAutocorrelation(const std::vector<float>& pcm, size_t start, size_t window, int minLag, int maxLag) {
    // Scores are indexed by the lag itself, and one lag beyond each limit is scored so that a best
    // lag at either end still has two neighbours. That needs minLag of at least 1 and start +
    // window + maxLag below pcm.size().
    std::vector<double> score(static_cast<size_t>(maxLag) + 2, -1.0);
    for (int lag = minLag - 1; lag <= maxLag + 1; ++lag) {
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (size_t i = start; i < start + window; ++i) {
            const double x = pcm[i], y = pcm[i + static_cast<size_t>(lag)];
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }
        score[static_cast<size_t>(lag)] = xy / std::sqrt(xx * yy + 1e-30);
    }
    int best = minLag;
    for (int lag = minLag; lag <= maxLag; ++lag)
        if (score[static_cast<size_t>(lag)] > score[static_cast<size_t>(best)]) best = lag;
    const double a = score[static_cast<size_t>(best - 1)], b = score[static_cast<size_t>(best)],
                 c = score[static_cast<size_t>(best + 1)];
    // A parabola through the three scores places the peak between frames. Scores 0.8, 1.0 and 0.9
    // give 0.5 * -0.1 / -0.3, so the result is best + 0.17; three equal scores leave best as it
    // is.
    const double denominator = a - 2.0 * b + c;
    return best + (denominator != 0.0 ? 0.5 * (a - c) / denominator : 0.0);
}

struct Tonal {
    const char* name;
    std::function<Sound()> make;
};

const std::vector<Tonal> kTonal{{"bass", Bass}, {"pad", Pad}, {"lead", Lead}, {"pluck", Pluck}};

TEST(Synth, TonalSoundsAreInTuneAtTheirDesignNote) {
    for (const Tonal& t : kTonal) {
        SCOPED_TRACE(t.name);
        const Sound sound = t.make();
        const double expected = sound.rate / NoteFrequency(sound.designNote);
        // Past the attack: the loop, or the ringing string.
        const size_t start = sound.loop ? sound.loopBegin : sound.pcm.size() / 8;
        const size_t window = std::max<size_t>(2048, static_cast<size_t>(expected * 4));
        ASSERT_LT(start + window + static_cast<size_t>(expected * 1.5) + 2, sound.pcm.size());
        // Twice the period would correlate about as well, so the search stops at 1.5 times the
        // expected one. Five cents is about 0.29 percent, under a third of a frame at a period of
        // 100, so whole lags would be too coarse.
        const double period = PeriodByAutocorrelation(sound.pcm, start, window, static_cast<int>(expected * 0.6),
                                                      static_cast<int>(expected * 1.5));
        // Within 5 cents.
        EXPECT_NEAR(1200.0 * std::log2(period / expected), 0.0, 5.0) << "period " << period << " expected " << expected;
    }
}

TEST(Synth, LoopsJoinWithoutAStep) {
    for (const Tonal& t : kTonal) {
        const Sound sound = t.make();
        if (!sound.loop) continue;
        SCOPED_TRACE(t.name);
        ASSERT_LT(sound.loopBegin, sound.loopEnd);
        ASSERT_LE(sound.loopEnd, sound.pcm.size());
        // The steepest step inside the loop sets the scale for both limits: if it is 0.1, the seam
        // may be 0.105 and the lead-in may differ by 0.05.
        float largestStep = 0.0f;
        for (size_t i = sound.loopBegin + 1; i < sound.loopEnd; ++i)
            largestStep = std::max(largestStep, std::fabs(sound.pcm[i] - sound.pcm[i - 1]));
        // Playing on from the loop's last frame to its first is just another step of the wave.
        const float seam = std::fabs(sound.pcm[sound.loopBegin] - sound.pcm[sound.loopEnd - 1]);
        EXPECT_LE(seam, largestStep * 1.05f) << "seam " << seam << " largest step " << largestStep;
        // And the frame before the loop leads into it as the loop's end does.
        EXPECT_NEAR(sound.pcm[sound.loopBegin - 1], sound.pcm[sound.loopEnd - 1], largestStep * 0.5f);
    }
}

struct OneShot {
    const char* name;
    std::function<Sound()> make;
    double minHertz, maxHertz;  // where its zero-crossing rate falls over the first 100 ms
};

TEST(Synth, DrumsStartAtOnceEndInSilenceAndSitInTheirRange) {
    const std::vector<OneShot> cases{
        {"kick", Kick, 30.0, 200.0},         {"snare", Snare, 400.0, 12000.0},
        {"clap", Clap, 500.0, 3000.0},       {"closed hat", ClosedHat, 5000.0, 20000.0},
        {"open hat", OpenHat, 5000.0, 20000.0}, {"crash", Crash, 3000.0, 16000.0},
    };
    for (const OneShot& c : cases) {
        SCOPED_TRACE(c.name);
        const Sound sound = c.make();
        ASSERT_FALSE(sound.loop);
        const float peak = PeakOf(sound.pcm, 0, sound.pcm.size());
        ASSERT_GT(peak, 0.0f);
        EXPECT_GT(PeakOf(sound.pcm, 0, static_cast<size_t>(0.005 * sound.rate)), 0.2f * peak);
        EXPECT_LT(std::fabs(sound.pcm.back()), 0.001f * peak);
        const size_t frames = static_cast<size_t>(0.1 * sound.rate);
        int crossings = 0;
        for (size_t i = 1; i < frames; ++i)
            if ((sound.pcm[i - 1] < 0.0f) != (sound.pcm[i] < 0.0f)) ++crossings;
        // A cycle crosses zero twice, so 12 crossings in 0.1 s make 60 Hz.
        const double hertz = crossings / 2.0 / 0.1;
        EXPECT_GE(hertz, c.minHertz);
        EXPECT_LE(hertz, c.maxHertz);
    }
}

TEST(Synth, RiserGrowsTowardsItsEnd) {
    const Sound riser = Riser(2.0);
    ASSERT_EQ(riser.pcm.size(), static_cast<size_t>(2.0 * riser.rate));
    const size_t quarter = riser.pcm.size() / 4;
    // The last sixteenth of the sound is left out of the comparison: of 1600 frames, 1200 to 1499
    // are set against 0 to 399.
    EXPECT_GT(PeakOf(riser.pcm, 3 * quarter, 4 * quarter - quarter / 4), 3.0f * PeakOf(riser.pcm, 0, quarter));
}

TEST(Synth, SoundsAreTheSameOnEveryRun) {
    EXPECT_EQ(Pad().pcm, Pad().pcm);
    EXPECT_EQ(Snare().pcm, Snare().pcm);
    Noise a(7), b(7), c(8);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        const float x = a.Next();
        EXPECT_EQ(x, b.Next());
        EXPECT_GE(x, -1.0f);
        EXPECT_LE(x, 1.0f);
        differs = differs || x != c.Next();
    }
    EXPECT_TRUE(differs);
}

TEST(Synth, PcmConversionScalesThePeakAndKeepsSilenceSilent) {
    const std::vector<float> wave{0.0f, 0.5f, -2.0f, 1.0f};
    // The largest magnitude, 2.0, maps to the requested peak. At 0.5 the factor is 0.25, so 0.5
    // becomes an eighth of full scale, 4096.
    const std::vector<int16_t> pcm16 = ToPcm16(wave, 0.5f);
    EXPECT_EQ(pcm16, (std::vector<int16_t>{0, 4096, -16384, 8192}));
    const std::vector<int8_t> pcm8 = ToPcm8(wave, 1.0f);
    EXPECT_EQ(pcm8, (std::vector<int8_t>{0, 32, -127, 64}));
    // Silence has no peak to scale by and must still come out as zeros.
    EXPECT_EQ(ToPcm16(std::vector<float>(5, 0.0f)), std::vector<int16_t>(5, 0));
    EXPECT_TRUE(ToPcm8({}).empty());
}

}  // namespace
