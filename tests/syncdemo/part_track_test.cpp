// The row a part began, for scenes on their own clock.

#include <gtest/gtest.h>

#include "sync/track.h"
#include "syncdemo/part_track.h"

namespace {

using synctrack::Interpolation;
using synctrack::Key;
using synctrack::Track;

Track Keyed(std::vector<Key> keys) {
    Track track("part");
    EXPECT_TRUE(track.SetKeys(std::move(keys)));
    return track;
}

TEST(PartTrack, TheRowAPartBeganIsFoundThroughStepsRampsAndRepeats) {
    const Track steps = Keyed({{0, 0.0f, Interpolation::Step},
                               {16, 1.0f, Interpolation::Step},
                               {32, 1.0f, Interpolation::Step},  // the same part again: no new start
                               {48, 2.0f, Interpolation::Linear},
                               {56, 0.0f, Interpolation::Step},
                               {64, 2.0f, Interpolation::Step}});
    struct Case {
        double row;
        int part;
        double start;
    };
    const Case cases[] = {
        {0.0, 0, 0.0},    {15.9, 0, 0.0},  {16.0, 1, 16.0}, {40.5, 1, 16.0},
        {48.0, 2, 48.0},  // the linear span 2 -> 0 over 8 rows: 2 until row 48 exactly, 1 from there to 52
        {49.0, 1, 48.0 + 1e-6}, {51.9, 1, 48.0 + 1e-6}, {53.0, 0, 52.0}, {60.0, 0, 52.0}, {64.0, 2, 64.0},
        {1000.0, 2, 64.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(syncdemo::PartAt(steps, c.row, 3), c.part) << c.row;
        EXPECT_NEAR(syncdemo::PartStartRow(steps, c.row, 3), c.start, 1e-4) << c.row;
    }
}

TEST(PartTrack, WithoutKeysTheFirstPartShowsFromTheStart) {
    const Track empty("part");
    EXPECT_EQ(syncdemo::PartAt(empty, 100.0, 2), 0);
    EXPECT_EQ(syncdemo::PartStartRow(empty, 100.0, 2), 0.0);
    // Before the first key its value holds from row 0.
    const Track late = Keyed({{20, 1.0f, Interpolation::Step}, {40, 0.0f, Interpolation::Step}});
    EXPECT_EQ(syncdemo::PartAt(late, 5.0, 2), 1);
    EXPECT_EQ(syncdemo::PartStartRow(late, 30.0, 2), 0.0);
    EXPECT_EQ(syncdemo::PartStartRow(late, 45.0, 2), 40.0);
}

}  // namespace
