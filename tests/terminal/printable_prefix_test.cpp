// The printable ASCII at the start of a document text of any length, found
// with overlapping word loads below sixteen bytes and sixty-four bytes at a
// time above: the run must end exactly at the first byte that is no
// printable ASCII wherever it stands (in the part two loads share, in
// either alone, after an earlier borrow or carry, in a window or in the
// last one that overlaps the one before), and a printable text must be
// taken whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "core/line_scan.h"

namespace {

// Past two windows of sixty-four and into a third.
constexpr std::size_t kLongest = 140;

// The run by its definition, one byte at a time.
std::size_t printable_by_bytes(const std::string &text) {
    std::size_t n = 0;
    while (n < text.size() && static_cast<unsigned char>(text[n]) >= 0x20 &&
           static_cast<unsigned char>(text[n]) < 0x7F) {
        ++n;
    }
    return n;
}

// The run of `text` read from a buffer of its exact size, so that a read
// past its end is caught by the address sanitizer.
std::size_t prefix_of(const std::string &text) {
    const std::unique_ptr<char[]> exact(new char[text.size() == 0 ? 1 : text.size()]);
    std::copy(text.begin(), text.end(), exact.get());
    return tavlo::scan::printable_prefix(exact.get(), text.size());
}

std::string letters(std::size_t length) {
    std::string text;
    for (std::size_t k = 0; k < length; ++k) text += static_cast<char>('a' + k % 26);
    return text;
}

TEST(PrintablePrefix, PrintableTextIsTakenWhole) {
    for (std::size_t length = 0; length <= kLongest; ++length) {
        EXPECT_EQ(prefix_of(letters(length)), length) << length;
        // The edges of the printable range: the space and "~".
        std::string edges(length, ' ');
        for (std::size_t k = 0; k < length; k += 2) edges[k] = '~';
        EXPECT_EQ(prefix_of(edges), length) << length;
    }
}

TEST(PrintablePrefix, EndsAtTheFirstOtherByte) {
    // Below the space, DEL, and bytes from 0x80 up; 0xFF and 0x00 are the
    // bytes whose carry or borrow reaches into the next one.
    const unsigned char others[] = {0x00, 0x01, 0x09, 0x0A, 0x1F, 0x7F, 0x80, 0xC3, 0xFF};
    for (std::size_t length = 1; length <= kLongest; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
            for (const unsigned char other : others) {
                struct Case {
                    const char *name;
                    std::size_t second;  // a later stop, or npos
                };
                const Case cases[] = {
                    {"alone", std::string::npos},
                    {"stop right after", at + 1},
                    {"stop later", at + 5},
                    {"stop at the end", length - 1},
                };
                for (const Case &c : cases) {
                    std::string text = letters(length);
                    text[at] = static_cast<char>(other);
                    if (c.second != std::string::npos && c.second > at && c.second < length) {
                        text[c.second] = '\x7F';
                    }
                    ASSERT_EQ(prefix_of(text), printable_by_bytes(text))
                        << c.name << ": length " << length << ", byte " << int(other) << " at " << at;
                }
            }
        }
    }
}

}  // namespace
