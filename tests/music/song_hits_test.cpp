/*
 * Checks how song rows are counted through the order list and how the rows are found on which a
 * named sample starts. The tests share SmallSong, whose cells are placed so that the expected rows
 * can be worked out by hand. Songs whose effects change the play order must be refused, since a
 * plain sum of pattern lengths would be wrong for them.
 */
#include "music/song_hits.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using music::Effect;
using music::ItCell;
using music::ItPattern;
using music::ItSong;

// Two samples; pattern 0 has 8 rows, pattern 1 has 4; the orders play 1,
// skip, 0, 1.
ItSong SmallSong() {
    ItSong song;
    song.channels = 2;
    song.samples.push_back(music::MakeSample8("kick", {0, 1}, 8363));
    song.samples.push_back(music::MakeSample8("snare", {0, 1}, 8363));
    ItPattern eight(8, 2), four(4, 2);
    eight.At(0, 0) = music::Note(60, 1);
    eight.At(4, 1) = music::Note(60, 1);  // the kick on the other channel
    eight.At(4, 0) = music::Note(60, 2);  // and the snare on the same row
    eight.At(6, 0) = music::Note(music::kNoteCut, 1);  // a cut starts nothing
    eight.At(7, 1) = music::Fx(Effect::Vibrato, 0x42);
    four.At(2, 1) = music::Note(48, 1);
    four.At(3, 0) = music::Note(60, 2);
    song.patterns = {eight, four};
    song.orders = {1, music::kOrderSkip, 0, 1};
    return song;
}

TEST(SongHits, CountsRowsThroughTheOrderList) {
    const ItSong song = SmallSong();
    // The skip marker gets no entry, and the last value is the total: 0, 0 + 4, 4 + 8, 12 + 4.
    EXPECT_EQ(music::OrderStartRows(song), (std::vector<uint32_t>{0, 4, 12, 16}));
    EXPECT_EQ(music::SongRowCount(song), 16u);
}

TEST(SongHits, FindsTheRowsEachSampleStartsOn) {
    const ItSong song = SmallSong();
    // Pattern 1 starts at rows 0 and 12 and has a kick on its row 2; pattern 0 starts at 4 with
    // kicks on rows 0 and 4. The cut at song row 10 is left out.
    EXPECT_EQ(music::RowsStarting(song, "kick"), (std::vector<uint32_t>{2, 4, 8, 14}));
    EXPECT_EQ(music::RowsStarting(song, "snare"), (std::vector<uint32_t>{3, 8, 15}));
    EXPECT_THROW(music::RowsStarting(song, "clap"), std::invalid_argument);
}

TEST(SongHits, RefusesASongThatDoesNotPlayStraightThrough) {
    const struct {
        Effect effect;
        // For an S command the high digit of the parameter selects the action, so 0xB1 is refused
        // while 0xC2 below is accepted.
        uint8_t param;
    } moves[] = {{Effect::PositionJump, 0}, {Effect::PatternBreak, 0}, {Effect::Special, 0xB1}};
    for (const auto& move : moves) {
        ItSong song = SmallSong();
        song.patterns[0].At(5, 1) = music::Fx(move.effect, move.param);
        EXPECT_THROW(music::SongRowCount(song), std::invalid_argument) << static_cast<int>(move.effect);
        EXPECT_THROW(music::RowsStarting(song, "kick"), std::invalid_argument) << static_cast<int>(move.effect);
    }
    // Other effects, and other S commands, are fine.
    ItSong song = SmallSong();
    song.patterns[0].At(5, 1) = music::Fx(Effect::Special, 0xC2);
    EXPECT_EQ(music::SongRowCount(song), 16u);
}

}  // namespace
