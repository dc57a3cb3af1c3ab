#pragma once
// Mixes every playing source into interleaved stereo float frames. The
// output (a sound card or the null output) pulls from it in real time.

#include <cstdint>
#include <mutex>
#include <vector>

namespace snd {

// What an output holds between mixing a frame and playing it: after each
// pull, `buffers` buffers of `framesPerBuffer` frames are mixed but not yet
// heard. A mixer rendered straight into memory holds none.
struct OutputBuffering {
    uint32_t buffers = 0;
    uint32_t framesPerBuffer = 0;
    uint64_t Frames() const { return static_cast<uint64_t>(buffers) * framesPerBuffer; }
};

// Something that makes sound: a module or a sample playback.
class Source {
public:
    virtual ~Source() = default;
    // Adds `frames` stereo frames at `frequency` into `out` (interleaved L, R).
    virtual void MixInto(float* out, int frames, uint32_t frequency) = 0;
    // The mixer tells its sources how many of the frames they have mixed are
    // not yet heard (when they join it and whenever its output changes), so
    // that a source can say what is being heard rather than what it mixed.
    virtual void SetUnheardFrames(uint64_t frames) { (void)frames; }
};

class Mixer {
public:
    void SetFrequency(uint32_t frequency);
    uint32_t Frequency() const { return frequency_; }

    void Add(Source* source);
    void Remove(Source* source);

    // Declared by the output that pulls this mixer; passed on to every source.
    void SetOutputBuffering(OutputBuffering buffering);
    OutputBuffering Buffering() const;

    // Whole output running or stopped. While stopped nothing advances.
    void SetRunning(bool running);
    bool Running() const;

    // Renders `frames` frames of the mix into `out` (zeroed first). Called by
    // the output's thread.
    void Render(float* out, int frames);

    // Frames rendered while running since the mixer was last reset.
    uint64_t FramesRendered() const;
    // No sources, stopped, no output buffering.
    void Reset();

private:
    mutable std::mutex lock_;
    std::vector<Source*> sources_;
    uint32_t frequency_ = 44100;
    bool running_ = false;
    uint64_t framesRendered_ = 0;
    OutputBuffering buffering_;
};

// The mixer of the one sound device of the process.
Mixer& TheMixer();

}  // namespace snd
