/*
 * Sums the sources into one stereo buffer for the output's thread. The methods here share lock_,
 * which is not recursive, so a source must not call them from MixInto or SetUnheardFrames.
 */
#include "sound/mixer.h"

#include <algorithm>
#include <cstring>

namespace snd {

void Mixer::SetFrequency(uint32_t frequency) {
    std::lock_guard guard(lock_);
    frequency_ = frequency;
}

void Mixer::Add(Source* source) {
    std::lock_guard guard(lock_);
    sources_.push_back(source);
    // A source may join after the output declared its buffering: with 4 buffers of 512 frames it
    // is told 2048.
    source->SetUnheardFrames(buffering_.Frames());
}

void Mixer::Remove(Source* source) {
    // Waits for a running Render, so the source is no longer being mixed once this returns.
    std::lock_guard guard(lock_);
    sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

void Mixer::SetOutputBuffering(OutputBuffering buffering) {
    std::lock_guard guard(lock_);
    buffering_ = buffering;
    for (Source* source : sources_) source->SetUnheardFrames(buffering_.Frames());
}

OutputBuffering Mixer::Buffering() const {
    std::lock_guard guard(lock_);
    return buffering_;
}

void Mixer::SetRunning(bool running) {
    std::lock_guard guard(lock_);
    running_ = running;
}

bool Mixer::Running() const {
    std::lock_guard guard(lock_);
    return running_;
}

void Mixer::Render(float* out, int frames) {
    // Cleared before the running check, so a stopped mixer gives silence.
    std::memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
    std::lock_guard guard(lock_);
    if (!running_) return;
    for (Source* source : sources_) source->MixInto(out, frames, frequency_);
    framesRendered_ += static_cast<uint64_t>(frames);
}

uint64_t Mixer::FramesRendered() const {
    std::lock_guard guard(lock_);
    return framesRendered_;
}

// The frequency is kept.
void Mixer::Reset() {
    std::lock_guard guard(lock_);
    sources_.clear();
    running_ = false;
    framesRendered_ = 0;
    buffering_ = {};
}

Mixer& TheMixer() {
    static Mixer mixer;
    return mixer;
}

}  // namespace snd
