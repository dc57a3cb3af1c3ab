#include "sync/row_clock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "system/system.h"

namespace synctrack {

namespace {

// The engine clock counts frames of msPerFrame milliseconds.
double SecondsOf(const System& system) {
    return static_cast<double>(system.GetTime()) * system.msPerFrame / 1000.0;
}

void SetSeconds(System& system, double seconds) {
    if (system.msPerFrame == 0) return;  // a clock without a rate stands still
    system.SetTime(static_cast<float>(seconds * 1000.0 / system.msPerFrame));
}

}  // namespace

MusicRowClock::MusicRowClock(snd::Handle music, System* system, uint32_t playFlags)
    : music_(music), system_(system), playFlags_(playFlags) {
    snd::MusicTimeRows(music_);
}

void MusicRowClock::Update() {
    if (paused_ && system_ != nullptr) system_->SetTime(heldTime_);
}

double MusicRowClock::Row() {
    snd::HeardRow heard;
    if (!snd::MusicGetHeardRow(music_, &heard)) return 0.0;
    return static_cast<double>(heard.index) + heard.fraction;
}

void MusicRowClock::Seek(uint32_t row) {
    const double seconds = snd::MusicRowSeconds(music_, row);
    // Past the song's end the music stays where it is; the clock still goes.
    snd::MusicPlayRow(music_, row, playFlags_);
    if (system_ != nullptr && seconds >= 0.0) {
        SetSeconds(*system_, seconds);
        heldTime_ = system_->GetTime();
    }
}

uint32_t MusicRowClock::RowAtSeconds(double seconds) const {
    // The last row starting at or before `seconds`; past the song's end its
    // last row. Rows not timed read -1, beyond every row.
    if (snd::MusicRowSeconds(music_, 0) < 0.0) return 0;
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

void MusicRowClock::SetPaused(bool paused) {
    if (paused == paused_) return;
    snd::MusicSetPaused(music_, paused);
    paused_ = paused;
    if (system_ != nullptr) {
        if (paused)
            heldTime_ = system_->GetTime();
        else
            system_->SetTime(heldTime_);
    }
}

FixedRateRowClock::FixedRateRowClock(double rowsPerSecond, System* system)
    : rowsPerSecond_(rowsPerSecond > 0.0 && std::isfinite(rowsPerSecond) ? rowsPerSecond : 1.0), system_(system) {}

double FixedRateRowClock::EngineSeconds() const { return system_ != nullptr ? SecondsOf(*system_) : 0.0; }

void FixedRateRowClock::Update() {
    if (paused_ && system_ != nullptr) system_->SetTime(heldTime_);
}

double FixedRateRowClock::Row() { return std::max(0.0, EngineSeconds() * rowsPerSecond_); }

void FixedRateRowClock::Seek(uint32_t row) {
    if (system_ == nullptr) return;
    SetSeconds(*system_, row / rowsPerSecond_);
    heldTime_ = system_->GetTime();
}

uint32_t FixedRateRowClock::RowAtSeconds(double seconds) const {
    const double row = std::floor(seconds * rowsPerSecond_);
    if (!(row > 0.0)) return 0;
    return row >= static_cast<double>(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(row);
}

void FixedRateRowClock::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (system_ == nullptr) return;
    if (paused)
        heldTime_ = system_->GetTime();
    else
        system_->SetTime(heldTime_);
}

}  // namespace synctrack
