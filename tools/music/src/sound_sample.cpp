/*
 * Turns a synthesised sound into a module sample; loop points carry over unchanged because the PCM
 * conversion keeps one output value per input frame.
 */
#include "music/sound_sample.h"

namespace music {

ItSample SampleFromSound(const char* name, const synth::Sound& sound, uint8_t globalVolume, bool eightBit) {
    ItSample sample = eightBit ? MakeSample8(name, synth::ToPcm8(sound.pcm), synth::C5Speed(sound))
                               : MakeSample16(name, synth::ToPcm16(sound.pcm), synth::C5Speed(sound));
    sample.globalVolume = globalVolume;
    sample.loop = sound.loop;
    sample.loopBegin = sound.loopBegin;
    sample.loopEnd = sound.loopEnd;
    return sample;
}

}  // namespace music
