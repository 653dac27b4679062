// The styled text writer: the one place where document text becomes output
// bytes. Text reaches the scratch buffer, the sink or a held piece only
// through these functions; the callers (word wrapping, code blocks, the
// inline formatter) decide where lines break and which style applies.
// The text arrives already made safe where its token entered the renderer
// (terminal/blocks/document_text.h): layout, widths and link targets are decided on
// that safe text, so the writers copy it as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/byte_buffer.h"
#include "core/result.h"
#include "tavlo.h"

struct RenderState;

namespace tavlo {

// Each fails on a failed write or a recorded failure (out of memory).

// ---- Text into the piece being assembled or straight to the sink --------

// Appends text to the piece being assembled; when the piece would grow
// beyond what one emission may hold, the full part is written and the rest
// continues in a new piece. The bytes written are the same either way.
Result append_text_piece(RenderState &state, const char *bytes, std::size_t length);
// Appends text to a piece assembled off the scratch buffer (held output,
// a code span, a destination suffix); written later as it is.
Result append_text_to(RenderState &state, ByteBuffer &piece, const char *bytes, std::size_t length);
// The margin, then the start of an OSC 8 hyperlink to `scheme` followed by
// the target percent-encoded, as one piece unless the target is too long for
// one emission.
Result write_hyperlink_start(RenderState &state, const char *scheme, std::string_view target);
// Writes text without touching the column (in several writes when it
// exceeds what one emission may hold).
Result write_raw(RenderState &state, const char *bytes, std::size_t length);

// ---- Text with the style carry and column accounting ----------------------

// Column accounting after a run of text was written.
void advance_column(RenderState &state, const char *bytes, std::size_t length);
// advance_column, sparing the look at the bytes when they are known to be
// printable ASCII (`printable`): a column a byte.
void advance_column_known(RenderState &state, const char *bytes, std::size_t length, bool printable);
// advance_column for bytes whose display width is already known.
void advance_column_measured(RenderState &state, const char *bytes, std::size_t length, int width);
// A plain space written directly (column + 1).
Result write_plain_space(RenderState &state);
Result put_run(RenderState &state, const char *bytes, std::size_t length);
Result put_char(RenderState &state, uint8_t byte);
// put_run in two runs, split after byte offset `split` (0: one run).
// `printable`: the bytes are known to be printable ASCII, which spares
// their column count a look at them.
Result put_run_split(RenderState &state, const char *bytes, std::size_t length, std::size_t split,
                     bool printable = false);
// One plain space followed by put_run_split, in one write. For a space that
// needs no style piece of its own (no reset, restyle or pending style owed):
// the bytes equal those of the space written alone followed by the run.
Result put_run_after_space(RenderState &state, const char *bytes, std::size_t length, std::size_t split,
                           bool printable = false);
// The run in `style` (re-opened after a reset owed, or the quote_text style
// when `style` is empty).
Result put_styled_run(RenderState &state, const char *style, const char *bytes, std::size_t length);
// The first `styled_length` of `length` bytes in the style, the rest plain.
Result put_split_styled_word(RenderState &state, const char *style,
                             const char *bytes, std::size_t styled_length, std::size_t length);
// Closes what is open and writes `style`, without text.
Result switch_style(RenderState &state, const char *style);

}  // namespace tavlo
