/*
 * Walks a module's order list row by row to tell on which song row each order begins and on which
 * rows a named sample is struck. Both queries run through one walker, which counts rows across
 * patterns and throws when an order names a missing pattern or a cell would send playback
 * elsewhere. Song rows therefore match what is heard only for songs played straight through.
 */
#include "music/song_hits.h"

#include <stdexcept>
#include <string>

namespace music {
namespace {

bool MovesElsewhere(const ItCell& cell) {
    if (cell.effect == Effect::PositionJump || cell.effect == Effect::PatternBreak) return true;
    // SBx: pattern loop.
    return cell.effect == Effect::Special && (cell.param >> 4) == 0xB;
}

// Calls visit(songRow, pattern, patternRow) for every row as heard.
template <typename Visit>
void ForEachRow(const ItSong& song, Visit visit) {
    uint32_t songRow = 0;
    for (uint8_t order : song.orders) {
        if (order == kOrderSkip) continue;
        if (order == kOrderEnd) break;
        if (order >= song.patterns.size()) throw std::invalid_argument("order names a missing pattern");
        const ItPattern& pattern = song.patterns[order];
        for (int row = 0; row < pattern.Rows(); ++row, ++songRow) {
            // The whole row is checked before it is visited, so a visitor never receives a row
            // that jumps.
            for (int channel = 0; channel < pattern.Channels(); ++channel)
                if (MovesElsewhere(pattern.At(row, channel)))
                    throw std::invalid_argument("the song does not play its orders straight through");
            visit(songRow, pattern, row);
        }
    }
}

}  // namespace

uint32_t SongRowCount(const ItSong& song) { return OrderStartRows(song).back(); }

std::vector<uint32_t> OrderStartRows(const ItSong& song) {
    std::vector<uint32_t> starts;
    uint32_t rows = 0;
    ForEachRow(song, [&](uint32_t songRow, const ItPattern&, int row) {
        if (row == 0) starts.push_back(songRow);
        ++rows;
    });
    // The closing entry is the total, so even a song without rows yields {0} and SongRowCount can
    // call back().
    starts.push_back(rows);
    return starts;
}

std::vector<uint32_t> RowsStarting(const ItSong& song, std::string_view sampleName) {
    uint8_t number = 0;
    for (size_t i = 0; i < song.samples.size() && number == 0; ++i)
        if (song.samples[i].name == sampleName) number = static_cast<uint8_t>(i + 1);
    if (number == 0) throw std::invalid_argument("no sample named " + std::string(sampleName));
    std::vector<uint32_t> rows;
    ForEachRow(song, [&](uint32_t songRow, const ItPattern& pattern, int row) {
        for (int channel = 0; channel < pattern.Channels(); ++channel) {
            const ItCell& cell = pattern.At(row, channel);
            // Note cuts lie above kMaxNote and are no hits. A row counts once, however many
            // channels strike the sample.
            if (cell.note <= kMaxNote && cell.sample == number) {
                rows.push_back(songRow);
                return;
            }
        }
    });
    return rows;
}

}  // namespace music
