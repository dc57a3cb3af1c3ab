#pragma once
// Our sound library: music modules (libopenmpt) and samples (libsndfile),
// mixed at the device's frequency and played through the device of
// sound_device.h (SDL audio, the real-time null output, or the offline
// output a recording pulls frame by frame).
//
// Handles are 32-bit, 0 means none. Every handle is issued once, so a stale
// or foreign handle matches nothing and the call does nothing (false / 0).
// Every operation may be called from any thread; they are serialised against
// each other and against the output's thread.
//
// Semantics we fix:
// - Position: order | row << 16 of what is being heard: where the module
//   was at the frame the output plays now, that is every frame mixed less
//   what the output holds mixed but not yet played (Mixer::Buffering, which
//   the output declares). The mix notes the position at every pull's end
//   and every 128 frames (or 1/32 of a pull) before it, so with an
//   output that pulls whole buffers the position is exact for the first
//   frame of the buffer being played: it trails the listener by at most that
//   buffer and never leads. A mixer rendered into memory holds nothing back:
//   there what was mixed is heard.
//   A module that was never played reads 0.
// - A play from an order and row (MusicPlayEx) reads that position at once,
//   even while the output still plays audio mixed before the jump, and no
//   position from before the jump is reported after it: a caller that plays
//   from order 11 and waits for order 12 sees 12 only when it is heard.
// - A stopped module (ChannelStop, global stop) keeps the position heard
//   when it was stopped.
// - Play flags: 4 loops the module at its end; without it the module stops at
//   its end and keeps its last order and row as its position.
// - Volume: 0 to 100, linear in amplitude (40 is 40 %); 0 is silent, values
//   above 100 count as 100 and values below 0 as 0.
// - Global stop (snd::Stop): the output stops and every channel stops with it:
//   modules keep the position they had, sample playbacks end. snd::Start runs
//   the output again but restarts nothing: a module sounds again only when it
//   is played again. So a module a scene started does not come back when the
//   main music is restarted after that scene.
// - The device need not be started to load or play; nothing advances until
//   an output pulls the mix.

#include <cstdint>

#include "sound/mixer.h"
#include "sound/sound_device.h"

namespace snd {

using Handle = uint32_t;  // 0 = none

// ---- Modules ----------------------------------------------------------------

// The flags the engine's modules are loaded and played with (SoundSystem).
// Of them only kMusicLoop selects anything here; the others are kept as the
// engine has always passed them.
constexpr uint32_t kMusicLoadFlags = 145;
constexpr uint32_t kMusicPlayFlags = 18;
constexpr uint32_t kMusicLoop = 4;  // added to the play flags: loop at the end

// Loads a module of any format libopenmpt reads. The library keeps its own
// copy: `bytes` may go as soon as this returns. 0 when the bytes are not a
// module. `flags` select nothing.
Handle MusicLoad(const uint8_t* bytes, uint32_t size, uint32_t flags);

// Plays from position = order | row << 16 (each 16 bits); flags & kMusicLoop:
// loop at the end, otherwise stop there. `reset`: accepted, ignored. False
// for an unknown handle or a position outside the song (the module is then
// left as it was).
bool MusicPlayEx(Handle music, uint32_t position, uint32_t flags, bool reset);

// Stops and frees the module. An unknown handle is ignored.
void MusicFree(Handle music);

// ---- Song rows: what is heard, counted in rows of the song ------------------
//
// Row R of the song is the R-th row heard from its start, counting through
// the orders as they play, every row once per time it is played (song_rows.h).
// A module counts the rows it plays from where it was played; it knows where
// that lies in the song when played from the start, or from anywhere once its
// rows are timed.

struct HeardRow {
    uint64_t index = 0;       // the song's row being heard
    double fraction = 0.0;    // how far into it, 0 at its start, below 1
    uint32_t position = 0;    // order | row << 16 of that row
    bool known = true;        // false: played from a position whose song row
                              // is not known yet (index counts from the play)
};

// Times the song's rows by playing it once privately (a fraction of a
// second of work for a song of minutes; the output keeps playing). Needed
// by MusicPlayRow and MusicRowSeconds. False for an unknown handle.
bool MusicTimeRows(Handle music);
// Plays from the start of the song's row `row` (the rows must be timed).
// flags & kMusicLoop loops at the end. False when the song has no such row.
bool MusicPlayRow(Handle music, uint64_t row, uint32_t flags);
// Where the song's row `row` starts, in seconds from the song's start; -1
// when the rows are not timed or there is no such row.
double MusicRowSeconds(Handle music, uint64_t row);
// How many rows the song plays from its start to its end, and where that
// end lies in seconds; 0 and -1 when the rows are not timed.
uint64_t MusicRowCount(Handle music);
double MusicSongSeconds(Handle music);
// The row being heard and how far into it: the fraction runs with the
// audio heard, over the row's timed length (or, untimed, the length its
// speed and tempo give). A stopped or paused module reads where it stopped.
bool MusicGetHeardRow(Handle music, HeardRow* row);
// Paused: the module renders nothing and keeps its place; unpaused it goes
// on from there. A play while paused moves it and it stays paused. False for
// an unknown handle.
bool MusicSetPaused(Handle music, bool paused);

// ---- Channels (a module, a sample playback, or a sample = all its playbacks)

// The pan that leaves the balance alone: ChannelSetAttributes keeps the
// channel's pan, SamplePlayEx starts the playback centred.
constexpr int kPanUnchanged = -101;

// order | row << 16 of what is being heard on a module (see above); 0 for
// any other handle.
uint32_t ChannelGetPosition(Handle channel);

// volume 0..100 (0 silent, above 100 clamped, below 0 silent); frequency: a
// value <= 0 (-1, 0) leaves it as is, otherwise the playback rate in Hz
// (100..1000000; a module at twice the device rate plays twice as fast and
// an octave up); pan: kPanUnchanged leaves it as is, otherwise -100 (left) .. 100
// (right), clamped. On a sample handle it applies to every playback of it.
// False for an unknown handle.
bool ChannelSetAttributes(Handle channel, int frequency, int volume, int pan);

// Stops a module (it keeps its position), one sample playback (its channel
// handle is gone afterwards), or every playback of a sample. False for an
// unknown handle.
bool ChannelStop(Handle channel);

// ---- Samples ----------------------------------------------------------------

// Loads a sample from memory: WAV, AIFF, OGG Vorbis, FLAC and whatever else
// libsndfile reads. At most `maxPlaybacks` (1..65535) play at once. Mono
// stays mono; with more than two channels the first two are used. 0 when the
// bytes are not a sound, hold no frames, or decode to more than
// MaxSampleFrames frames. `flags` select nothing.
Handle SampleLoad(const uint8_t* bytes, uint32_t size, uint32_t maxPlaybacks, uint32_t flags);
constexpr uint32_t MaxSampleFrames = 1u << 25;  // about 12 minutes at 44100 Hz

// Starts one playback and returns its channel handle. `start`: first frame
// of the sample to play; frequency <= 0 (-1): the sample's own rate, else
// Hz (clamped to 100..1000000); volume 0..100 as above; pan kPanUnchanged:
// centre, else -100..100. A playback that is not looped ends by itself at
// the end of the sample. 0 when the sample is unknown, `start` lies past its end, or
// maxPlaybacks of it are already playing (the new one is refused; nothing
// is cut off).
Handle SamplePlayEx(Handle sample, uint32_t start, int frequency, int volume, int pan, bool loop);

// Stops every playback of the sample and frees it. Unknown handles are
// ignored.
void SampleFree(Handle sample);

// ---- Plumbing -----------------------------------------------------------------

// Everything the library plays, as one source of a mixer. snd::Init adds it
// to the device's mixer; a test may mix it into a mixer of its own instead
// (never both at once).
Source& LibrarySource();

// Stops every module and sample playback (snd::Stop does this).
void StopAllChannels();

}  // namespace snd
