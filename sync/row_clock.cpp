/*
 * Converts between song rows and seconds, and moves the engine clock along when the song is sought
 * or paused. The base class does the fractional arithmetic on top of SecondsOfRow, RowAtSeconds
 * and RowCount, where a negative time marks a row without one. MusicRowClock takes its rows from
 * the music player; FixedRateRowClock derives them from engine time and a constant rate. heldTime_
 * carries the engine time through a pause, and Update must keep running meanwhile to restore it.
 */
#include "sync/row_clock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "system/system.h"

namespace synctrack {

// The engine clock counts frames of msPerFrame milliseconds; a clock
// without a rate stands still.
void RowClock::SetEngineSeconds(double seconds) {
    if (system_ == nullptr || system_->msPerFrame == 0) return;
    system_->SetTime(static_cast<float>(seconds * 1000.0 / system_->msPerFrame));
    // Without this, a seek during a pause would be undone by the next Update, which writes
    // heldTime_ back.
    heldTime_ = system_->GetTime();
}

double RowClock::EngineSeconds() const {
    return system_ != nullptr ? static_cast<double>(system_->GetTime()) * system_->msPerFrame / 1000.0 : 0.0;
}

void RowClock::Update() {
    if (paused_ && system_ != nullptr) system_->SetTime(heldTime_);
}

void RowClock::SetPaused(bool paused) {
    // A repeated pause must not reach the code below, which would take a new heldTime_ from a
    // clock that may have moved since.
    if (paused == paused_) return;
    PauseMusic(paused);
    paused_ = paused;
    if (system_ == nullptr) return;
    if (paused)
        heldTime_ = system_->GetTime();
    else
        system_->SetTime(heldTime_);
}

double RowClock::SecondsAt(double row) const {
    // Written as a negation so that NaN also ends up at 0.
    if (!(row > 0.0)) return 0.0;
    const double whole = std::floor(row);
    if (whole >= static_cast<double>(RowCount())) {
        const double end = SecondsOfRow(RowCount());
        return end > 0.0 ? end : 0.0;
    }
    const auto index = static_cast<uint64_t>(whole);
    const double start = SecondsOfRow(index);
    const double next = SecondsOfRow(index + 1);
    if (start < 0.0) return 0.0;
    // Interpolates within the row: row 8.5, with row 8 at 2.0 s and row 9 at 2.5 s, gives 2.25 s.
    // If the next row has no time, the result stays at the start.
    return next > start ? start + (row - whole) * (next - start) : start;
}

double RowClock::RowAt(double seconds) const {
    const uint32_t row = RowAtSeconds(seconds);
    const double start = SecondsOfRow(row);
    const double next = SecondsOfRow(static_cast<uint64_t>(row) + 1);
    // Covers an untimed row and a zero-length one, which would otherwise divide by zero.
    if (start < 0.0 || !(next > start) || seconds <= start) return row;
    // Never a whole row: the next row starts where this one ends.
    return row + std::min((seconds - start) / (next - start), 1.0 - 1.0 / 65536.0);
}

MusicRowClock::MusicRowClock(snd::Handle music, System* system, uint32_t playFlags)
    : RowClock(system), music_(music), playFlags_(playFlags) {
    snd::MusicTimeRows(music_);
}

double MusicRowClock::Row() {
    snd::HeardRow heard;
    if (!snd::MusicGetHeardRow(music_, &heard)) return 0.0;
    return static_cast<double>(heard.index) + heard.fraction;
}

void MusicRowClock::Seek(uint32_t row) {
    const double seconds = snd::MusicRowSeconds(music_, row);
    // Past the song's end the music stays where it is, and so does the clock.
    snd::MusicPlayRow(music_, row, playFlags_);
    if (seconds >= 0.0) SetEngineSeconds(seconds);
}

uint32_t MusicRowClock::RowAtSeconds(double seconds) const {
    // The last row starting at or before `seconds`; past the song's end its
    // last row. Rows not timed read -1, beyond every row.
    if (snd::MusicRowSeconds(music_, 0) < 0.0) return 0;
    // Binary search for a row that is known to start in time, relying on start times that rise
    // with the row. The middle is rounded up: with low 4 and high 5, rounding down would pick 4
    // again and never finish. 64-bit bounds keep the + 1 from wrapping.
    uint64_t low = 0, high = UINT32_MAX;
    while (low < high) {
        const uint64_t middle = low + (high - low + 1) / 2;
        const double start = snd::MusicRowSeconds(music_, middle);
        if (start >= 0.0 && start <= seconds)
            low = middle;
        else
            high = middle - 1;
    }
    return static_cast<uint32_t>(low);
}

double MusicRowClock::SecondsOfRow(uint64_t row) const {
    const uint64_t count = snd::MusicRowCount(music_);
    // The row just past the last one reads as the song's end, which gives the last row a length
    // for interpolation.
    if (row == count && count > 0) return snd::MusicSongSeconds(music_);
    return snd::MusicRowSeconds(music_, row);
}

uint64_t MusicRowClock::RowCount() const { return snd::MusicRowCount(music_); }

void MusicRowClock::PauseMusic(bool paused) { snd::MusicSetPaused(music_, paused); }

double FixedRateRowClock::SecondsOfRow(uint64_t row) const {
    return row > UINT32_MAX ? -1.0 : static_cast<double>(row) / rowsPerSecond_;
}

// A zero, negative or non-finite rate becomes 1, so the divisions by it are always defined.
FixedRateRowClock::FixedRateRowClock(double rowsPerSecond, System* system)
    : RowClock(system), rowsPerSecond_(rowsPerSecond > 0.0 && std::isfinite(rowsPerSecond) ? rowsPerSecond : 1.0) {}

double FixedRateRowClock::Row() { return std::max(0.0, EngineSeconds() * rowsPerSecond_); }

void FixedRateRowClock::Seek(uint32_t row) { SetEngineSeconds(row / rowsPerSecond_); }

uint32_t FixedRateRowClock::RowAtSeconds(double seconds) const {
    const double row = std::floor(seconds * rowsPerSecond_);
    if (!(row > 0.0)) return 0;
    // Converting a double beyond the range of uint32_t is undefined, so large values are capped
    // first.
    return row >= static_cast<double>(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(row);
}

}  // namespace synctrack
