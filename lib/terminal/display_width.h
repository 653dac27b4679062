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

Decoded decode_utf8(const char *bytes, std::size_t available);
bool is_zero_width_mark(uint32_t codepoint);
int is_wide(uint32_t codepoint);  // 2 or 1
int codepoint_width(uint32_t codepoint);  // 0, 1 or 2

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
