// The duration syntax of --simulate-delay: "1m30s", "250ms", "2.5us".
#pragma once

#include <optional>
#include <string_view>

namespace tavlo::cli {

// Sums one or more terms, each a non-negative number immediately followed by
// a unit: "h", "m", "s", "ms", "us", "µs" (micro sign in UTF-8) or "ns".
// Returns the total in seconds, or nothing when the text is empty, a number
// is negative, unreadable or not finite, a unit is missing or unknown, or
// the sum is not greater than 0.
std::optional<double> parse_duration(std::string_view text);

}  // namespace tavlo::cli
