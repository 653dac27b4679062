// Hyperlink targets: every byte outside printable ASCII is percent-encoded,
// printable stretches pass unchanged.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "terminal/percent_encode.h"

using namespace tavlo;

namespace {

// Gathers every span the receiver is given, in order, and expects the walk to succeed.
std::string encode(const std::string &target) {
    std::string out;
    const Result result =
        percent_encode(target.data(), target.size(), [&out](const char *bytes, std::size_t length) {
            out.append(bytes, length);
            return Result::ok;
        });
    EXPECT_EQ(result, Result::ok);
    return out;
}

}  // namespace

TEST(PercentEncode, EveryByteOutsidePrintableAsciiIsEscaped) {
    for (int b = 0; b < 256; ++b) {
        const std::string target = std::string("a") + static_cast<char>(b) + "z";
        char escaped[4];
        // A byte becomes "%" and two upper-case hex digits, for example 7 as "%07"; the buffer of
        // four holds those and the terminator.
        std::snprintf(escaped, sizeof escaped, "%%%02X", b);
        // The space 0x20 is outside this range, so it is escaped as "%20".
        const bool printable = b >= 0x21 && b <= 0x7E;
        EXPECT_EQ(encode(target), printable ? target : std::string("a") + escaped + "z") << b;
    }
}

TEST(PercentEncode, WholeTargets) {
    EXPECT_EQ(encode(""), "");
    // A "%" already in the target passes unchanged, so "%41" is not escaped again.
    EXPECT_EQ(encode("http://h/p?q=1&r=%41"), "http://h/p?q=1&r=%41");
    EXPECT_EQ(encode("http://ok/\a\x1b]0;title\a"), "http://ok/%07%1B]0;title%07");
    EXPECT_EQ(encode("u\x1b\\\x1b[2J"), "u%1B\\%1B[2J");
    EXPECT_EQ(encode("a b\xC3\xA9"), "a%20b%C3%A9");
}

TEST(PercentEncode, AFailingReceiverStopsTheWalk) {
    int calls = 0;
    const std::string target = "ab cd ef";
    // The receiver fails on its second call; the result is failed and no third call follows, so
    // calls stays at 2.
    const Result result = percent_encode(target.data(), target.size(), [&calls](const char *, std::size_t) {
        return ++calls == 2 ? Result::failed : Result::ok;
    });
    EXPECT_EQ(result, Result::failed);
    EXPECT_EQ(calls, 2);
}
