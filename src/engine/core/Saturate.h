#pragma once
// Whole-number arithmetic that stops at the ends of int instead of wrapping (coins, levels, stage
// numbers), and float-to-int conversion that cannot overflow.
#include <cmath>
#include <limits>

namespace engine {

inline int saturatingAdd(int a, int b) {
    int sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    return sum;
}

// Rounds towards zero like a cast; NaN gives 0, values beyond int give its nearest end.
inline int saturatingInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

}  // namespace engine
