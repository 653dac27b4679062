/*
 * Parses a duration made of number-and-unit terms into seconds. Each loop pass reads one number
 * with strtod and takes the first kUnits entry whose name starts the remaining text. The number
 * times that unit's seconds is added to the total.
 */
#include "duration.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace tavlo::cli {

namespace {

struct Unit {
    std::string_view name;
    double seconds;
};

// Longer names first so that "ms" wins over "m".
constexpr Unit kUnits[] = {
    {"ms", 0.001}, {"us", 0.000001}, {"\xC2\xB5s", 0.000001}, {"ns", 0.000000001},
    {"h", 3600.0}, {"m", 60.0},      {"s", 1.0},
};

}  // namespace

std::optional<double> parse_duration(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // strtod needs a terminated string.
    const std::string owned(text);
    const char *cursor = owned.c_str();
    const char *const end = cursor + owned.size();
    double total = 0.0;
    while (cursor < end) {
        char *after = nullptr;
        errno = 0;
        const double value = std::strtod(cursor, &after);
        // strtod also reads "inf" and "nan", which isfinite turns away, and signbit rejects "-0"
        // as well as negatives. A term starting with a unit fails because after == cursor.
        if (after == cursor || errno == ERANGE || !std::isfinite(value) || std::signbit(value)) {
            return std::nullopt;
        }
        cursor = after;
        const std::string_view rest(cursor, static_cast<std::size_t>(end - cursor));
        const Unit *unit = nullptr;
        for (const Unit &candidate : kUnits) {
            if (rest.starts_with(candidate.name)) {
                unit = &candidate;
                break;
            }
        }
        // A bare number such as "5" has no unit and fails.
        if (unit == nullptr) return std::nullopt;
        cursor += unit->name.size();
        total += value * unit->seconds;
    }
    // The sum must be positive, so "0s" fails. "1m30s" adds 1 × 60 and 30 × 1, giving 90.
    if (!std::isfinite(total) || !(total > 0.0)) return std::nullopt;
    return total;
}

}  // namespace tavlo::cli
