// The words of quiet plain text that go to the line whole, found sixteen
// bytes at a time as bit masks: the search must find exactly what the byte
// at a time search finds, for any text, any room and wherever the words
// fall against the blocks of sixteen bytes and the windows of the search.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/inline/fitting_words.h"

namespace {

using tavlo::inl::available_classifiers;
using tavlo::inl::BlockClassifier;
using tavlo::inl::classify_bytes;
using tavlo::inl::FittingWords;
using tavlo::inl::fitting_words;
using tavlo::inl::fitting_words_bytewise;

std::string describe(const FittingWords &found) {
    std::string text = "fit ";
    text += std::to_string(found.fit);
    text += ", next_run ";
    text += std::to_string(found.next_run);
    text += ", too_wide ";
    text += std::to_string(found.too_wide);
    return text;
}

// The text in a buffer of its own exact size, so that a read before or
// after it is a fault under the address sanitizer.
class ExactCopy {
public:
    explicit ExactCopy(std::string_view text) : bytes_(new char[text.size()]), length_(text.size()) {
        text.copy(bytes_.get(), text.size());
    }
    const char *data() const { return bytes_.get(); }
    std::size_t size() const { return length_; }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t length_;
};

// Both searches over one text, every room from 0 to past its end and no
// limit at all, with "~" taken either way.
void expect_same_search(std::string_view text) {
    const ExactCopy copy(text);
    std::vector<std::size_t> rooms;
    for (std::size_t room = 0; room <= text.size() + 2; ++room) rooms.push_back(room);
    rooms.push_back(SIZE_MAX);
    for (const bool tilde_as_is : {false, true}) {
        for (const std::size_t room : rooms) {
            const FittingWords bytewise = fitting_words_bytewise(copy.data(), copy.size(), room, tilde_as_is);
            const FittingWords best = fitting_words(copy.data(), copy.size(), room, tilde_as_is);
            ASSERT_EQ(best, bytewise) << "text \"" << text << "\" room " << room << " tilde " << tilde_as_is
                                      << ": masks " << describe(best) << ", bytewise " << describe(bytewise);
            for (const BlockClassifier classifier : available_classifiers()) {
                const FittingWords fast = fitting_words(copy.data(), copy.size(), room, tilde_as_is, classifier);
                ASSERT_EQ(fast, bytewise) << "text \"" << text << "\" room " << room << " tilde " << tilde_as_is
                                          << " classifier " << static_cast<int>(classifier) << ": masks "
                                          << describe(fast) << ", bytewise " << describe(bytewise);
            }
        }
    }
}

// Bytes drawn with the weights of text rich in the bytes where the words of
// the masks end: spaces and double spaces, break punctuation, the bytes that
// depend on the word ("}])_~"), other syntax, bytes from 0x80 up and
// controls.
std::string random_text(std::mt19937 &random, std::size_t length) {
    static constexpr std::string_view kPieces[] = {
        "a", "e", "Z", "7", "-", "/", "\"", "'", "|", "{", ">", "#",  // gathered as they come
        "a", "t", "o", "n", "s", "i",                                  // (more likely)
        " ", " ", " ", " ", "  ",                                      // word ends
        ".", ",", ":", ";", "!", "?",                                  // breaks
        "_", "~", "}", "]", ")",                                       // depend on the word
        "(", "[", "*", "`", "&", "<", "\\",                            // other syntax
        "\xC3\xA9", "\x80", "\xFF", "\t", "\x01", "\x7F", std::string_view("\0", 1),
    };
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kPieces) - 1);
    std::string text;
    while (text.size() < length) text += kPieces[pick(random)];
    text.resize(length);
    return text;
}

// Words of plain letters with one space or a break and a space after each:
// the masks take all of it, window after window.
std::string random_prose(std::mt19937 &random, std::size_t length) {
    std::uniform_int_distribution<int> word_length(1, 12);
    std::uniform_int_distribution<int> ending(0, 9);
    std::string text;
    while (text.size() < length) {
        text.append(static_cast<std::size_t>(word_length(random)), 'w');
        const int end = ending(random);
        if (end == 0) text += ',';
        if (end == 1) text += '.';
        if (end == 2) text += '_';
        text += ' ';
    }
    text.resize(length);
    return text;
}

TEST(FittingWords, MasksFindWhatTheByteAtATimeSearchFinds) {
    std::mt19937 random(20261217);
    for (std::size_t length = 0; length <= 70; ++length) {
        for (int sample = 0; sample < 30; ++sample) {
            const std::string text = random_text(random, length);
            // The same text starting at every offset up to past a block of
            // sixteen, so its words fall at every place against the blocks.
            for (std::size_t offset = 0; offset <= std::min<std::size_t>(length, 17); ++offset) {
                expect_same_search(std::string_view(text).substr(offset));
            }
            if (HasFatalFailure()) return;
        }
    }
}

TEST(FittingWords, MasksFollowWordsPastTheirWindowOfSixtyFourBytes) {
    std::mt19937 random(17);
    for (const std::size_t length : {63, 64, 65, 79, 80, 81, 127, 128, 129, 200, 300}) {
        for (int sample = 0; sample < 20; ++sample) {
            expect_same_search(random_prose(random, length));
            expect_same_search(random_text(random, length));
            if (HasFatalFailure()) return;
        }
    }
}

struct SearchCase {
    const char *text;
    std::size_t room;
    FittingWords found;
};

// Cases worked by hand, one per way the search ends.
const SearchCase kSearchCases[] = {
    {"", 10, {0, 0, 0}},
    {"one two three", 100, {8, 5, 0}},            // the last word ends the text
    {"one two three ", 100, {14, 0, 0}},          // every word fits with its space
    {"one two three ", 7, {8, 5, 5}},             // "three" does not fit
    {"one two three ", 8, {8, 5, 5}},             // a space beyond the room
    {"one two three ", 13, {14, 0, 0}},           // the last space just fits
    {"one two three ", 0, {0, 3, 3}},             // not even the first word
    {"one, two. three", 100, {10, 5, 0}},         // breaks with their spaces
    {"one,two three", 100, {0, 3, 0}},            // a break without a space
    {"one  two", 100, {4, 0, 0}},                 // a double space ends it
    {"one (two) three", 100, {4, 0, 0}},          // "(" waits for the scanner
    {"a_b c_d e", 100, {8, 1, 0}},                // "_" after a letter stays
    {"a _b c", 100, {2, 0, 0}},                   // "_" starting a word does not
    {"x~y z", 100, {4, 1, 0}},                    // "~" as it is (extensions off)
    {"f(x) y", 100, {0, 1, 0}},                   // "(" stops the first word
    {"a] b", 100, {3, 1, 0}},                     // "]" inside a word
    {"caf\xC3\xA9 ok", 100, {0, 3, 0}},           // a multi-byte character
    {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa b", 100, {71, 1, 0}},
};

TEST(FittingWords, HandWorkedCasesAgreeForBothSearches) {
    for (const SearchCase &c : kSearchCases) {
        const ExactCopy copy(c.text);
        EXPECT_EQ(fitting_words(copy.data(), copy.size(), c.room, true), c.found)
            << "\"" << c.text << "\" room " << c.room << ": " << describe(fitting_words(copy.data(), copy.size(), c.room, true));
        EXPECT_EQ(fitting_words_bytewise(copy.data(), copy.size(), c.room, true), c.found)
            << "\"" << c.text << "\" room " << c.room;
    }
}

TEST(FittingWords, EveryByteHasTheClassOfItsTableForEveryClassifier) {
    // The portable way and SSE2 run on every x86-64 processor.
    EXPECT_GE(available_classifiers().size(), 1u);
    for (const BlockClassifier classifier : available_classifiers()) {
        for (unsigned c = 0; c < 256; ++c) {
            for (std::size_t at = 0; at < 16; ++at) {
                // The byte among letters, at every place of a block.
                std::string block(16, 'a');
                block[at] = static_cast<char>(c);
                const auto masks = classify_bytes(block.data(), block.size(), classifier);
                const uint32_t others = 0xFFFFu & ~(1u << at);
                const uint32_t bit = 1u << at;
                std::string where = "byte ";
                where += std::to_string(c);
                where += " at ";
                where += std::to_string(at);
                where += ", classifier ";
                where += std::to_string(static_cast<int>(classifier));
                EXPECT_EQ(masks.gathered, others | (tavlo::inl::kGatheredRun[c] ? bit : 0)) << where;
                EXPECT_EQ(masks.spaces, c == ' ' ? bit : 0) << where;
                EXPECT_EQ(masks.breaks, tavlo::inl::kBreakPunct[c] ? bit : 0) << where;
            }
        }
        // Fewer than sixteen bytes: no class beyond them.
        const ExactCopy three("a .");
        EXPECT_EQ(classify_bytes(three.data(), three.size(), classifier),
                  (tavlo::inl::ByteClassMasks{0b001, 0b010, 0b100}));
    }
}

}  // namespace
