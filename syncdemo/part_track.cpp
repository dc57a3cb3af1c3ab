#include "syncdemo/part_track.h"

#include <cmath>
#include <vector>

#include "sync/track.h"
#include "syncdemo/manifest.h"

namespace syncdemo {

int PartAt(const synctrack::Track& part, double row, size_t count) {
    return PartIndex(part.Empty() ? 0.0 : part.Value(row), count);
}

double PartStartRow(const synctrack::Track& part, double row, size_t count) {
    const std::vector<synctrack::Key>& keys = part.Keys();
    if (keys.empty() || !(row > 0.0)) return 0.0;
    const int index = PartAt(part, row, count);
    const auto selects = [&](double at) { return PartAt(part, at, count) == index; };
    // The span holding `row`: from the last key at or before floor(row).
    size_t span = keys.size();
    while (span > 0 && keys[span - 1].row > std::floor(row)) --span;
    if (span == 0) return 0.0;  // before the first key the value stands still
    --span;
    double end = row;  // the part shows from some row in [keys[span].row, end] on to `row`
    for (;;) {
        const double start = keys[span].row;
        if (!selects(start)) {
            // The value moves one way through the span: one change to find.
            double low = start, high = end;  // low does not select, high does
            for (int i = 0; i < 48 && high - low > 1e-6; ++i) {
                const double middle = (low + high) / 2.0;
                (selects(middle) ? high : low) = middle;
            }
            return high;
        }
        if (span == 0) return 0.0;  // before the first key: its value, the same part
        // The whole span shows the part; does the one before end on it too?
        --span;
        end = start;
        const double before = std::nextafter(start, 0.0);
        if (!selects(before)) return start;
    }
}

}  // namespace syncdemo
