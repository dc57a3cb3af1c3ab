#pragma once
// The `part` track: which part is on screen at a row, and from which row on
// it has been, so that a scene without a `time` track plays from its first
// frame at the row its part began.

#include <cstddef>

namespace synctrack {
class Track;
}

namespace syncdemo {

// The part the track selects at `row` (PartIndex of its value): -1 for none.
// A track without keys selects part 0.
int PartAt(const synctrack::Track& part, double row, size_t count);

// The earliest row at or before `row` from which the track has selected the
// same part as at `row` without a break (0 when it always has). Between two
// keys the value moves one way only, so each span is searched once: the work
// grows with the keys before `row`, not with the rows.
double PartStartRow(const synctrack::Track& part, double row, size_t count);

}  // namespace syncdemo
