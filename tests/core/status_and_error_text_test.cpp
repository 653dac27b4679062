/*
 * Checks status_name, which maps codes 0 to 4 to fixed text and any other value to "unknown
 * status". It also checks set_error_text, which truncates to 255 characters, clears on null text,
 * ignores a null buffer, and tolerates copying a buffer onto itself.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/error_text.h"
#include "tavlo.h"

TEST(StatusName, EveryCodeAndUnknownOnes) {
    const std::pair<Status, const char *> cases[] = {
        {0, "ok"},           {1, "invalid argument"}, {2, "out of memory"}, {3, "io error"},
        {4, "parse error"},  {5, "unknown status"},   {-1, "unknown status"},
        {INT32_MAX, "unknown status"},
    };
    for (auto [status, text] : cases) EXPECT_STREQ(status_name(status), text) << status;
}

TEST(ErrorText, LongMessageKeepsFirst255Characters) {
    char buffer[tavlo::kErrorTextSize];
    // Prefilling with 'z' makes the comparison pass only if a terminator is written right after
    // the 255 kept characters.
    std::memset(buffer, 'z', sizeof buffer);
    std::string message(300, 'a');
    for (std::size_t i = 0; i < message.size(); ++i) message[i] = static_cast<char>('a' + i % 26);
    tavlo::set_error_text(buffer, message.c_str());
    EXPECT_EQ(std::string(buffer), message.substr(0, 255));
}

TEST(ErrorText, NullClearsAndMissingBufferIsIgnored) {
    char buffer[tavlo::kErrorTextSize];
    tavlo::set_error_text(buffer, "sink write failed");
    EXPECT_STREQ(buffer, "sink write failed");
    tavlo::set_error_text(buffer, nullptr);
    EXPECT_STREQ(buffer, "");
    tavlo::set_error_text(nullptr, "nothing happens");
}

TEST(ErrorText, CopyingTheBufferOntoItselfKeepsIt) {
    char buffer[tavlo::kErrorTextSize];
    tavlo::set_error_text(buffer, "out of memory");
    // Source and destination are the same buffer here.
    tavlo::set_error_text(buffer, buffer);
    EXPECT_STREQ(buffer, "out of memory");
}
