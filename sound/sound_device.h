#pragma once
// The sound device: where the mixer's output goes. One per process.

#include <cstdint>

namespace snd {

enum DeviceId : int {
    DefaultOutput = -1,  // the default sound card, through SDL audio
    NullOutput = -2,     // no sound card: the mix is rendered in real time into nothing
    OfflineOutput = -3,  // no sound card and no clock: the caller pulls the mix (MixOffline)
};

// Each output declares to TheMixer() what it holds mixed but not yet heard
// (Mixer::Buffering), so the library reports what is heard: the default
// output one buffer of the size SDL opened, the null output one buffer of
// 1024 frames that it mixes when the previous one has played in real time.
// The offline output holds nothing: what it mixed counts as heard, so the
// position after a pull is the position at the end of what was pulled.

// The flags the engine starts the device with; they select nothing yet.
constexpr uint32_t kDeviceFlags = 32;

// Starts the device at `frequency` Hz; the output starts running and pulls
// the sound library's mix (sound_library.h). `flags` are accepted for the
// callers' sake and select nothing yet. False when the device cannot be
// opened; nothing is left started then.
bool Init(int device, uint32_t frequency, uint32_t flags);
// Distance, roll-off and Doppler factors for 3D sound (kept for callers).
void Set3DFactors(float distance, float rolloff, float doppler);
// Runs the whole output again after Stop. False when not started. Library
// channels stopped by Stop stay stopped until they are played again.
bool Start();
// Stops the whole output: every source freezes where it is, and every module
// and sample playback of the sound library stops (modules keep their
// position). False when not started.
bool Stop();
// Shuts the device down. Safe when not started.
void Free();
bool Started();

// The offline output: renders the next `frames` frames of the mix into `out`
// (interleaved stereo float, 2 * frames values). A stopped output (Stop)
// gives silence and advances nothing. False, and `out` untouched, unless the
// device was started as OfflineOutput.
bool MixOffline(float* out, uint32_t frames);

}  // namespace snd
