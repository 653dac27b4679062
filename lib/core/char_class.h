// Character classes of the ASCII bytes that Markdown syntax is made of. Every
// test takes the byte as unsigned char, so a byte of a UTF-8 sequence (or a
// negative char) is never mistaken for one of these.
#pragma once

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

}  // namespace tavlo::chars
