#include "buffered_output.h"

#include "sound/sound_library.h"

namespace soundtest {

BufferedOutput::BufferedOutput(uint32_t frequency, uint32_t buffers, uint32_t framesPerBuffer)
    : buffering_{buffers, framesPerBuffer}, buffer_(static_cast<size_t>(framesPerBuffer) * 2) {
    mixer_.SetFrequency(frequency);
    mixer_.SetOutputBuffering(buffering_);
    mixer_.Add(&snd::LibrarySource());
    mixer_.SetRunning(true);
}

BufferedOutput::~BufferedOutput() { mixer_.Remove(&snd::LibrarySource()); }

void BufferedOutput::Pull(int count) {
    for (int i = 0; i < count; ++i) {
        mixer_.Render(buffer_.data(), static_cast<int>(buffering_.framesPerBuffer));
        mixed_ += buffering_.framesPerBuffer;
    }
}

}  // namespace soundtest
