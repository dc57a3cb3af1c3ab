#include "sound/sound_device.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "sound/mixer.h"
#include "sound/sound_library.h"

namespace snd {
namespace {

struct Device {
    bool started = false;
    int id = 0;
    SDL_AudioDeviceID sdl = 0;
    std::thread nullThread;
    std::atomic<bool> quit{false};
    float factors[3] = {1.0f, 1.0f, 1.0f};
};

Device device;

void SdlCallback(void*, Uint8* stream, int bytes) {
    TheMixer().Render(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

// The null output behaves like a sound card with one buffer in flight: it
// mixes a buffer when the previous one has finished playing in real time,
// so positions advance, and lag what is mixed, the same way without one.
constexpr uint32_t NullBufferFrames = 1024;

void NullOutputLoop(uint32_t frequency) {
    using Clock = std::chrono::steady_clock;
    std::vector<float> buffer(static_cast<size_t>(NullBufferFrames) * 2);
    const auto start = Clock::now();
    uint64_t buffersMixed = 0;
    while (!device.quit.load()) {
        // Buffer k starts to play at k * NullBufferFrames / frequency seconds.
        const auto due = start + std::chrono::microseconds(buffersMixed * NullBufferFrames * 1000000u / frequency);
        const auto now = Clock::now();
        if (now < due) {
            // Short naps: at a low rate one buffer lasts seconds, and Free must
            // not wait that long.
            std::this_thread::sleep_until(std::min(due, now + std::chrono::milliseconds(5)));
            continue;
        }
        TheMixer().Render(buffer.data(), static_cast<int>(NullBufferFrames));
        ++buffersMixed;
    }
}

bool OpenSdlOutput(uint32_t frequency) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want = {};
    want.freq = static_cast<int>(frequency);
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = SdlCallback;
    SDL_AudioSpec have = {};
    device.sdl = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device.sdl == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL calls back for the next buffer while the last one plays, and the
    // mix goes straight into SDL's buffer: one buffer in flight. (SDL2 cannot
    // tell what a callback device's backend queues beyond that.)
    TheMixer().SetOutputBuffering({1, have.samples});
    SDL_PauseAudioDevice(device.sdl, 0);
    return true;
}

}  // namespace

bool Init(int id, uint32_t frequency, uint32_t flags) {
    (void)flags;
    if (device.started || frequency == 0) return false;
    if (id != DefaultOutput && id != NullOutput && id != OfflineOutput) return false;
    Mixer& mixer = TheMixer();
    mixer.Reset();
    mixer.SetFrequency(frequency);
    mixer.Add(&LibrarySource());
    mixer.SetRunning(true);
    if (id == DefaultOutput) {
        if (!OpenSdlOutput(frequency)) {
            mixer.Reset();
            return false;
        }
    } else if (id == OfflineOutput) {
        mixer.SetOutputBuffering({});
    } else {
        mixer.SetOutputBuffering({1, NullBufferFrames});
        device.quit = false;
        device.nullThread = std::thread(NullOutputLoop, frequency);
    }
    device.id = id;
    device.started = true;
    return true;
}

void Set3DFactors(float distance, float rolloff, float doppler) {
    device.factors[0] = distance;
    device.factors[1] = rolloff;
    device.factors[2] = doppler;
}

bool Start() {
    if (!device.started) return false;
    TheMixer().SetRunning(true);
    return true;
}

bool Stop() {
    if (!device.started) return false;
    // Output first: once SetRunning returns no mix call is under way, so
    // every channel stops exactly where it was last heard.
    TheMixer().SetRunning(false);
    StopAllChannels();
    return true;
}

void Free() {
    if (!device.started) return;
    if (device.id == DefaultOutput) {
        SDL_CloseAudioDevice(device.sdl);
        device.sdl = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    } else if (device.id == NullOutput) {
        device.quit = true;
        if (device.nullThread.joinable()) device.nullThread.join();
    }
    TheMixer().Reset();
    device.started = false;
}

bool Started() { return device.started; }

bool MixOffline(float* out, uint32_t frames) {
    if (!device.started || device.id != OfflineOutput) return false;
    // In slices: the mixer counts frames in an int.
    constexpr uint32_t Slice = 1u << 16;
    for (uint32_t done = 0; done < frames;) {
        const uint32_t n = std::min(Slice, frames - done);
        TheMixer().Render(out + static_cast<size_t>(done) * 2, static_cast<int>(n));
        done += n;
    }
    return true;
}

}  // namespace snd
