// A track's value at fractional rows, for every interpolation, before the
// first key, between keys and after the last; one key; none. The expected
// values are worked out by hand beside each row.

#include <gtest/gtest.h>

#include <vector>

#include "sync/track.h"

namespace {

using synctrack::Interpolation;
using synctrack::Key;
using synctrack::Track;

struct ValueCase {
    double row;
    double expected;
};

Track MakeTrack(std::vector<Key> keys) {
    Track track("t");
    EXPECT_TRUE(track.SetKeys(std::move(keys)));
    return track;
}

void ExpectValues(const Track& track, const std::vector<ValueCase>& cases) {
    for (const ValueCase& c : cases) EXPECT_DOUBLE_EQ(track.Value(c.row), c.expected) << "row " << c.row;
}

TEST(TrackValue, EveryInterpolationBetweenItsKeys) {
    // Given out of order: SetKeys sorts them.
    const Track track = MakeTrack({
        {14, 4.0f, Interpolation::Step},
        {2, 2.0f, Interpolation::Linear},
        {10, 0.0f, Interpolation::Ramp},
        {6, 10.0f, Interpolation::Smooth},
        {18, -6.0f, Interpolation::Linear},
    });
    ExpectValues(track, {
        {-3.5, 2.0},  // before the first key: its value
        {0.0, 2.0},
        {1.75, 2.0},
        {2.0, 2.0},  // on a key: its value
        // linear 2 -> 10 over rows 2..6: 2 + 8 t
        {3.0, 4.0},  // t = 1/4
        {5.5, 9.0},  // t = 3.5/4 = 0.875: 2 + 7
        {6.0, 10.0},
        // smooth 10 -> 0 over rows 6..10: 10 - 10 s, s = t^2 (3 - 2t)
        {7.0, 8.4375},     // t = 1/4: s = 1/16 * 5/2 = 0.15625
        {8.0, 5.0},        // t = 1/2: s = 1/4 * 2 = 0.5
        {9.5, 0.4296875},  // t = 7/8: s = 49/64 * 5/4 = 245/256: 10 - 2450/256
        {10.0, 0.0},
        // ramp 0 -> 4 over rows 10..14: 4 t^2
        {11.0, 0.25},  // t = 1/4
        {13.0, 2.25},  // t = 3/4: 4 * 9/16
        {14.0, 4.0},
        // step: 4 until row 18
        {15.5, 4.0},
        {17.99, 4.0},
        {18.0, -6.0},  // the last key
        {18.5, -6.0},  // after it: its value, whatever its interpolation
        {1000.25, -6.0},
        {1e12, -6.0},  // beyond any 32-bit row
    });
}

TEST(TrackValue, OneKeyHoldsEverywhere) {
    const Track track = MakeTrack({{5, 3.5f, Interpolation::Ramp}});
    ExpectValues(track, {{-10.0, 3.5}, {0.0, 3.5}, {4.99, 3.5}, {5.0, 3.5}, {5.5, 3.5}, {100.0, 3.5}});
}

TEST(TrackValue, NoKeysIsZero) {
    const Track track("empty");
    ExpectValues(track, {{-1.0, 0.0}, {0.0, 0.0}, {3.25, 0.0}, {1e9, 0.0}});
}

TEST(TrackValue, KeysAtTheEndsOfTheRowRange) {
    // linear 0 -> 1 over rows 0..4294967295; half way is row 2147483647.5.
    const Track track = MakeTrack({{0, 0.0f, Interpolation::Linear}, {4294967295u, 1.0f, Interpolation::Step}});
    ExpectValues(track, {{2147483647.5, 0.5}, {4294967295.0, 1.0}, {4294967296.5, 1.0}});
}

}  // namespace
