/*
 * Checks the composed demo song in two forms: as a song structure, where RowsStarting shows on
 * which rows the drums fall, and as module bytes, which libopenmpt loads, lists and plays.
 * Sections are addressed by order number, with 64 rows each, so section 4 starts at song row 256.
 * The tests cover timing, drum placement, the scale of the pitched samples, loudness and
 * repeatability. Byte-based tests share one cached composition.
 */
#include "music/sync_demo_music.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "music/song_hits.h"
#include "openmpt_reader.h"

namespace {

using musictest::LoadedModule;

constexpr int kOrders = 6;
constexpr int kRows = 64;

const std::vector<uint8_t>& Bytes() {
    // Composed on the first call and then reused, so the tests do not each pay for composing it
    // again.
    static const std::vector<uint8_t> bytes = music::ComposeSyncDemoModule();
    return bytes;
}

TEST(SyncDemoModule, LoadsCleanlyAsSixPatternsPlayedOnceAtFourRowsABeat) {
    LoadedModule module(Bytes());
    ASSERT_TRUE(module.Ok()) << module.Error();
    // Any message from the loader counts as a failure, even when the module loads.
    for (const std::string& line : module.LogLines()) ADD_FAILURE() << line;
    EXPECT_EQ(module.Metadata("title"), "taktwerk");
    ASSERT_EQ(openmpt_module_get_num_orders(module.Get()), kOrders);
    for (int order = 0; order < kOrders; ++order)
        EXPECT_EQ(openmpt_module_get_pattern_num_rows(module.Get(), openmpt_module_get_order_pattern(module.Get(), order)), kRows);
    EXPECT_EQ(openmpt_module_get_current_speed(module.Get()), 6);
    EXPECT_EQ(openmpt_module_get_current_tempo(module.Get()), 125);
    // 384 rows of 6 ticks at 2.5 / 125 s.
    EXPECT_NEAR(openmpt_module_get_duration_seconds(module.Get()), 384 * 0.12, 0.05);
    EXPECT_EQ(music::SongRowCount(music::ComposeSyncDemoSong()), 384u);
}

// The drums by section: the kick on every beat of the groove, the hook and
// the drop and never in the breakdown; the snare on beats two and four of
// all three.
TEST(SyncDemoModule, TheDrumsKeepTheBeatTheSectionsPromise) {
    const music::ItSong song = music::ComposeSyncDemoSong();
    const std::vector<uint32_t> kicks = music::RowsStarting(song, "kick");
    const std::vector<uint32_t> snares = music::RowsStarting(song, "snare");
    const std::set<uint32_t> kick(kicks.begin(), kicks.end()), snare(snares.begin(), snares.end());
    // Sections 1, 2 and 4 are the groove, the hook and the drop; section 3, the breakdown, is
    // checked separately below.
    for (int section : {1, 2, 4})
        for (int row = section * kRows; row < (section + 1) * kRows; ++row) {
            EXPECT_EQ(kick.count(row), row % 4 == 0 ? 1u : 0u) << "row " << row;
            // The hook's last bar ends on a fill.
            if (section != 2 || row < 3 * kRows - 3) {
                // At four rows a beat, a bar has 16 rows, and its rows 4 and 12 are beats two and
                // four.
                EXPECT_EQ(snare.count(row), row % 8 == 4 ? 1u : 0u) << "row " << row;
            }
        }
    for (int row = 3 * kRows; row < 4 * kRows; ++row) EXPECT_EQ(kick.count(row), 0u) << "row " << row;
    // The breakdown ends on a roll: eight hits in its last bar.
    int roll = 0;
    // Adds one for each snare in rows 240 to 255, the last bar of section 3.
    for (uint32_t row : snares) roll += row >= 4 * kRows - 16 && row < 4 * kRows;
    EXPECT_EQ(roll, 8);
    // The crash opens the drop.
    EXPECT_EQ(music::RowsStarting(song, "crash").front(), 4u * kRows);
}

TEST(SyncDemoModule, EverySampleIsPlayedAndTheTunesStayInDMinor) {
    LoadedModule module(Bytes());
    ASSERT_TRUE(module.Ok());
    const int samples = openmpt_module_get_num_samples(module.Get());
    std::map<int, std::string> names;
    // The library numbers samples from 0, but pattern cells number them from 1, with 0 meaning
    // none.
    for (int s = 0; s < samples; ++s) names[s + 1] = module.SampleName(s);
    const std::set<std::string> pitched{"bass", "pad", "lead", "pluck"};
    const std::set<int> scale{2, 4, 5, 7, 9, 10, 0};  // D E F G A B flat C
    std::set<int> used;
    for (int pattern = 0; pattern < openmpt_module_get_num_patterns(module.Get()); ++pattern)
        for (int row = 0; row < kRows; ++row)
            for (int channel = 0; channel < openmpt_module_get_num_channels(module.Get()); ++channel) {
                const int note = module.Command(pattern, row, channel, OPENMPT_MODULE_COMMAND_NOTE);
                const int sample = module.Command(pattern, row, channel, OPENMPT_MODULE_COMMAND_INSTRUMENT);
                // Skips empty cells, cells without a sample, and cut, off and fade, which are
                // reported above 120.
                if (sample == 0 || note < 1 || note > 120) continue;
                used.insert(sample);
                if (pitched.count(names[sample]) != 0) {
                    // The reported note is one too high, so a reading of 63 is note 62, and 62 %
                    // 12 = 2 is D.
                    EXPECT_EQ(scale.count((note - 1) % 12), 1u) << names[sample] << " note " << note - 1 << " row " << row;
                }
            }
    for (const auto& [number, name] : names) EXPECT_EQ(used.count(number), 1u) << name << " never plays";
}

TEST(SyncDemoModule, SoundsInEverySectionWithoutClippingAndEndsQuietly) {
    LoadedModule module(Bytes());
    ASSERT_TRUE(module.Ok());
    double drop = 0.0;
    for (int order = 0; order < kOrders; ++order) {
        SCOPED_TRACE("order " + std::to_string(order));
        // Rendering continues from this position, so each pass measures the opening 3 seconds of
        // its section, about 25 rows of 0.12 seconds.
        openmpt_module_set_position_order_row(module.Get(), order, 0);
        const musictest::Level level = musictest::Measure(module.Render(3.0));
        // The opening section may be quieter than the rest, so its lower bound is smaller.
        EXPECT_GT(level.rms, order == 0 ? 0.02 : 0.06);
        EXPECT_LT(level.clippedFraction, 0.001);
        // Order 4 is the drop, kept as the yardstick for the ending.
        if (order == 4) drop = level.rms;
    }
    // The last bar is the home chord dying away.
    openmpt_module_set_position_order_row(module.Get(), kOrders - 1, kRows - 8);
    // The last eight rows last 0.96 seconds, so a 0.9 second render stays within the song.
    EXPECT_LT(musictest::Measure(module.Render(0.9)).rms, drop / 2);
}

// Compares a fresh composition with the cached one, so any randomness or uninitialised data that
// reaches the bytes can show up as a difference.
TEST(SyncDemoModule, IsTheSameOnEveryBuild) { EXPECT_EQ(music::ComposeSyncDemoModule(), Bytes()); }

}  // namespace
