#pragma once
// Where a song's drums hit, read from its patterns: rows counted as the song
// is heard, the patterns of the order list one after the other. Sync tracks
// keyed on these rows follow the music.

#include <cstdint>
#include <string_view>
#include <vector>

#include "music/it_writer.h"

namespace music {

// Rows of the whole song. Only for songs that play their orders straight
// through: a jump, a break or a pattern loop throws std::invalid_argument.
uint32_t SongRowCount(const ItSong& song);

// The row each entry of the order list starts on (skips left out), then the
// song's row count.
std::vector<uint32_t> OrderStartRows(const ItSong& song);

// The rows on which a note of the sample named `sampleName` starts, in
// order, each once. Throws std::invalid_argument for a name no sample has
// and for a song that does not play straight through.
std::vector<uint32_t> RowsStarting(const ItSong& song, std::string_view sampleName);

}  // namespace music
