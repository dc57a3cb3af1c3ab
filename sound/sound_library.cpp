#include "sound/sound_library.h"

#include "sound/song_rows.h"

#include <libopenmpt/libopenmpt.h>
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace snd {
namespace {

constexpr int MinRate = 100;
constexpr int MaxRate = 1000000;
constexpr uint32_t MaxPlaybacksLimit = 65535;
// Module rendering is cut into slices so that the position is known at
// every slice end: a row's start is known to within a slice (0.7 ms at
// 44100 Hz). Slices restart at every mix call, so each pull's last frame
// ends one.
constexpr int SliceFrames = 32;
// A seek plays silently through at most this many rows of an order.
constexpr uint64_t MaxRowsPlayedToSeek = 4096;
// Position changes remembered per module: enough for every row change that
// fits in the output's unheard frames (a 10 ms row under 2.5 s of buffering).
constexpr size_t MaxMarks = 256;

int ClampVolume(int volume) { return std::clamp(volume, 0, 100); }

// Pan -100..100 as a balance: the far side is turned down, the near side stays.
void Gains(int volume, int pan, float* left, float* right) {
    const float v = static_cast<float>(volume) / 100.0f;
    *left = v * (pan > 0 ? static_cast<float>(100 - pan) / 100.0f : 1.0f);
    *right = v * (pan < 0 ? static_cast<float>(100 + pan) / 100.0f : 1.0f);
}

struct PositionMark {
    uint64_t frame = 0;     // library mix frame from which the module is here
    uint32_t position = 0;  // order | row << 16
    uint64_t row = 0;       // the song's row (song_rows.h) played from here
    double rowFrames = 0.0; // how long that row lasts, in library frames
};

// Where a module was at the library frames still to be heard: the position
// before the oldest mark, then one mark per change. Fixed size: the output's
// thread appends without allocating.
class PositionRecord {
public:
    void Reset(const PositionMark& base) {
        base_ = base;
        first_ = count_ = 0;
    }
    const PositionMark& Latest() const { return count_ == 0 ? base_ : Mark(count_ - 1); }
    // `mark.frame` is never below the last mark's.
    void Add(const PositionMark& mark, int64_t heard) {
        // Marks that lie wholly before what is heard are no longer needed;
        // when the record is full the oldest goes even so (what is heard then
        // reads a later position, never a stale one).
        while (count_ > 0 && (count_ == MaxMarks || (count_ > 1 && Heard(Mark(1).frame, heard)))) Drop();
        marks_[(first_ + count_) % MaxMarks] = mark;
        ++count_;
    }
    // Where the module is at library frame `heard` (negative: before the
    // first mix).
    const PositionMark& At(int64_t heard) const {
        for (size_t i = count_; i > 0; --i)
            if (Heard(Mark(i - 1).frame, heard)) return Mark(i - 1);
        return base_;
    }

private:
    static bool Heard(uint64_t frame, int64_t heard) { return heard >= 0 && frame <= static_cast<uint64_t>(heard); }
    const PositionMark& Mark(size_t i) const { return marks_[(first_ + i) % MaxMarks]; }
    void Drop() {
        base_ = Mark(0);
        first_ = (first_ + 1) % MaxMarks;
        --count_;
    }

    PositionMark base_;
    std::array<PositionMark, MaxMarks> marks_{};
    size_t first_ = 0;
    size_t count_ = 0;
};

struct Module {
    openmpt_module* mod = nullptr;
    int volume = 100;
    int pan = 0;
    int frequency = 0;  // 0: the device's rate
    double appliedFactor = 1.0;
    bool playing = false;
    // Stopped on request: the row (and position) heard at that moment stays.
    bool frozen = false;
    HeardRow frozenRow;
    // What has been rendered and is still to be heard; its latest mark is
    // where the module has rendered to (position and rows counted since the
    // play).
    PositionRecord record;
    // The song's rows (song_rows.h), timed on request from the module's own
    // bytes.
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    std::shared_ptr<const SongRows> rows;
    // The song row the play started at (0 from the start, else known once
    // the rows are timed), and the position it started at.
    std::optional<uint64_t> rowBase;
    uint32_t startPosition = 0;
    // Paused: renders nothing, reads the row heard when paused, and goes on
    // where it was.
    bool paused = false;
    HeardRow pausedRow;
    uint64_t pausedAtMixed = 0;
};

struct SampleData {
    std::vector<float> frames;  // interleaved, `channels` per frame
    int channels = 1;           // 1 or 2
    uint32_t rate = 44100;
    uint64_t count = 0;  // frames
};

struct Sample {
    std::shared_ptr<const SampleData> data;
    uint32_t maxPlaybacks = 1;
    uint32_t active = 0;
};

struct Playback {
    Handle sample = 0;
    std::shared_ptr<const SampleData> data;
    double position = 0.0;  // in sample frames
    int rate = 44100;
    int volume = 100;
    int pan = 0;
    bool loop = false;
};

uint32_t PositionOf(openmpt_module* mod) {
    const uint32_t order = static_cast<uint32_t>(std::max(0, openmpt_module_get_current_order(mod))) & 0xFFFFu;
    const uint32_t row = static_cast<uint32_t>(std::max(0, openmpt_module_get_current_row(mod))) & 0xFFFFu;
    return order | row << 16;
}

class Library {
public:
    Handle AddModule(openmpt_module* mod, std::shared_ptr<const std::vector<uint8_t>> bytes) {
        auto module = std::make_unique<Module>();
        module->mod = mod;
        module->bytes = std::move(bytes);
        module->rowBase = 0;
        std::lock_guard guard(lock_);
        const Handle handle = NewHandle();
        modules_.emplace(handle, std::move(module));
        return handle;
    }

    bool Play(Handle handle, uint32_t position, bool loop) {
        std::lock_guard guard(lock_);
        Module* m = FindModule(handle);
        if (m == nullptr) return false;
        const int32_t order = static_cast<int32_t>(position & 0xFFFFu);
        const int32_t row = static_cast<int32_t>(position >> 16);
        if (order >= openmpt_module_get_num_orders(m->mod)) return false;
        const int32_t pattern = openmpt_module_get_order_pattern(m->mod, order);
        if (pattern < 0 || pattern >= openmpt_module_get_num_patterns(m->mod)) return false;  // a skip or end marker
        if (row >= openmpt_module_get_pattern_num_rows(m->mod, pattern)) return false;
        openmpt_module_set_repeat_count(m->mod, loop ? -1 : 0);
        openmpt_module_set_position_order_row(m->mod, order, row);
        std::optional<uint64_t> base;
        if (position == 0)
            base = 0;
        else if (m->rows)
            base = m->rows->FirstIndexOf(position);
        Started(*m, position, base);
        return true;
    }

    // Plays from the song's row `index`. A row the song plays once is
    // found by its time. A row it plays again (a pattern loop, a jump back)
    // is reached by playing silently from where that pass entered its order:
    // libopenmpt's seek does not restore a loop's count, so a seek into the
    // loop's second turn would play the loop once more.
    bool PlayRow(Handle handle, uint64_t index, bool loop) {
        std::lock_guard guard(lock_);
        Module* m = FindModule(handle);
        if (m == nullptr || !m->rows || index >= m->rows->Count()) return false;
        const SongRows& rows = *m->rows;
        const SongRow& row = rows.Row(index);
        openmpt_module_set_repeat_count(m->mod, loop ? -1 : 0);
        uint64_t entry = index;
        if (rows.FirstIndexOf(row.position) != index) {
            const auto orderOf = [&](uint64_t i) { return rows.Row(i).position & 0xFFFFu; };
            while (entry > 0 && index - entry < MaxRowsPlayedToSeek && orderOf(entry - 1) == orderOf(index)) --entry;
        }
        SeekTo(*m, rows.Row(entry));
        uint32_t position = rows.Row(entry).position;
        for (uint64_t counted = entry; counted < index;) {
            if (openmpt_module_read_interleaved_float_stereo(m->mod, static_cast<int32_t>(frequency_), SliceFrames,
                                                             scratch_.data()) == 0)
                break;
            const uint32_t now = PositionOf(m->mod);
            if (now != position) {
                position = now;
                ++counted;
            }
        }
        if (PositionOf(m->mod) != row.position) SeekTo(*m, row);  // the song went elsewhere: its time will do
        Started(*m, row.position, index);
        return true;
    }

    std::shared_ptr<const std::vector<uint8_t>> BytesOf(Handle handle) {
        std::lock_guard guard(lock_);
        Module* m = FindModule(handle);
        return m == nullptr ? nullptr : m->bytes;
    }

    bool SetRows(Handle handle, std::shared_ptr<const SongRows> rows) {
        std::lock_guard guard(lock_);
        Module* m = FindModule(handle);
        if (m == nullptr || !rows) return false;
        if (!m->rows) m->rows = std::move(rows);
        if (!m->rowBase) m->rowBase = m->rows->FirstIndexOf(m->startPosition);
        return true;
    }

    bool HasRows(Handle handle) {
        std::lock_guard guard(lock_);
        Module* m = FindModule(handle);
        return m != nullptr && m->rows;
    }

    double RowSeconds(Handle handle, uint64_t index) {
        std::lock_guard guard(lock_);
        Module* m = FindModule(handle);
        if (m == nullptr || !m->rows || index >= m->rows->Count()) return -1.0;
        return m->rows->Row(index).seconds;
    }

    uint64_t RowCount(Handle handle) {
        std::lock_guard guard(lock_);
        Module* m = FindModule(handle);
        return m == nullptr || !m->rows ? 0 : m->rows->Count();
    }

    double SongSeconds(Handle handle) {
        std::lock_guard guard(lock_);
        Module* m = FindModule(handle);
        return m == nullptr || !m->rows ? -1.0 : m->rows->EndSeconds();
    }

    bool HeardRowOf(Handle handle, HeardRow* out) {
        std::lock_guard guard(lock_);
        Module* m = FindModule(handle);
        if (m == nullptr) return false;
        *out = HeardRowNow(*m);
        return true;
    }

    bool SetPaused(Handle handle, bool paused) {
        std::lock_guard guard(lock_);
        Module* m = FindModule(handle);
        if (m == nullptr) return false;
        if (paused == m->paused) return true;
        if (paused) {
            m->pausedRow = HeardRowNow(*m);
            m->pausedAtMixed = mixed_;
        } else {
            // What was rendered before the pause has been heard during it;
            // the row rendered last goes on from where it stopped.
            PositionMark latest = m->record.Latest();
            const uint64_t into = m->pausedAtMixed - std::min(m->pausedAtMixed, latest.frame);
            latest.frame = mixed_ - std::min(mixed_, into);
            m->record.Reset(latest);
        }
        m->paused = paused;
        return true;
    }

    openmpt_module* RemoveModule(Handle handle) {
        std::lock_guard guard(lock_);
        auto it = modules_.find(handle);
        if (it == modules_.end()) return nullptr;
        openmpt_module* mod = it->second->mod;
        modules_.erase(it);
        return mod;
    }

    uint32_t Position(Handle handle) {
        std::lock_guard guard(lock_);
        Module* m = FindModule(handle);
        if (m == nullptr) return 0;
        return HeardRowNow(*m).position;
    }

    void SetUnheardFrames(uint64_t frames) {
        std::lock_guard guard(lock_);
        unheard_ = frames;
    }

    bool SetAttributes(Handle handle, int frequency, int volume, int pan) {
        std::lock_guard guard(lock_);
        volume = ClampVolume(volume);
        const bool keepPan = pan == kPanUnchanged;
        pan = std::clamp(pan, -100, 100);
        const bool keepFrequency = frequency <= 0;
        frequency = std::clamp(frequency, MinRate, MaxRate);
        if (Module* m = FindModule(handle)) {
            m->volume = volume;
            if (!keepPan) m->pan = pan;
            if (!keepFrequency) m->frequency = frequency;
            return true;
        }
        auto apply = [&](Playback& p) {
            p.volume = volume;
            if (!keepPan) p.pan = pan;
            if (!keepFrequency) p.rate = frequency;
        };
        if (auto it = playbacks_.find(handle); it != playbacks_.end()) {
            apply(it->second);
            return true;
        }
        if (samples_.count(handle) != 0) {
            for (auto& [channel, playback] : playbacks_)
                if (playback.sample == handle) apply(playback);
            return true;
        }
        return false;
    }

    bool Stop(Handle handle) {
        std::lock_guard guard(lock_);
        if (Module* m = FindModule(handle)) {
            StopModule(*m);
            return true;
        }
        if (auto it = playbacks_.find(handle); it != playbacks_.end()) {
            ErasePlayback(it);
            return true;
        }
        if (samples_.count(handle) != 0) {
            StopPlaybacksOf(handle);
            return true;
        }
        return false;
    }

    void StopAll() {
        std::lock_guard guard(lock_);
        for (auto& [handle, m] : modules_) StopModule(*m);
        playbacks_.clear();
        for (auto& [handle, s] : samples_) s.active = 0;
    }

    Handle AddSample(std::shared_ptr<const SampleData> data, uint32_t maxPlaybacks) {
        std::lock_guard guard(lock_);
        const Handle handle = NewHandle();
        samples_.emplace(handle, Sample{std::move(data), maxPlaybacks, 0});
        return handle;
    }

    Handle PlaySample(Handle handle, uint32_t start, int frequency, int volume, int pan, bool loop) {
        std::lock_guard guard(lock_);
        auto it = samples_.find(handle);
        if (it == samples_.end()) return 0;
        Sample& sample = it->second;
        if (start >= sample.data->count) return 0;
        if (sample.active >= sample.maxPlaybacks) return 0;
        Playback p;
        p.sample = handle;
        p.data = sample.data;
        p.position = static_cast<double>(start);
        p.rate = frequency <= 0 ? static_cast<int>(sample.data->rate) : std::clamp(frequency, MinRate, MaxRate);
        p.volume = ClampVolume(volume);
        p.pan = pan == kPanUnchanged ? 0 : std::clamp(pan, -100, 100);
        p.loop = loop;
        const Handle channel = NewHandle();
        playbacks_.emplace(channel, std::move(p));
        ++sample.active;
        return channel;
    }

    bool RemoveSample(Handle handle) {
        std::lock_guard guard(lock_);
        auto it = samples_.find(handle);
        if (it == samples_.end()) return false;
        StopPlaybacksOf(handle);
        samples_.erase(it);
        return true;
    }

    // The output's thread: adds everything that plays into `out`.
    void Mix(float* out, int frames, uint32_t frequency) {
        if (frames <= 0 || frequency == 0) return;
        std::lock_guard guard(lock_);
        frequency_ = frequency;
        for (auto& [handle, m] : modules_)
            if (m->playing && !m->paused) RenderModule(*m, out, frames, frequency);
        for (auto it = playbacks_.begin(); it != playbacks_.end();) {
            if (MixPlayback(it->second, out, frames, frequency))
                ++it;
            else
                it = ErasePlayback(it);
        }
        mixed_ += static_cast<uint64_t>(frames);
    }

private:
    Handle NewHandle() {
        for (;;) {
            const Handle handle = next_++;
            if (handle == 0) continue;
            if (modules_.count(handle) || samples_.count(handle) || playbacks_.count(handle)) continue;
            return handle;
        }
    }

    Module* FindModule(Handle handle) {
        auto it = modules_.find(handle);
        return it == modules_.end() ? nullptr : it->second.get();
    }

    std::map<Handle, Playback>::iterator ErasePlayback(std::map<Handle, Playback>::iterator it) {
        auto sample = samples_.find(it->second.sample);
        if (sample != samples_.end() && sample->second.active > 0) --sample->second.active;
        return playbacks_.erase(it);
    }

    void StopPlaybacksOf(Handle sample) {
        for (auto it = playbacks_.begin(); it != playbacks_.end();) {
            if (it->second.sample == sample)
                it = ErasePlayback(it);
            else
                ++it;
        }
    }

    // The library frame being heard now: everything mixed less what the
    // output holds unheard. Negative before that much has been mixed.
    int64_t HeardFrame() const { return static_cast<int64_t>(mixed_) - static_cast<int64_t>(unheard_); }

    // The output may still hold some of the module's audio, but its position
    // stays the one heard now.
    void StopModule(Module& m) {
        if (m.playing && !m.frozen) {
            m.frozenRow = HeardRowNow(m);
            m.frozen = true;
        }
        m.playing = false;
    }

    static void SeekTo(Module& m, const SongRow& row) {
        openmpt_module_set_position_seconds(m.mod, row.seconds);
        if (PositionOf(m.mod) != row.position)
            openmpt_module_set_position_order_row(m.mod, static_cast<int32_t>(row.position & 0xFFFFu),
                                                  static_cast<int32_t>(row.position >> 16));
    }

    // A play starts: the new position is reported at once, though the
    // output still holds audio mixed before the jump: the old marks go, so a
    // position from before the jump is never reported after it.
    void Started(Module& m, uint32_t position, std::optional<uint64_t> rowBase) {
        m.playing = true;
        m.frozen = false;
        m.startPosition = position;
        m.rowBase = rowBase;
        m.record.Reset({mixed_, position, 0, RowFrames(m, 0, frequency_)});
        if (m.paused) {
            // A play while paused: it stands at the start of the new row.
            m.pausedRow = PlayingRow(m);
            m.pausedAtMixed = mixed_;
        }
    }

    // How many library frames the row `counted` rows into the play lasts:
    // what the module's speed and tempo give (2.5 / tempo seconds a tick),
    // unless the song's timed rows say otherwise (a pattern delay, a tempo
    // slide) by more than their precision.
    double RowFrames(const Module& m, uint64_t counted, uint32_t frequency) const {
        const double factor = m.frequency > 0 ? static_cast<double>(m.frequency) / frequency : 1.0;
        const int32_t speed = openmpt_module_get_current_speed(m.mod);
        const int32_t tempo = openmpt_module_get_current_tempo(m.mod);
        double seconds = speed > 0 && tempo > 0 ? speed * 2.5 / tempo : 0.0;
        if (m.rows && m.rowBase) {
            const uint64_t index = *m.rowBase + counted;
            if (index + 1 < m.rows->Count()) {
                const double timed = m.rows->RowSeconds(index);
                if (std::abs(timed - seconds) > 2.0 * SongRows::kPrecisionSeconds) seconds = timed;
            }
        }
        return seconds * frequency / factor;
    }

    HeardRow HeardRowNow(const Module& m) const {
        if (m.frozen) return m.frozenRow;
        if (m.paused) return m.pausedRow;
        return PlayingRow(m);
    }

    // The row heard as the module plays, paused or not.
    HeardRow PlayingRow(const Module& m) const {
        const int64_t heard = HeardFrame();
        const PositionMark& mark = m.record.At(heard);
        HeardRow row;
        row.index = m.rowBase.value_or(0) + mark.row;
        row.position = mark.position;
        row.known = m.rowBase.has_value();
        if (mark.rowFrames > 0.0 && heard > static_cast<int64_t>(mark.frame)) {
            const double into = static_cast<double>(heard - static_cast<int64_t>(mark.frame));
            // Never a whole row: the next row is reported by its own mark.
            row.fraction = std::min(into / mark.rowFrames, 1.0 - 1.0 / 65536.0);
        }
        return row;
    }

    void RenderModule(Module& m, float* out, int frames, uint32_t frequency) {
        const double factor = m.frequency > 0 ? static_cast<double>(m.frequency) / frequency : 1.0;
        if (factor != m.appliedFactor) {
            openmpt_module_ctl_set_floatingpoint(m.mod, "play.tempo_factor", factor);
            openmpt_module_ctl_set_floatingpoint(m.mod, "play.pitch_factor", factor);
            m.appliedFactor = factor;
        }
        if (scratch_.size() < static_cast<size_t>(frames) * 2) scratch_.resize(static_cast<size_t>(frames) * 2);
        const int slice = SliceFrames;
        int done = 0;
        while (done < frames) {
            const int want = std::min(slice, frames - done);
            const size_t got = openmpt_module_read_interleaved_float_stereo(
                m.mod, static_cast<int32_t>(frequency), static_cast<size_t>(want), scratch_.data() + done * 2);
            done += static_cast<int>(got);
            if (static_cast<int>(got) < want) {
                m.playing = false;  // the end of the song: silence, the last position stays
                break;
            }
            // Where the module is once these frames are played: every
            // change of position is the next row of the song.
            const uint32_t position = PositionOf(m.mod);
            if (position != m.record.Latest().position) {
                const uint64_t counted = m.record.Latest().row + 1;
                m.record.Add({mixed_ + static_cast<uint64_t>(done), position, counted, RowFrames(m, counted, frequency)},
                             HeardFrame());
            }
        }
        float left, right;
        Gains(m.volume, m.pan, &left, &right);
        for (int i = 0; i < done; ++i) {
            out[2 * i] += scratch_[2 * i] * left;
            out[2 * i + 1] += scratch_[2 * i + 1] * right;
        }
    }

    // False once a playback has played to its end.
    static bool MixPlayback(Playback& p, float* out, int frames, uint32_t frequency) {
        const SampleData& d = *p.data;
        const double count = static_cast<double>(d.count);
        const double step = static_cast<double>(p.rate) / frequency;
        float left, right;
        Gains(p.volume, p.pan, &left, &right);
        for (int i = 0; i < frames; ++i) {
            if (p.position >= count) {
                if (!p.loop) return false;
                p.position = std::fmod(p.position, count);
            }
            const uint64_t index = static_cast<uint64_t>(p.position);
            const float frac = static_cast<float>(p.position - static_cast<double>(index));
            const uint64_t next = index + 1 < d.count ? index + 1 : (p.loop ? 0 : index);
            if (d.channels == 1) {
                const float a = d.frames[index];
                const float s = a + (d.frames[next] - a) * frac;
                out[2 * i] += s * left;
                out[2 * i + 1] += s * right;
            } else {
                const float al = d.frames[2 * index];
                const float ar = d.frames[2 * index + 1];
                out[2 * i] += (al + (d.frames[2 * next] - al) * frac) * left;
                out[2 * i + 1] += (ar + (d.frames[2 * next + 1] - ar) * frac) * right;
            }
            p.position += step;
        }
        return p.loop || p.position < count;
    }

    std::mutex lock_;
    Handle next_ = 1;
    std::unordered_map<Handle, std::unique_ptr<Module>> modules_;
    std::unordered_map<Handle, Sample> samples_;
    std::map<Handle, Playback> playbacks_;  // oldest first
    uint64_t mixed_ = 0;                    // frames mixed since the start of the process
    uint64_t unheard_ = 0;                  // of those, what the output has not played yet
    uint32_t frequency_ = 44100;            // the rate of the last mix
    std::vector<float> scratch_ = std::vector<float>(static_cast<size_t>(16384) * 2);
};

// Never destroyed: the output's thread may still pull while static objects
// go at exit.
Library& Lib() {
    static Library* library = new Library;
    return *library;
}

class LibraryMixSource final : public Source {
public:
    void MixInto(float* out, int frames, uint32_t frequency) override { Lib().Mix(out, frames, frequency); }
    void SetUnheardFrames(uint64_t frames) override { Lib().SetUnheardFrames(frames); }
};

// libsndfile reads the caller's bytes in place through these.
struct MemoryReader {
    const uint8_t* bytes;
    sf_count_t size;
    sf_count_t position;
};

sf_count_t ReaderLength(void* user) { return static_cast<MemoryReader*>(user)->size; }

sf_count_t ReaderSeek(sf_count_t offset, int whence, void* user) {
    auto* r = static_cast<MemoryReader*>(user);
    sf_count_t base = 0;
    if (whence == SEEK_CUR)
        base = r->position;
    else if (whence == SEEK_END)
        base = r->size;
    else if (whence != SEEK_SET)
        return -1;
    if ((offset > 0 && base > r->size - offset) || base + offset < 0) return -1;
    r->position = base + offset;
    return r->position;
}

sf_count_t ReaderRead(void* ptr, sf_count_t count, void* user) {
    auto* r = static_cast<MemoryReader*>(user);
    if (count <= 0 || r->position >= r->size) return 0;
    const sf_count_t n = std::min(count, r->size - r->position);
    std::memcpy(ptr, r->bytes + r->position, static_cast<size_t>(n));
    r->position += n;
    return n;
}

sf_count_t ReaderWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t ReaderTell(void* user) { return static_cast<MemoryReader*>(user)->position; }

std::shared_ptr<SampleData> DecodeSample(const uint8_t* bytes, uint32_t size) {
    SF_VIRTUAL_IO io = {ReaderLength, ReaderSeek, ReaderRead, ReaderWrite, ReaderTell};
    MemoryReader reader{bytes, static_cast<sf_count_t>(size), 0};
    SF_INFO info = {};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &reader);
    if (file == nullptr) return nullptr;
    std::shared_ptr<SampleData> data;
    if (info.channels >= 1 && info.samplerate >= MinRate && info.samplerate <= MaxRate) {
        data = std::make_shared<SampleData>();
        data->channels = info.channels == 1 ? 1 : 2;
        data->rate = static_cast<uint32_t>(info.samplerate);
        constexpr sf_count_t Chunk = 4096;
        std::vector<float> chunk(static_cast<size_t>(Chunk) * static_cast<size_t>(info.channels));
        for (;;) {
            const sf_count_t got = sf_readf_float(file, chunk.data(), Chunk);
            if (got <= 0) break;
            if (data->count + static_cast<uint64_t>(got) > MaxSampleFrames) {
                data.reset();
                break;
            }
            for (sf_count_t f = 0; f < got; ++f) {
                for (int c = 0; c < data->channels; ++c) {
                    const float v = chunk[static_cast<size_t>(f * info.channels + c)];
                    data->frames.push_back(std::isfinite(v) ? v : 0.0f);
                }
            }
            data->count += static_cast<uint64_t>(got);
        }
        if (data && data->count == 0) data.reset();
    }
    sf_close(file);
    return data;
}

}  // namespace

Handle MusicLoad(const uint8_t* bytes, uint32_t size, uint32_t flags) {
    (void)flags;
    if (bytes == nullptr || size == 0) return 0;
    // Creating a module costs a large allocation and table setup even for
    // bytes that are no module at all; the header probe refuses those in
    // microseconds (it never refuses what the loader would take).
    if (openmpt_probe_file_header(OPENMPT_PROBE_FILE_HEADER_FLAGS_DEFAULT, bytes, size, size, openmpt_log_func_silent,
                                  nullptr, openmpt_error_func_ignore, nullptr, nullptr,
                                  nullptr) == OPENMPT_PROBE_FILE_HEADER_RESULT_FAILURE)
        return 0;
    int error = 0;
    const char* message = nullptr;
    // libopenmpt copies what it needs: the caller's bytes may go after this.
    openmpt_module* mod = openmpt_module_create_from_memory2(bytes, size, openmpt_log_func_silent, nullptr,
                                                             openmpt_error_func_ignore, nullptr, &error, &message,
                                                             nullptr);
    if (message != nullptr) openmpt_free_string(message);
    if (mod == nullptr) return 0;
    if (openmpt_module_get_num_orders(mod) <= 0 || openmpt_module_get_num_patterns(mod) <= 0) {
        openmpt_module_destroy(mod);
        return 0;
    }
    // Keep the seek exact, and end in silence rather than with a fade.
    openmpt_module_ctl_set_boolean(mod, "seek.sync_samples", 1);
    openmpt_module_ctl_set_text(mod, "play.at_end", "stop");
    return Lib().AddModule(mod, std::make_shared<const std::vector<uint8_t>>(bytes, bytes + size));
}

bool MusicPlayEx(Handle music, uint32_t position, uint32_t flags, bool reset) {
    (void)reset;
    return Lib().Play(music, position, (flags & kMusicLoop) != 0);
}

void MusicFree(Handle music) {
    if (openmpt_module* mod = Lib().RemoveModule(music)) openmpt_module_destroy(mod);
}

bool MusicTimeRows(Handle music) {
    if (Lib().HasRows(music)) return true;
    auto bytes = Lib().BytesOf(music);
    if (!bytes) return false;
    // Timing plays the whole song: done outside the library's lock, so the
    // output keeps playing meanwhile.
    return Lib().SetRows(music, SongRows::Build(bytes->data(), bytes->size()));
}

bool MusicPlayRow(Handle music, uint64_t row, uint32_t flags) {
    return Lib().PlayRow(music, row, (flags & kMusicLoop) != 0);
}

double MusicRowSeconds(Handle music, uint64_t row) { return Lib().RowSeconds(music, row); }

uint64_t MusicRowCount(Handle music) { return Lib().RowCount(music); }

double MusicSongSeconds(Handle music) { return Lib().SongSeconds(music); }

bool MusicGetHeardRow(Handle music, HeardRow* row) { return Lib().HeardRowOf(music, row); }

bool MusicSetPaused(Handle music, bool paused) { return Lib().SetPaused(music, paused); }

uint32_t ChannelGetPosition(Handle channel) { return Lib().Position(channel); }

bool ChannelSetAttributes(Handle channel, int frequency, int volume, int pan) {
    return Lib().SetAttributes(channel, frequency, volume, pan);
}

bool ChannelStop(Handle channel) { return Lib().Stop(channel); }

Handle SampleLoad(const uint8_t* bytes, uint32_t size, uint32_t maxPlaybacks, uint32_t flags) {
    (void)flags;
    if (bytes == nullptr || size == 0 || maxPlaybacks == 0 || maxPlaybacks > MaxPlaybacksLimit) return 0;
    std::shared_ptr<SampleData> data = DecodeSample(bytes, size);
    if (!data) return 0;
    return Lib().AddSample(std::move(data), maxPlaybacks);
}

Handle SamplePlayEx(Handle sample, uint32_t start, int frequency, int volume, int pan, bool loop) {
    return Lib().PlaySample(sample, start, frequency, volume, pan, loop);
}

void SampleFree(Handle sample) { Lib().RemoveSample(sample); }

Source& LibrarySource() {
    static LibraryMixSource* source = new LibraryMixSource;
    return *source;
}

void StopAllChannels() { Lib().StopAll(); }

}  // namespace snd
