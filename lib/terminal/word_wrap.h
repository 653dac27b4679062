// Word gathering and wrapping: running text is gathered into words, and each
// word is committed to the line greedily at the available width.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/result.h"
#include "tavlo.h"

struct RenderState;

namespace tavlo {

// Each fails on a failed write or a recorded failure (out of memory).
Result gather_byte(RenderState &state, uint8_t byte);
// Gathers a run of plain word text (chars::is_word_text) as gather_byte
// would, byte by byte: one character per byte.
Result gather_word_text(RenderState &state, const char *bytes, std::size_t length);
Result put_space(RenderState &state);
// put_space `count` times.
Result put_spaces(RenderState &state, std::size_t count);
Result commit_word(RenderState &state, int reserve);
// The straight path, after put_space: words that need none of the word
// layer's decisions go to the line as one piece. Such words are printable
// ASCII, one column a byte, that plain_word_split leaves whole.
// How many columns such words and the single spaces between them may fill
// on the line now, after the space owed before them; 0 when the line's
// state asks for the word layer's decisions, SIZE_MAX without wrapping.
std::size_t straight_room(const RenderState &state);
// Writes the words of `bytes`, each followed by one space, that fit in
// straight_room, as commit_word and put_space would write them. `taken` is
// the bytes used, short of `length` only where a word does not fit in one
// write.
Result put_straight_words(RenderState &state, const char *bytes, std::size_t length, std::size_t &taken);
// Commits a word of printable ASCII other than the space (one column a
// byte) that is not gathered, exactly as commit_word would commit it once
// gathered: for the word that follows the words put_straight_words wrote
// and does not fit after them.
Result commit_unfitting_word(RenderState &state, const char *bytes, std::size_t length);
// Resolves an owed space against the next `next_columns` columns: written,
// or replaced by a line break when they would not fit.
Result resolve_owed_space(RenderState &state, int next_columns);
Result commit_and_owe_space(RenderState &state, int next_columns);
// The plain path for one byte of running text: in a code block a line feed
// breaks the line and other bytes are written at once; elsewhere a line feed
// ends the line, a space goes to put_space and any other byte (a tab
// included) is gathered. Leading blanks of an item are dropped while
// skip_item_spaces is set.
Result put_text_char(RenderState &state, uint8_t byte);

// Text written with line breaks where it passes the width (used by
// commit_word and the inline formatter).
Result write_chars(RenderState &state, const char *bytes, std::size_t length);
Result write_long_word(RenderState &state, const char *bytes, std::size_t length);
Result write_long_styled(RenderState &state, const char *style, const char *bytes,
                         std::size_t length);

// A word is URL-like when it holds "://", or both "/" and "." before its
// last byte; words of two bytes or fewer never are.
bool is_url_like(const char *bytes, std::size_t length);

}  // namespace tavlo
