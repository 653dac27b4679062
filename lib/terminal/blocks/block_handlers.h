// Block handlers of the terminal renderer outside the dispatcher: block
// separation, list items and task boxes, code blocks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/result.h"
#include "tavlo.h"

struct RenderState;

namespace tavlo {

// Each fails on a failed write or a failure recorded in the emitter.

// Writes the line ends owed before a new block's first output, with the
// bookkeeping of quoted paragraphs inside list items.
Result separate_block(RenderState &state, const Sink *sink);
// Ends a paragraph whose last line is still open, as a blank line would:
// used when a block starts right after paragraph text. Inside a quote the
// quoted line is ended and an empty quoted line written; with
// `restart_quote_line` a new quote line is started for the block.
Result end_open_paragraph(RenderState &state, const Sink *sink, bool restart_quote_line);

// Lists and task items.
Result list_item(RenderState &state, const token &tok, const Sink *sink);
Result write_pending_marker(RenderState &state, const Sink *sink);
Result task_box(RenderState &state, const token &tok, const Sink *sink);
Result item_end(RenderState &state, const Sink *sink);

// Code blocks.
// A code block's colouring, from the info string its start carries (when
// the renderer colours code and knows the language), to its end.
void start_code_colouring(RenderState &state, const token &tok);
void end_code_colouring(RenderState &state);
// An empty line of a coloured block: the colouring state moves past it.
void note_blank_code_line(RenderState &state);
// Code text waits for its line end: to be cut at the width, or coloured.
bool gathers_code_lines(const RenderState &state);
Result append_code_text(RenderState &state, const char *bytes, std::size_t length);
Result flush_code_line(RenderState &state, const Sink *sink);
void reset_code_lead(RenderState &state);
// Writes code text at once (no wrapping, or outside a code block).
Result write_code_text_now(RenderState &state, const Sink *sink, const char *bytes,
                           std::size_t length);

// Charts: TOKEN_CHART's body drawn in the block context. One line end is
// owed afterwards, also after a failure.
Result chart_block(RenderState &state, const token &tok, const Sink *sink);

}  // namespace tavlo
