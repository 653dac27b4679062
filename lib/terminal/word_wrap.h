// Word gathering and wrapping: running text is gathered into words, and each
// word is committed to the line greedily at the available width.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tavlo.h"

struct RenderState;

namespace tavlo {

// Each returns 0 or -1 (failed write or out of memory).
int gather_byte(RenderState &state, uint8_t byte);
int put_space(RenderState &state, const Sink *sink);
int commit_word(RenderState &state, const Sink *sink, int reserve);
int commit_and_owe_space(RenderState &state, const Sink *sink, int next_columns);
// The plain path for one byte of running text: blanks go to put_space, other
// bytes are gathered.
int put_text_char(RenderState &state, const Sink *sink, uint8_t byte);

}  // namespace tavlo
