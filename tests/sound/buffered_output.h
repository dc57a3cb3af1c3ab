#pragma once
// A test output of known buffering: it holds `buffers` buffers of
// `framesPerBuffer` frames mixed ahead, like a sound card, and declares them
// to its mixer. Each Pull is one buffer played and the next one mixed, so
// the frame heard is always Mixed() - buffers * framesPerBuffer.

#include <cstdint>
#include <vector>

#include "sound/mixer.h"

namespace soundtest {

class BufferedOutput {
public:
    // Pulls the sound library (snd::LibrarySource) at `frequency` Hz.
    BufferedOutput(uint32_t frequency, uint32_t buffers, uint32_t framesPerBuffer);
    ~BufferedOutput();
    BufferedOutput(const BufferedOutput&) = delete;
    BufferedOutput& operator=(const BufferedOutput&) = delete;

    // `count` buffers played, as many mixed.
    void Pull(int count = 1);
    // Frames mixed since the output started.
    uint64_t Mixed() const { return mixed_; }
    // The frame (counted like Mixed) the listener hears now; negative while
    // the first buffers are still queued.
    int64_t Heard() const { return static_cast<int64_t>(mixed_) - static_cast<int64_t>(buffering_.Frames()); }
    const snd::OutputBuffering& Buffering() const { return buffering_; }
    // The last buffer mixed, interleaved stereo.
    const std::vector<float>& LastMixed() const { return buffer_; }

private:
    snd::Mixer mixer_;
    snd::OutputBuffering buffering_;
    std::vector<float> buffer_;
    uint64_t mixed_ = 0;
};

}  // namespace soundtest
