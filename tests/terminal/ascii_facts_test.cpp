// What one pass over a word's bytes finds (a byte of a multi-byte
// character; only visible ASCII; only printable ASCII) must not depend on the bytes of its buffer
// after it, which the pass reads in whole blocks when the buffer has them.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "core/char_class.h"
#include "core/line_scan.h"

namespace {

using tavlo::scan::ascii_facts;

// The bytes of a word and of its buffer after it, drawn from visible
// ASCII and the bytes just outside it.
std::string random_bytes(std::mt19937 &random, std::size_t length) {
    static constexpr char kBytes[] = {'a', 'Z', '0', '!', '~', '}', ' ', '\x20', '\x21', '\x7E', '\x7F',
                                      '\x80', '\xC3', '\xFF', '\x1F', '\t', '\n', '\0', '\x01', 'q'};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kBytes) - 1);
    std::string bytes;
    for (std::size_t i = 0; i < length; ++i) bytes += kBytes[pick(random)];
    return bytes;
}

// Mostly visible ASCII, so the all-visible answer is often yes: one byte
// from outside it, maybe, at a random place.
std::string mostly_visible(std::mt19937 &random, std::size_t length) {
    std::string bytes(length, 'w');
    std::uniform_int_distribution<int> odd(0, 3);
    if (length > 0 && odd(random) == 0) {
        std::uniform_int_distribution<std::size_t> where(0, length - 1);
        static constexpr char kOutside[] = {' ', '\x7F', '\x80', '\x1F', '\xE2'};
        std::uniform_int_distribution<std::size_t> which(0, std::size(kOutside) - 1);
        bytes[where(random)] = kOutside[which(random)];
    }
    return bytes;
}

TEST(AsciiFacts, SameAsTheByteAtATimeTestsWhateverFollowsInTheBuffer) {
    std::mt19937 random(4242);
    for (std::size_t length = 0; length <= 70; ++length) {
        for (int sample = 0; sample < 40; ++sample) {
            const std::string word = sample % 2 == 0 ? random_bytes(random, length) : mostly_visible(random, length);
            const bool high = tavlo::chars::has_high_byte(word.data(), word.size());
            const bool visible = tavlo::chars::visible_ascii_run(word.data(), word.size()) == word.size();
            const bool printable = tavlo::chars::printable_ascii_run(word.data(), word.size()) == word.size();
            for (const std::size_t spare : {0, 1, 7, 15, 16, 40}) {
                // A buffer of exactly the readable size: a read past it is
                // a fault under the address sanitizer.
                const std::size_t readable = length + spare;
                const std::string after = random_bytes(random, spare);
                std::unique_ptr<char[]> buffer(new char[readable == 0 ? 1 : readable]);
                word.copy(buffer.get(), length);
                after.copy(buffer.get() + length, spare);
                const auto facts = ascii_facts(buffer.get(), length, readable);
                EXPECT_EQ(facts.high, high) << "length " << length << " spare " << spare;
                EXPECT_EQ(facts.visible, visible) << "length " << length << " spare " << spare;
                EXPECT_EQ(facts.printable, printable) << "length " << length << " spare " << spare;
            }
        }
    }
}

struct FactsCase {
    std::string_view bytes;
    bool high;
    bool visible;
    bool printable;
};

const FactsCase kFactsCases[] = {
    {"", false, true, true},
    {"word", false, true, true},
    {"two words", false, false, true},
    {"tab\there", false, false, false},
    {"caf\xC3\xA9", true, false, false},
    {"del\x7F", false, false, false},
    {"exactly-sixteen!", false, true, true},
    {"seventeen-bytes-x", false, true, true},
    {"seventeen bytes x", false, false, true},
    {"seventeen-bytes-\x80", true, false, false},
};

TEST(AsciiFacts, HandPickedWords) {
    for (const FactsCase &c : kFactsCases) {
        // In a roomy buffer whose spare bytes would change both answers.
        std::string buffer(c.bytes);
        buffer.append(32, '\x80');
        const auto facts = ascii_facts(buffer.data(), c.bytes.size(), buffer.size());
        EXPECT_EQ(facts.high, c.high) << c.bytes;
        EXPECT_EQ(facts.visible, c.visible) << c.bytes;
        EXPECT_EQ(facts.printable, c.printable) << c.bytes;
    }
}

}  // namespace
