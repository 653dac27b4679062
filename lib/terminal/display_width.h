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

int text_width(const char *bytes, std::size_t length);
// text_width(bytes, length) <= budget, measuring no further than needed.
bool fits_width(const char *bytes, std::size_t length, int budget);
// Columns before the first space, tab, line feed or carriage return.
int leading_word_width(const char *bytes, std::size_t length);
// Bytes that fit in `budget` columns, keeping quotes with their words.
std::size_t fit_prefix(const char *bytes, std::size_t length, int budget);
// Bytes to keep on the line when a URL-like word is cut.
std::size_t fit_prefix_url(const char *bytes, std::size_t length, int budget);

inline bool is_continuation_byte(uint8_t byte) { return (byte & 0xC0) == 0x80; }

}  // namespace tavlo
