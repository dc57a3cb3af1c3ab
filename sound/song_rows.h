#pragma once
// A song's rows in the order they are played: row R of the song is the R-th
// row heard from its start, counting through the orders as they play, every
// row once per time it is played (pattern breaks, jumps and loops included).
// Found by playing the song once, privately and silently, through libopenmpt
// itself, so it agrees with what the library plays.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace snd {

struct SongRow {
    uint32_t position = 0;  // order | row << 16
    double seconds = 0.0;   // where the row starts, from the song's start
};

class SongRows {
public:
    // How late a row's start may be noted.
    static constexpr double kPrecisionSeconds = 0.001;
    // Plays the module in `bytes` to its end (or for at most kMaxSeconds).
    // Null when the bytes are not a module.
    static std::shared_ptr<const SongRows> Build(const uint8_t* bytes, size_t size);
    // Songs that loop forever are cut here.
    static constexpr double kMaxSeconds = 3.0 * 3600.0;

    size_t Count() const { return rows_.size(); }
    const SongRow& Row(size_t index) const { return rows_[index]; }
    // The song's length: where its last row ends.
    double EndSeconds() const { return end_; }
    // Seconds from the row's start to the next row's (the last: to the end).
    double RowSeconds(size_t index) const;
    // The first row of the song played at this order and row.
    std::optional<size_t> FirstIndexOf(uint32_t position) const;

private:
    std::vector<SongRow> rows_;
    std::unordered_map<uint32_t, size_t> first_;
    double end_ = 0.0;
};

}  // namespace snd
