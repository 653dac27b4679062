// Display width of UTF-8 text in terminal columns. Malformed input is never
// rejected: every byte of a broken sequence is measured on its own.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavlo {

struct Decoded {
    std::size_t length;  // 1..4; 0 only when nothing was available
    uint32_t codepoint;
};

// The sequences of two to four bytes (and malformed bytes) of decode_utf8.
Decoded decode_utf8_sequence(const char *bytes, std::size_t available);
bool is_zero_width_mark(uint32_t codepoint);
int is_wide(uint32_t codepoint);  // 2 or 1
int wide_codepoint_width(uint32_t codepoint);  // codepoint_width from U+0300 up

// ASCII, the common case, is decided here without a call.
inline Decoded decode_utf8(const char *bytes, std::size_t available) {
    if (available > 0 && static_cast<uint8_t>(bytes[0]) < 0x80) {
        return {1, static_cast<uint8_t>(bytes[0])};
    }
    return decode_utf8_sequence(bytes, available);
}

// 0, 1 or 2.
inline int codepoint_width(uint32_t codepoint) {
    if (codepoint < 0x20 || (codepoint >= 0x7F && codepoint <= 0x9F)) return 0;
    if (codepoint < 0x300) return 1;  // nothing below U+0300 is a mark or wide
    return wide_codepoint_width(codepoint);
}

// One character, or a whole emoji cluster: a pictograph with a variation
// selector (VS16), a skin tone, marks, and further pictographs joined to it
// by ZWJ (U+200D). Terminals draw such a cluster as one glyph of two
// columns. Length 0 only when nothing was available.
struct Cluster {
    std::size_t length;
    int width;
    uint32_t codepoint;  // the first code point
};
Cluster next_cluster(const char *bytes, std::size_t available);
bool is_extended_pictographic(uint32_t codepoint);

// The offset of the first line break opportunity inside the text after
// byte `from`, or `length` when there is none. Only text without spaces is
// asked: a break falls next to an ideograph, kana or emoji, never before
// closing punctuation, small kana or a joining character, never after
// opening punctuation (the ID, CL, NS and OP classes of the Unicode line
// breaking algorithm), and never inside an emoji cluster.
std::size_t next_break(const char *bytes, std::size_t length, std::size_t from);

int text_width(const char *bytes, std::size_t length);
// text_width(bytes, length) <= budget, measuring no further than needed.
bool fits_width(const char *bytes, std::size_t length, int budget);
// Columns before the first space, tab, line feed or carriage return.
int leading_word_width(const char *bytes, std::size_t length);
// Bytes that fit in `budget` columns, keeping quotes with their words.
std::size_t fit_prefix(const char *bytes, std::size_t length, int budget);
// Bytes to keep on the line when a URL-like word is cut.
std::size_t fit_prefix_url(const char *bytes, std::size_t length, int budget);

// Tabs in code and table cells are written as spaces up to the next tab
// stop, as a terminal shows them: every 8 columns, counted from the left edge
// of the code block or cell.
inline constexpr int kTabStop = 8;
inline constexpr int spaces_to_tab_stop(int column) { return kTabStop - column % kTabStop; }

inline bool is_continuation_byte(uint8_t byte) { return (byte & 0xC0) == 0x80; }

}  // namespace tavlo
