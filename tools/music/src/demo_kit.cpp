/*
 * Builds the drum and instrument list by synthesising each sound anew on every call and wrapping
 * it as a module sample with its own global volume.
 */
#include "music/demo_kit.h"

#include "music/sound_sample.h"
#include "music/synth.h"

namespace music {

std::vector<ItSample> DemoKitSamples() {
    // Cells name samples by position, counted from 1: the first entry is sKick = 1, so inserting
    // or moving one means renumbering KitSample.
    return {
        SampleFromSound("kick", synth::Kick(), 64),
        SampleFromSound("snare", synth::Snare(), 56),
        SampleFromSound("clap", synth::Clap(), 50),
        SampleFromSound("closed hat", synth::ClosedHat(), 36),
        SampleFromSound("open hat", synth::OpenHat(), 30),
        SampleFromSound("crash", synth::Crash(), 30),
        // Two bars at 125 BPM; 8 bits, as it is long and noisy.
        SampleFromSound("riser", synth::Riser(3.84), 28, true),
        SampleFromSound("bass", synth::Bass(), 40),
        SampleFromSound("pad", synth::Pad(), 26),
        SampleFromSound("lead", synth::Lead(), 42),
        SampleFromSound("pluck", synth::Pluck(), 34),
    };
}

}  // namespace music
