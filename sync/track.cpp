/*
 * Evaluates a track at a fractional row and edits its keys. The methods share one invariant: keys_
 * is sorted by row with one key per row, which the binary searches in Value, SetKey and DeleteKey
 * depend on and which each edit preserves.
 */
#include "sync/track.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace synctrack {

uint32_t ValueBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float ValueFromBits(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double Track::Value(double row) const {
    if (keys_.empty()) return 0.0;
    // The last key at or before the row's floor; rows below 0 or beyond the
    // 32-bit range fall before the first key or after the last.
    const double whole = std::floor(row);
    // The negated test also catches a NaN row, which gets the first key's value instead of
    // reaching the integer cast below.
    if (!(whole >= static_cast<double>(keys_.front().row))) return keys_.front().value;
    if (whole >= static_cast<double>(keys_.back().row)) return keys_.back().value;
    // The returns above leave a row from the first key up to just before the last, so the cast
    // fits and both neighbours exist.
    const uint32_t at = static_cast<uint32_t>(whole);
    auto next = std::upper_bound(keys_.begin(), keys_.end(), at,
                                 [](uint32_t r, const Key& key) { return r < key.row; });
    const Key& a = *(next - 1);
    const Key& b = *next;
    if (a.interpolation == Interpolation::Step) return a.value;
    // With keys 0 at row 10 and 4 at row 20, row 12.5 gives t = 0.25: Linear yields 1.0, Smooth
    // 0.625 and Ramp 0.25.
    double t = (row - static_cast<double>(a.row)) / (static_cast<double>(b.row) - static_cast<double>(a.row));
    switch (a.interpolation) {
    case Interpolation::Smooth:
        t = t * t * (3.0 - 2.0 * t);
        break;
    case Interpolation::Ramp:
        t = t * t;
        break;
    default:
        break;
    }
    return static_cast<double>(a.value) + (static_cast<double>(b.value) - static_cast<double>(a.value)) * t;
}

void Track::SetKey(const Key& key) {
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key.row,
                               [](const Key& k, uint32_t r) { return k.row < r; });
    if (it != keys_.end() && it->row == key.row)
        *it = key;
    else
        keys_.insert(it, key);
}

bool Track::DeleteKey(uint32_t row) {
    auto it = std::lower_bound(keys_.begin(), keys_.end(), row, [](const Key& k, uint32_t r) { return k.row < r; });
    if (it == keys_.end() || it->row != row) return false;
    keys_.erase(it);
    return true;
}

bool Track::SetKeys(std::vector<Key> keys) {
    // Sorting puts equal rows side by side, so comparing neighbours finds every duplicate. The
    // work is on a copy, and keys_ changes only after all checks pass.
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.row < b.row; });
    for (size_t i = 0; i < keys.size(); ++i) {
        if (static_cast<uint8_t>(keys[i].interpolation) > kMaxInterpolation) return false;
        if (i > 0 && keys[i].row == keys[i - 1].row) return false;
    }
    keys_ = std::move(keys);
    return true;
}

}  // namespace synctrack
