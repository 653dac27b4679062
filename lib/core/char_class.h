// Character classes of the ASCII bytes that Markdown syntax is made of. Every
// test takes the byte as unsigned char, so a byte of a UTF-8 sequence (or a
// negative char) is never mistaken for one of these.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tavlo::chars {

// A space or a tab: what indents a line and separates words inside it.
constexpr bool is_blank(unsigned char c) { return c == ' ' || c == '\t'; }
// A line feed or a carriage return.
constexpr bool is_line_end(unsigned char c) { return c == '\n' || c == '\r'; }
// A blank or a line end.
constexpr bool is_white(unsigned char c) { return is_blank(c) || is_line_end(c); }
constexpr bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool is_upper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_lower(unsigned char c) { return c >= 'a' && c <= 'z'; }
constexpr bool is_letter(unsigned char c) { return is_upper(c) || is_lower(c); }
constexpr bool is_alnum(unsigned char c) { return is_letter(c) || is_digit(c); }
// ASCII punctuation: a visible byte that is neither a letter nor a digit.
constexpr bool is_punct(unsigned char c) { return c > ' ' && c < 0x7F && !is_alnum(c); }

namespace detail {

// The punctuation that inline constructs, escapes, character references,
// line-break rules or tables look at.
inline constexpr std::string_view kSyntaxPunct = "\\()[]{}`&<>!?,:;.*_~\"'|";

constexpr std::array<bool, 256> word_text_table() {
    std::array<bool, 256> table{};
    for (unsigned c = 0x21; c < 0x7F; ++c) table[c] = true;
    for (const char c : kSyntaxPunct) table[static_cast<unsigned char>(c)] = false;
    return table;
}

inline constexpr std::array<bool, 256> kWordText = word_text_table();

}  // namespace detail

// Plain word text: a printable ASCII byte that is one column wide and that
// no inline construct or break rule looks at (letters, digits, "-", "/",
// "#", "=", "+", "@", "%", "$", "^"). Blanks, line ends, controls, the
// punctuation of the syntax and every byte of a multi-byte character are
// not: they need the scanner's byte-by-byte decisions.
constexpr bool is_word_text(unsigned char c) { return detail::kWordText[c]; }

// The length of the run of word text at the start of `bytes`.
constexpr std::size_t word_text_run(const char *bytes, std::size_t length) {
    std::size_t n = 0;
    while (n < length && is_word_text(static_cast<unsigned char>(bytes[n]))) ++n;
    return n;
}

// Tests on eight bytes at once, for stretches of plain text.
namespace detail {

inline constexpr uint64_t kOnes = 0x0101010101010101u;
inline constexpr uint64_t kHighs = 0x8080808080808080u;

inline uint64_t load_eight(const char *bytes) {
    uint64_t x = 0;
    std::memcpy(&x, bytes, sizeof x);
    return x;
}

// Nonzero when one of the eight bytes of x is zero.
constexpr uint64_t has_zero_byte(uint64_t x) { return (x - kOnes) & ~x & kHighs; }

}  // namespace detail

// None of the eight bytes at `bytes` is one of `Stops`.
template <char... Stops>
inline bool eight_without(const char *bytes) {
    using namespace detail;
    const uint64_t x = load_eight(bytes);
    return (has_zero_byte(x ^ (kOnes * static_cast<uint8_t>(Stops))) | ...) == 0;
}

// Whether any of the bytes is 0x80 or above (part of a multi-byte
// character), eight bytes tested at a time.
inline bool has_high_byte(const char *bytes, std::size_t length) {
    std::size_t n = 0;
    for (; n + 8 <= length; n += 8) {
        if ((detail::load_eight(bytes + n) & detail::kHighs) != 0) return true;
    }
    if (n == length) return false;
    // The last bytes together, read as the last eight (or the first and last
    // four, or the first, middle and last of up to three): bytes tested
    // twice change nothing.
    if (length >= 8) return (detail::load_eight(bytes + length - 8) & detail::kHighs) != 0;
    if (length >= 4) {
        uint32_t head;
        uint32_t tail;
        std::memcpy(&head, bytes, 4);
        std::memcpy(&tail, bytes + length - 4, 4);
        return ((head | tail) & 0x80808080u) != 0;
    }
    return ((bytes[0] | bytes[length / 2] | bytes[length - 1]) & 0x80) != 0;
}

// A printable ASCII byte other than the space: one column wide, never a
// blank, a line end, a control or part of a multi-byte character.
constexpr bool is_visible_ascii(unsigned char c) { return c > ' ' && c < 0x7F; }

namespace detail {

// The length of the run of bytes from `kLow` to "~" at the start of
// `bytes`, eight bytes tested at a time.
template <unsigned char kLow>
inline std::size_t ascii_run_from(const char *bytes, std::size_t length) {
    static_assert(kLow >= 1 && kLow < 0x7F);
    std::size_t n = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // The high bit of every byte below kLow, of 0x7F and of every byte
        // from 0x80 up; a borrow or carry marks only bytes after a marked
        // one, so the first mark is exact.
        const auto first_mark = [](uint64_t word) {
            const uint64_t below = (word - kLow * kOnes) & ~word;
            const uint64_t above = word | (word + kOnes);
            const uint64_t marks = (below | above) & kHighs;
            return marks != 0 ? static_cast<std::size_t>(std::countr_zero(marks)) / 8 : std::size_t{8};
        };
        while (n + 8 <= length) {
            const std::size_t mark = first_mark(load_eight(bytes + n));
            if (mark < 8) return n + mark;
            n += 8;
        }
        // The last bytes, fewer than eight, are tested together too, read
        // without touching a byte past the end, with bytes that pass in the
        // places left over. Most words and runs are that short.
        if (n == length) return n;
        constexpr uint64_t kPass = kOnes * 'a';
        const std::size_t rest = length - n;
        if (length >= 8) {
            // The eight bytes that end the text, the ones tested already
            // shifted out.
            const uint64_t word = (load_eight(bytes + length - 8) >> (8 * (8 - rest))) | (kPass << (8 * rest));
            return n + std::min(first_mark(word), rest);
        }
        if (length >= 4) {
            // The first four bytes and the last four, which may overlap.
            uint32_t head;
            uint32_t tail;
            std::memcpy(&head, bytes, 4);
            std::memcpy(&tail, bytes + length - 4, 4);
            const std::size_t mark = first_mark(head | (uint64_t{tail} << 32));
            return mark < 4 ? mark : std::min(length + mark - 8, length);
        }
        // One to three bytes: the first, the middle and the last.
        const auto byte = [bytes](std::size_t at) { return uint64_t{static_cast<unsigned char>(bytes[at])}; };
        const std::size_t middle = length / 2;
        const std::size_t mark =
            first_mark(byte(0) | byte(middle) << 8 | byte(length - 1) << 16 | (kPass << 24));
        return mark == 0 ? 0 : mark == 1 ? middle : mark == 2 ? length - 1 : length;
    }
    while (n < length) {
        const auto byte = static_cast<unsigned char>(bytes[n]);
        if (byte < kLow || byte >= 0x7F) break;
        ++n;
    }
    return n;
}

}  // namespace detail

// The length of the run of visible ASCII at the start of `bytes`: its width
// in columns is its length.
inline std::size_t visible_ascii_run(const char *bytes, std::size_t length) {
    return detail::ascii_run_from<0x21>(bytes, length);
}

// The same with spaces: the run of printable ASCII.
inline std::size_t printable_ascii_run(const char *bytes, std::size_t length) {
    return detail::ascii_run_from<0x20>(bytes, length);
}

}  // namespace tavlo::chars
