// Numbers a chart shows: values, shares of the total, and their texts.
#pragma once

#include <cstddef>

#include "charts/chart_data.h"

namespace tavlo {

// A number's text, at most 63 bytes.
struct NumberText {
    char bytes[64];
    std::size_t length;
    std::string_view view() const { return {bytes, length}; }
};

// Whole values as integers ("10"), values above 2^63 in exponent form
// ("1e+20"), others with two decimals ("2.50"). False when the text would
// not fit.
bool format_value(double value, NumberText &out);

// " 28.6%" (with its leading space) beside bars, "28.6%" inside tiles.
bool format_percent(double percent, bool leading_space, NumberText &out);

// part / whole * scale, rounded by adding 0.5 and truncating; 0 when whole
// is 0.
int scaled_round(double part, double whole, int scale);

// Shares of the total, computed on values scaled by the largest one so that
// huge values cannot overflow.
class ChartShares {
public:
    explicit ChartShares(const ChartData &data);
    // The item's percentage of the total; 0 when there is no total.
    double percent_of(const ChartItem &item) const;
    // The sum of every value divided by the largest.
    double scaled_sum() const { return scaled_sum_; }

private:
    double value_max_;
    double scaled_sum_ = 0.0;
};

}  // namespace tavlo
