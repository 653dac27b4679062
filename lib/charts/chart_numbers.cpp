// Number texts and percentages of charts.
#include "charts/chart_numbers.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace tavlo {
namespace {

// Values at or above 2^63 cannot be converted to int64_t, so the `value < kTwoTo63` test must come
// before the cast.
constexpr double kTwoTo63 = 9223372036854775808.0;

// snprintf returns the length it wanted to write. A negative result or one of 64 or more means an
// error or cut text, so the function gives false.
bool store(int written, NumberText &out) {
    if (written < 0 || static_cast<std::size_t>(written) >= sizeof(out.bytes)) return false;
    out.length = static_cast<std::size_t>(written);
    return true;
}

}  // namespace

bool format_value(double value, NumberText &out) {
    // 10.0 gives "10" and 2.5 gives "2.50". Exactly 2^63 is neither below nor above, so it takes
    // "%.2f": 19 digits and ".00", which fits.
    if (value < kTwoTo63 && value == static_cast<double>(static_cast<int64_t>(value))) {
        return store(std::snprintf(out.bytes, sizeof(out.bytes), "%lld",
                                   static_cast<long long>(value)),
                     out);
    }
    if (value > kTwoTo63) return store(std::snprintf(out.bytes, sizeof(out.bytes), "%.6g", value), out);
    return store(std::snprintf(out.bytes, sizeof(out.bytes), "%.2f", value), out);
}

bool format_percent(double percent, bool leading_space, NumberText &out) {
    return store(std::snprintf(out.bytes, sizeof(out.bytes), leading_space ? " %.1f%%" : "%.1f%%",
                               percent),
                 out);
}

int scaled_round(double part, double whole, int scale) {
    // The negated test also sends a NaN whole to 0. With part 3, whole 4 and scale 10: 7.5 + 0.5
    // truncates to 8.
    if (!(whole > 0)) return 0;
    return static_cast<int>(part / whole * scale + 0.5);
}

ChartShares::ChartShares(const ChartData &data) : value_max_(data.value_max()) {
    if (value_max_ <= 0) return;
    // Each term is at most 1, so the sum is at most the item count and cannot overflow.
    for (const ChartItem &item : data.items()) scaled_sum_ += item.value / value_max_;
}

double ChartShares::percent_of(const ChartItem &item) const {
    if (!(value_max_ > 0) || !(scaled_sum_ > 0)) return 0.0;
    // This equals value * 100 / total. For values 2 and 5: max 5, scaled sum 1.4, so item 2 gives
    // 40 / 1.4 = 28.57, shown as "28.6%".
    const double percent = (item.value / value_max_ * 100.0) / scaled_sum_;
    return std::isfinite(percent) ? percent : 0.0;
}

}  // namespace tavlo
