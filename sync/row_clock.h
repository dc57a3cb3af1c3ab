#pragma once
// The row clock: where a program is, in rows of its music. Row R is the R-th
// row of the song as heard from its start (sound/song_rows.h), and the
// fraction runs with the audio heard inside the row, so a key stays on its
// beat wherever the module changes speed. A program without music counts a
// fixed number of rows a second on the engine clock.

#include <cstdint>

#include "sound/sound_library.h"

class System;

namespace synctrack {

class RowClock {
public:
    virtual ~RowClock() = default;
    // Once at the top of each frame, before Row: a paused clock holds the
    // engine clock where it was.
    virtual void Update() = 0;
    // The row now, with its fraction.
    virtual double Row() = 0;
    // Moves the music and the engine clock to the start of `row`.
    virtual void Seek(uint32_t row) = 0;
    // The row playing `seconds` after the start (a program seeking by time
    // seeks to that row's start).
    virtual uint32_t RowAtSeconds(double seconds) const = 0;
    // Stops or resumes the music and the engine clock together.
    virtual void SetPaused(bool paused) = 0;
    virtual bool Paused() const = 0;
};

// Follows the module as it is heard. The engine clock (`system`, may be
// null) is moved with every seek to the row's time from the song's start,
// and held while paused; the module is played from the song's start by the
// program. Times the song's rows when made (a fraction of a second).
class MusicRowClock final : public RowClock {
public:
    // `playFlags`: the flags a seek plays the module with (snd::kMusicLoop).
    MusicRowClock(snd::Handle music, System* system, uint32_t playFlags = 0);
    void Update() override;
    double Row() override;
    void Seek(uint32_t row) override;
    uint32_t RowAtSeconds(double seconds) const override;
    void SetPaused(bool paused) override;
    bool Paused() const override { return paused_; }

private:
    snd::Handle music_;
    System* system_;
    uint32_t playFlags_;
    bool paused_ = false;
    float heldTime_ = 0.0f;
};

// `rowsPerSecond` rows each second of the engine clock (from its start).
class FixedRateRowClock final : public RowClock {
public:
    FixedRateRowClock(double rowsPerSecond, System* system);
    void Update() override;
    double Row() override;
    void Seek(uint32_t row) override;
    uint32_t RowAtSeconds(double seconds) const override;
    void SetPaused(bool paused) override;
    bool Paused() const override { return paused_; }

private:
    double EngineSeconds() const;
    double rowsPerSecond_;
    System* system_;
    bool paused_ = false;
    float heldTime_ = 0.0f;
};

}  // namespace synctrack
