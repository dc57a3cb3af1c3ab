#pragma once
// Float to int by dropping the fraction, for values an animator keys: NaN
// gives 0 and values beyond the int range give its ends, where a plain cast
// would be undefined.

#include <cmath>
#include <cstdint>

inline int32_t TruncateToInt(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483520.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(value);
}
