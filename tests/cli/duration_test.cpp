#include <gtest/gtest.h>

#include <string>

#include "duration.h"

namespace {

using tavlo::cli::parse_duration;

struct Accepted {
    std::string text;
    double seconds;
};

TEST(Duration, AcceptedTermsAreSummed) {
    const Accepted cases[] = {
        {"1m30s", 90.0},        {"250ms", 0.25},     {"2us", 2e-6},      {"2\xC2\xB5s", 2e-6},
        {"3ns", 3e-9},          {"1h", 3600.0},      {"1.5h", 5400.0},   {"0.5m", 30.0},
        {"1e3ms", 1.0},         {" 1s", 1.0},        {"1s 2s", 3.0},     {"1h1m1s1ms", 3661.001},
        {"0s1ms", 0.001},       {"20ms", 0.02},      {".5s", 0.5},       {"1m1ms", 60.001},
    };
    for (const Accepted &c : cases) {
        const auto parsed = parse_duration(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_DOUBLE_EQ(*parsed, c.seconds) << c.text;
    }
}

TEST(Duration, RejectedValues) {
    const char *cases[] = {
        "",      // empty
        "5",     // no unit
        "0s",    // zero sum
        "0ms0s", // zero sum over several terms
        "-1s",   // negative
        "-0s",   // negative zero
        "1s-1s", // negative later term
        "1x",    // unknown unit
        "1S",    // units are lower case
        "1 s",   // the unit must follow the number at once
        "s",     // no number
        "1s ",   // trailing blank leaves an unreadable number
        "1sx",   // trailing garbage
        "1mss",  // "ms" then a unit without number
        "infs",  // not finite
        "nans",  // not a number
        "1e999s" // overflow
    };
    for (const char *text : cases) EXPECT_FALSE(parse_duration(text).has_value()) << '"' << text << '"';
}

}  // namespace
