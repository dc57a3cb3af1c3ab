// Music modules and samples from memory: load, play a little through the
// library's mix, free. The first byte picks the play position and volume so
// that playing from other orders and rows is reached too.

#include <vector>

#include "fuzz_support.h"
#include "fuzz_targets.h"
#include "sound/sound_library.h"

namespace {

constexpr uint32_t kFrequency = 44100;
constexpr int kChunkFrames = 2205;  // 50 ms
constexpr int kChunks = 6;          // 300 ms in all

void Mix() {
    std::vector<float> out(static_cast<size_t>(kChunkFrames) * 2);
    for (int chunk = 0; chunk < kChunks; ++chunk) {
        std::fill(out.begin(), out.end(), 0.0f);
        snd::LibrarySource().MixInto(out.data(), kChunkFrames, kFrequency);
    }
}

}  // namespace

int FuzzSound(const uint8_t* data, size_t size) {
    if (size < 1 || size > UINT32_MAX) return 0;
    fuzz::TheSystem();
    const uint8_t choice = data[0];
    const uint8_t* bytes = data + 1;
    const auto length = static_cast<uint32_t>(size - 1);

    if (snd::Handle music = snd::MusicLoad(bytes, length, snd::kMusicLoadFlags)) {
        const uint32_t order = choice & 0x07;
        const uint32_t row = (choice >> 3) & 0x1F;
        const uint32_t flags = (choice & 0x80) ? snd::kMusicPlayFlags + snd::kMusicLoop : snd::kMusicPlayFlags;
        snd::MusicPlayEx(music, order | row << 16, flags, false);
        snd::ChannelSetAttributes(music, (choice & 0x40) ? 88200 : 0, 40, snd::kPanUnchanged);
        Mix();
        snd::ChannelGetPosition(music);
        snd::ChannelStop(music);
        snd::MusicFree(music);
    }
    if (snd::Handle sample = snd::SampleLoad(bytes, length, 16, 0)) {
        snd::SamplePlayEx(sample, 0, -1, 50, snd::kPanUnchanged, false);
        snd::SamplePlayEx(sample, choice, (choice & 1) ? 22050 : -1, 100, (choice & 2) ? 100 : snd::kPanUnchanged,
                          false);
        Mix();
        snd::ChannelStop(sample);
        snd::SampleFree(sample);
    }
    return 0;
}
