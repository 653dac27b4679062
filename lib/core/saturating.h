// Counters and widths that grow with the input stop at a ceiling instead of
// overflowing.
#pragma once

#include <cstdint>
#include <limits>

namespace tavlo {

// Ceiling of every display width and column: above any wrap limit, and two
// of them still add up without overflowing an int.
inline constexpr int kWidthCeiling = (1 << 30) - 1;

template <typename T>
constexpr void saturating_increment(T &value) {
    if (value < std::numeric_limits<T>::max()) ++value;
}

// a + b for a width a (0..kWidthCeiling) and a non-negative b, at most
// kWidthCeiling.
constexpr int add_width(int a, uint64_t b) {
    const uint64_t sum = static_cast<uint64_t>(a > 0 ? a : 0) + b;
    return sum > static_cast<uint64_t>(kWidthCeiling) ? kWidthCeiling : static_cast<int>(sum);
}

// A count used as a width.
constexpr int width_of_count(uint64_t count) { return add_width(0, count); }

}  // namespace tavlo
