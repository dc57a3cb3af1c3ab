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

// Either clock moves the engine clock (`system`, may be null) with every
// seek, and holds it while paused.
class RowClock {
public:
    explicit RowClock(System* system) : system_(system) {}
    virtual ~RowClock() = default;
    // Once at the top of each frame, before Row: a paused clock holds the
    // engine clock where it was.
    void Update();
    // The row now, with its fraction.
    virtual double Row() = 0;
    // Moves the music and the engine clock to the start of `row`.
    virtual void Seek(uint32_t row) = 0;
    // The row playing `seconds` after the start (a program seeking by time
    // seeks to that row's start).
    virtual uint32_t RowAtSeconds(double seconds) const = 0;
    // Where row `row` starts, in seconds from the start; the row after the
    // last gives the end of the song. -1 for rows beyond.
    virtual double SecondsOfRow(uint64_t row) const = 0;
    // Rows from the start to the end (a clock without music has no end).
    virtual uint64_t RowCount() const = 0;
    // A fractional row in seconds from the start, and back: the fraction
    // runs evenly through each row's time.
    double SecondsAt(double row) const;
    double RowAt(double seconds) const;
    // Stops or resumes the music and the engine clock together.
    void SetPaused(bool paused);
    bool Paused() const { return paused_; }

protected:
    // The music's own pause, where there is music.
    virtual void PauseMusic(bool paused) { (void)paused; }
    // Puts the engine clock at `seconds` from the start (a seek); held there
    // while paused.
    void SetEngineSeconds(double seconds);
    double EngineSeconds() const;

private:
    System* system_;
    bool paused_ = false;
    float heldTime_ = 0.0f;
};

// Follows the module as it is heard; the program plays it from the song's
// start. Times the song's rows when made (a fraction of a second).
class MusicRowClock final : public RowClock {
public:
    // `playFlags`: the flags a seek plays the module with (snd::kMusicLoop).
    MusicRowClock(snd::Handle music, System* system, uint32_t playFlags = 0);
    double Row() override;
    void Seek(uint32_t row) override;
    uint32_t RowAtSeconds(double seconds) const override;
    double SecondsOfRow(uint64_t row) const override;
    uint64_t RowCount() const override;

private:
    void PauseMusic(bool paused) override;
    snd::Handle music_;
    uint32_t playFlags_;
};

// `rowsPerSecond` rows each second of the engine clock (from its start).
class FixedRateRowClock final : public RowClock {
public:
    FixedRateRowClock(double rowsPerSecond, System* system);
    double Row() override;
    void Seek(uint32_t row) override;
    uint32_t RowAtSeconds(double seconds) const override;
    double SecondsOfRow(uint64_t row) const override;
    uint64_t RowCount() const override { return UINT32_MAX; }

private:
    double rowsPerSecond_;
};

}  // namespace synctrack
