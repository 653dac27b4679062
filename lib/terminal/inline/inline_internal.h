// Shared pieces of the inline formatter: character classes, buffer helpers,
// the text path to the word layer and the handlers of each scanner state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/byte_buffer.h"
#include "core/char_class.h"
#include "core/result.h"
#include "terminal/inline/inline_formatter.h"
#include "tavlo.h"

struct RenderState;

namespace tavlo {

namespace inl {

// ---- Character classes ----------------------------------------------------

using chars::is_alnum;
using chars::is_digit;
using chars::is_white;
constexpr bool is_trailing_punct(uint8_t c) {
    return c == '!' || c == ',' || c == '.' || c == ':' || c == ';' || c == '?';
}
constexpr bool is_clinging_punct(uint8_t c) {
    return c == '!' || c == ')' || c == ',' || c == '.' || c == ':' || c == ';' || c == '?' ||
           c == ']' || c == '}';
}
constexpr bool is_straight_quote(uint8_t c) { return c == '"' || c == '\''; }
constexpr bool is_empty_style(const char *s) { return s == nullptr || s[0] == '\0'; }

// ---- Buffers ----------------------------------------------------------------

// Appends to one of the formatter's buffers; records "out of memory" and
// fails when the allocator does.
Result append(RenderState &state, ByteBuffer &buffer, const void *bytes, std::size_t length);
Result append_byte(RenderState &state, ByteBuffer &buffer, uint8_t byte);

// ---- Text path ----------------------------------------------------------------

// One byte of running text: the word-style check, the tail of a span, a
// waiting emphasis span, then the word layer's put_text_char (code blocks,
// line feeds, spaces, gathering). Every visible byte leaving the scanner
// goes through it.
Result put_inline_char(RenderState &state, uint8_t c);
Result put_inline_bytes(RenderState &state, const char *bytes, std::size_t length);
Result put_inline_text(RenderState &state, const char *text);
// Gathers bytes into the word buffer directly.
Result gather_bytes(RenderState &state, const char *bytes, std::size_t length);
// The column where text starts on the current line: the continuation
// prefix, plus the left margin once it has been written.
int content_start(const RenderState &state);

// ---- Styled writers -------------------------------------------------------------

struct Piece {
    const char *text;
    std::size_t length;
    const char *style;
    int kind;  // 1 main text, 2 punctuation around it
};

Result word_style_check(RenderState &state, uint8_t c, bool &consumed);
Result write_styled_phrase(RenderState &state, const char *style,
                           const char *text, std::size_t length);
Result write_segments(RenderState &state, const Piece *pieces, int count);
Result write_link_body(RenderState &state, const char *style, const char *text, std::size_t length);
// Writes the word a closed span and the bytes after it formed, when it is
// still gathered: placed by its display width, the span's text styled.
Result write_joined_word(RenderState &state);

// ---- Plain text -------------------------------------------------------------------

// The plain-text handling of one byte (state 0).
Result plain_byte(RenderState &state, uint8_t c);
// Writes the source of an unfinished construct literally and returns to
// plain text (or to the emphasis span around a link).
Result abandon_construct(RenderState &state);

// ---- Character references -------------------------------------------------------

Result char_ref_byte(RenderState &state, uint8_t c);
Result finish_char_ref(RenderState &state);
Result resolve_nbsp(RenderState &state, int next);  // next < 0: none

// ---- Emphasis ------------------------------------------------------------------------

void open_emphasis(RenderState &state, uint8_t delimiter);
Result emphasis_byte(RenderState &state, uint8_t c);
Result finish_emphasis(RenderState &state);
// A closed span waits for the next byte; `from_plain` is the plain-text
// offer (which also writes it before "*", "_", "`" and "["). `joined` is
// set when the held word became the styled head of the current word, so
// that the byte is gathered right after it.
Result offer_closed_emphasis(RenderState &state, uint8_t c, bool from_plain, bool &joined);
Result write_closed_emphasis(RenderState &state);
const char *current_em_style(RenderState &state);
// Leaves a link inside emphasis: back to the span, streaming.
void return_to_emphasis(RenderState &state);

// ---- Code spans ----------------------------------------------------------------------

Result code_span_byte(RenderState &state, uint8_t c);
Result finish_code_span(RenderState &state);

// ---- Links and autolinks ---------------------------------------------------------------

void start_link(RenderState &state, bool in_emphasis);
void start_autolink(RenderState &state, bool in_emphasis);
Result link_byte(RenderState &state, uint8_t c);
Result autolink_byte(RenderState &state, uint8_t c);
Result finish_link(RenderState &state);
// Held output and the deferred destination suffix, offered the next byte in
// plain text. `consumed` is set when the byte was taken.
Result glue_held_output(RenderState &state, uint8_t c, bool &consumed);
Result offer_url_suffix(RenderState &state, uint8_t c, bool &consumed);
Result resolve_url_suffix(RenderState &state, int next);  // next < 0: none
Result release_held_output(RenderState &state);
// Puts already formatted bytes into held output (writing what was held first).
Result hold_output(RenderState &state, const char *bytes, std::size_t length);

}  // namespace inl
}  // namespace tavlo
