// Display width: decoding of valid and malformed UTF-8, the two range tables
// (checked at every range boundary and its neighbours), and prefix fitting.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/char_class.h"
#include "core/display_width.h"

using namespace tavlo;

namespace {

// The zero-width marks, as listed for the renderer, parsed at run time.
const char *const kMarkRanges =
    "0300-036F, 0483-0489, 0591-05BD, 05BF, 05C1-05C2, 05C4-05C5, 05C7, 0610-061A, 064B-065F, "
    "0670, 06D6-06DC, 06DF-06E4, 06E7-06E8, 06EA-06ED, 0711, 0730-074A, 07A6-07B0, 07EB-07F3, "
    "0816-0819, 081B-0823, 0825-0827, 0829-082D, 0859-085B, 08D3-0902, 093A, 093C, 0941-0948, "
    "094D, 0951-0957, 0962-0963, 0981, 09BC, 09C1-09C2, 09CD, 09E2-09E3, 0A01-0A02, 0A3C, "
    "0A41-0A42, 0A47-0A48, 0A4B-0A4D, 0A51, 0A70-0A71, 0A75, 0A81, 0ABC, 0AC1-0AC5, 0AC7-0AC8, "
    "0ACD, 0AE2-0AE3, 0B01, 0B3C, 0B3F, 0B41-0B44, 0B4D, 0B56, 0B62-0B63, 0B82, 0BC0, 0BCD, "
    "0C00, 0C04, 0C3E-0C40, 0C46-0C48, 0C4A-0C4D, 0C55-0C56, 0C62-0C63, 0C81, 0CBC, 0CBF, "
    "0CC6, 0CCC-0CCD, 0CE2-0CE3, 0D00-0D01, 0D3B-0D3C, 0D41-0D42, 0D4D, 0D62-0D63, 0DCA, "
    "0DD2-0DD4, 0DD6, 0E31, 0E34-0E3A, 0E47-0E4E, 0EB1, 0EB4-0EBC, 0EC8-0ECD, 0F18-0F19, 0F35, "
    "0F37, 0F39, 0F71-0F7E, 0F80-0F84, 0F86-0F87, 0F8D-0F97, 0F99-0FBC, 0FC6, 102D-1030, "
    "1032-1037, 1039-103A, 103D-103E, 1058-1059, 105E-1060, 1071-1074, 1082, 1085-1086, 108D, "
    "109D, 135D-135F, 1712-1714, 1732-1734, 1752-1753, 1772-1773, 17B4-17B5, 17B7-17BD, 17C6, "
    "17C9-17D3, 17DD, 180B-180F, 1885-1886, 18A9, 1920-1922, 1927-1928, 1932, 1939-193B, "
    "1A17-1A18, 1A1B, 1A56, 1A58-1A5E, 1A60, 1A62, 1A65-1A6C, 1A73-1A7C, 1A7F, 1AB0-1ACE, "
    "1B00-1B03, 1B34, 1B36-1B3A, 1B3C, 1B42, 1B6B-1B73, 1B80-1B81, 1BA2-1BA5, 1BA8-1BA9, "
    "1BAB-1BAD, 1BE6, 1BE8-1BE9, 1BED, 1BEF-1BF1, 1C2C-1C33, 1C36-1C37, 1CD0-1CD2, 1CD4-1CE0, "
    "1CE2-1CE8, 1CED, 1CF4, 1CF8-1CF9, 1DC0-1DFF, 20D0-20FF, FE20-FE2F "
    ;

// The wide ranges; U+303F (inside 2E80-A4CF) is narrow.
const std::vector<std::pair<uint32_t, uint32_t>> kWideRanges = {
    {0x1100, 0x115F}, {0x2329, 0x2329}, {0x232A, 0x232A}, {0x2E80, 0x303E},
    {0x3040, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F},
    {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD},
};

std::vector<std::pair<uint32_t, uint32_t>> parse_ranges(const char *text) {
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        const auto start = item.find_first_not_of(' ');
        if (start == std::string::npos) continue;
        item = item.substr(start, item.find_last_not_of(' ') - start + 1);
        const auto dash = item.find('-');
        const uint32_t first = std::stoul(item.substr(0, dash), nullptr, 16);
        const uint32_t last =
            dash == std::string::npos ? first : std::stoul(item.substr(dash + 1), nullptr, 16);
        ranges.emplace_back(first, last);
    }
    return ranges;
}

bool listed(const std::vector<std::pair<uint32_t, uint32_t>> &ranges, uint32_t cp) {
    for (const auto &[first, last] : ranges) {
        if (cp >= first && cp <= last) return true;
    }
    return false;
}

std::string utf8(uint32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

int width_of(const std::string &s) { return text_width(s.data(), s.size()); }

}  // namespace

TEST(MarkTable, EveryRangeBoundaryAndNeighbour) {
    const auto marks = parse_ranges(kMarkRanges);
    ASSERT_EQ(marks.size(), 159u);
    for (const auto &[first, last] : marks) {
        for (uint32_t cp : {first - 1, first, last, last + 1}) {
            const bool expected = listed(marks, cp);
            EXPECT_EQ(is_zero_width_mark(cp), expected) << std::hex << cp;
            if (cp >= 0xA0) {
                EXPECT_EQ(codepoint_width(cp), expected ? 0 : is_wide(cp)) << std::hex << cp;
                // The same through decoding and text_width.
                EXPECT_EQ(width_of(utf8(cp)), codepoint_width(cp)) << std::hex << cp;
            }
        }
    }
}

TEST(MarkTable, NothingAboveFe2f) {
    for (uint32_t cp : {0x200Bu, 0x200Du, 0xFE00u, 0xFE0Fu, 0xFE30u, 0x1D167u, 0xE0100u}) {
        EXPECT_FALSE(is_zero_width_mark(cp)) << std::hex << cp;
    }
    EXPECT_EQ(codepoint_width(0x200B), 1);
    EXPECT_EQ(codepoint_width(0xFE0F), 1);
}

TEST(WideTable, EveryRangeBoundaryAndNeighbour) {
    const auto marks = parse_ranges(kMarkRanges);
    for (const auto &[first, last] : kWideRanges) {
        for (uint32_t cp : {first - 1, first, last, last + 1}) {
            const int wide = listed(kWideRanges, cp) ? 2 : 1;
            EXPECT_EQ(is_wide(cp), wide) << std::hex << cp;
            EXPECT_EQ(width_of(utf8(cp)), listed(marks, cp) ? 0 : wide) << std::hex << cp;
        }
    }
    EXPECT_EQ(is_wide(0x303F), 1);
    EXPECT_EQ(is_wide(0x2FFFE), 2);
    EXPECT_EQ(is_wide(0x2FFFF), 2);
    EXPECT_EQ(is_wide(0x1F680), 1);
    EXPECT_EQ(is_wide(0x2600), 1);
}

TEST(CodepointWidth, ControlsAndOrdinaryCharacters) {
    struct Case {
        uint32_t cp;
        int width;
    };
    const Case cases[] = {
        {0x00, 0}, {0x09, 0}, {0x1F, 0}, {0x20, 1}, {0x7E, 1}, {0x7F, 0}, {0x80, 0},
        {0x9F, 0}, {0xA0, 1}, {0xFF, 1}, {0x4E2D, 2}, {0x303F, 1}, {0x1F600, 2},
        {0x1F680, 1}, {0xE000, 1}, {0x110000, 1}, {0x10FFFF, 1}, {0x300, 0}, {0x2FF, 1},
    };
    for (const Case &c : cases) EXPECT_EQ(codepoint_width(c.cp), c.width) << std::hex << c.cp;
}

TEST(DecodeUtf8, ValidAndMalformedSequences) {
    struct Case {
        std::string bytes;
        std::size_t length;
        uint32_t cp;
    };
    const Case cases[] = {
        {"a", 1, 'a'},
        {"\xC3\xA9", 2, 0xE9},
        {"\xE4\xB8\xAD", 3, 0x4E2D},
        {"\xF0\x9F\x98\x80", 4, 0x1F600},
        {"\xED\xA0\x80", 3, 0xD800},       // surrogates are accepted
        {"\xC0\x80", 1, 0xC0},             // overlong
        {"\xC1\xBF", 1, 0xC1},             // overlong
        {"\xE0\x9F\xBF", 1, 0xE0},         // overlong three-byte
        {"\xF0\x8F\xBF\xBF", 1, 0xF0},     // overlong four-byte
        {"\xF4\x90\x80\x80", 1, 0xF4},     // above U+10FFFF
        {"\x85", 1, 0x85},                 // stray continuation
        {"\xF8\x88\x80\x80", 1, 0xF8},     // five-byte lead
        {"\xFF", 1, 0xFF},
        {"\xC3\x28", 1, 0xC3},             // bad continuation
        {"\xE4\xB8", 1, 0xE4},             // truncated
        {"\xF0\x9F\x98", 1, 0xF0},         // truncated
    };
    for (const Case &c : cases) {
        const Decoded d = decode_utf8(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(d.length, c.length) << c.bytes;
        EXPECT_EQ(d.codepoint, c.cp) << c.bytes;
    }
    const Decoded none = decode_utf8("", 0);
    EXPECT_EQ(none.length, 0u);
    EXPECT_EQ(none.codepoint, 0u);
    // Only the available bytes are looked at.
    EXPECT_EQ(decode_utf8("\xC3\xA9", 1).length, 1u);
}

TEST(TextWidth, MeasuresRawBytes) {
    struct Case {
        std::string bytes;
        int width;
    };
    const Case cases[] = {
        {"e\xCC\x81", 1},       // e + combining acute
        {"\xC3\xA9", 1},
        {"\xE4\xB8\xAD", 2},
        {"\xC3\x28", 2},        // 0xC3 alone counts 1, "(" counts 1
        {"\x85", 0},
        {"\xA9", 1},
        {"\xC0\x80", 1},      // 0xC0 alone counts 1, the stray 0x80 is a control
        {"a\tb", 2},
        {"\x1b[1mA", 4},        // ESC counts 0, the rest as text
        {"", 0},
    };
    for (const Case &c : cases) EXPECT_EQ(width_of(c.bytes), c.width) << c.bytes;
    EXPECT_EQ(leading_word_width("ab\xE4\xB8\xAD cd", 8), 4);
    EXPECT_EQ(leading_word_width("abc\tdef", 7), 3);
    EXPECT_EQ(leading_word_width("abc\rdef", 7), 3);
    EXPECT_EQ(leading_word_width("abc\ndef", 7), 3);
    EXPECT_EQ(leading_word_width("abcdef", 6), 6);
    EXPECT_EQ(leading_word_width(" abc", 4), 0);
}

// Long text is measured the same as character by character, wherever a
// control, DEL, a byte of 0x80 and above or a multibyte character falls
// among plain ASCII.
TEST(TextWidth, LongTextEqualsTheSumOfItsCharacters) {
    auto per_character = [](std::string_view text) {
        int width = 0;
        for (std::size_t i = 0; i < text.size();) {
            const Decoded d = decode_utf8(text.data() + i, text.size() - i);
            width += codepoint_width(d.codepoint);
            i += d.length;
        }
        return width;
    };
    const std::string odd[] = {"\x1f", " ", "~", "\x7f", "\x80", "\xff", "\xC3\xA9", "\xE4\xB8\xAD",
                               "e\xCC\x81", "\t", "\n"};
    for (const std::string &inserted : odd) {
        for (std::size_t at = 0; at <= 20; ++at) {
            std::string text(21, 'x');
            text.insert(at, inserted);
            for (std::size_t start = 0; start < 3; ++start) {
                const std::string_view part = std::string_view(text).substr(start);
                EXPECT_EQ(text_width(part.data(), part.size()), per_character(part))
                    << "inserted at " << at << ", from " << start;
            }
        }
    }
}

// Plain ASCII after another character is measured in runs again: two odd
// characters anywhere in a longer text.
TEST(TextWidth, PlainRunsBetweenOtherCharacters) {
    const std::string odd[] = {"\x1f", "\x7f", "\xff", "\xC3\xA9", "\xE4\xB8\xAD", "e\xCC\x81", "\t"};
    const int odd_width[] = {0, 0, 1, 1, 2, 1, 0};
    for (std::size_t first = 0; first < std::size(odd); ++first) {
        for (std::size_t second = 0; second < std::size(odd); ++second) {
            for (std::size_t at = 0; at <= 24; at += 3) {
                for (std::size_t gap = 0; gap <= 17; ++gap) {
                    std::string text = std::string(at, 'a') + odd[first] + std::string(gap, 'b') +
                                       odd[second] + std::string(11, 'c');
                    const int expected = static_cast<int>(at + gap + 11) + odd_width[first] + odd_width[second];
                    EXPECT_EQ(text_width(text.data(), text.size()), expected)
                        << "odd " << first << " and " << second << " at " << at << ", gap " << gap;
                }
            }
        }
    }
}

// The run of visible ASCII is the bytes from "!" to "~", whatever byte
// ends it and wherever it falls among the bytes tested together.
TEST(VisibleAsciiRun, EveryByteAtEveryPlace) {
    for (unsigned byte = 0; byte < 256; ++byte) {
        const bool visible = byte > 0x20 && byte < 0x7F;
        for (std::size_t at = 0; at < 20; ++at) {
            std::string text(20, 'x');
            text[at] = static_cast<char>(byte);
            for (std::size_t length = 0; length <= text.size(); ++length) {
                const std::size_t expected = visible || at >= length ? length : at;
                EXPECT_EQ(chars::visible_ascii_run(text.data(), length), expected)
                    << "byte " << byte << " at " << at << ", length " << length;
            }
        }
    }
}

TEST(FitPrefix, BudgetsAndQuotes) {
    struct Case {
        std::string bytes;
        int budget;
        std::size_t expected;
    };
    const Case cases[] = {
        {"ab\"cd", 3, 2},     // an opening quote moves down with its word
        {"ab\"cd", 4, 4},
        {"abc\"", 3, 2},      // a closing quote never moves down alone
        {"abcd", 10, 4},      // everything fits
        {"abcd", 2, 2},
        {"a\"", 1, 1},        // the rule needs two fitting characters
        {"\xE4\xB8\xAD" "a", 1, 0},  // the first character alone is too wide
        {"a\xE4\xB8\xAD", 2, 1},
        {"ab\xE2\x80\x9C" "cd", 3, 2},  // curly opening quote
        {"abc\xE2\x80\x9D", 3, 2},      // curly closing quote
        {"abc'", 3, 2},
        {"abc'd", 3, 3},      // the overflowing quote is not the last character
        {"e\xCC\x81" "e\xCC\x81", 1, 3},  // zero-width marks never overflow
        {"", 5, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(fit_prefix(c.bytes.data(), c.bytes.size(), c.budget), c.expected)
            << c.bytes << " budget " << c.budget;
    }
}

TEST(FitPrefixUrl, SchemeSlashesAndFallbacks) {
    struct Case {
        std::string bytes;
        int budget;
        std::size_t expected;
    };
    const Case cases[] = {
        {"https://example.invalid/path", 10, 6},      // the scheme and its colon
        {"abcdefghijk/mnopqrst", 15, 12},             // up to and including the slash
        {"abcdefghijklmnopqrst", 15, 15},             // no break point: as fit_prefix
        {"a/b", 10, 2},                               // fits: the last break point
        {"abc", 10, 3},
        {"abc", 0, 0},
        {"abc", -3, 0},
        {"verylongscheme://x", 5, 5},                 // "://" too far: ignored
        {"abcde://x", 6, 6},                          // the colon ends the budget
        {"abcde://x", 5, 5},                          // one column short: ignored
        {"ab/cde://x", 5, 3},                         // ... and the walk's break point holds
        {"ab?cd&efghij", 8, 6},
        {"ab\"cdefg", 3, 2},                          // quote rule without break points
    };
    for (const Case &c : cases) {
        EXPECT_EQ(fit_prefix_url(c.bytes.data(), c.bytes.size(), c.budget), c.expected)
            << c.bytes << " budget " << c.budget;
    }
}
