#pragma once
// Mixes every playing source into interleaved stereo float frames. The
// output (a sound card or the null output) pulls from it in real time.

#include <cstdint>
#include <mutex>
#include <vector>

namespace snd {

// Something that makes sound: a module or a sample playback.
class Source {
public:
    virtual ~Source() = default;
    // Adds `frames` stereo frames at `frequency` into `out` (interleaved L, R).
    virtual void MixInto(float* out, int frames, uint32_t frequency) = 0;
};

class Mixer {
public:
    void SetFrequency(uint32_t frequency);
    uint32_t Frequency() const { return frequency_; }

    void Add(Source* source);
    void Remove(Source* source);

    // Whole output running or stopped. While stopped nothing advances.
    void SetRunning(bool running);
    bool Running() const;

    // Renders `frames` frames of the mix into `out` (zeroed first). Called by
    // the output's thread.
    void Render(float* out, int frames);

    // Frames rendered while running since the mixer was last reset.
    uint64_t FramesRendered() const;
    void Reset();

private:
    mutable std::mutex lock_;
    std::vector<Source*> sources_;
    uint32_t frequency_ = 44100;
    bool running_ = false;
    uint64_t framesRendered_ = 0;
};

// The mixer of the one sound device of the process.
Mixer& TheMixer();

}  // namespace snd
