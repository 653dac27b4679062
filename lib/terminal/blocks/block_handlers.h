// Block handlers of the terminal renderer outside the dispatcher: block
// separation, list items and task boxes, code blocks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/result.h"
#include "tavlo.h"
#include "terminal/render_state.h"

namespace tavlo {

// Each fails on a failed write or a failure recorded in the emitter. They
// write to the sink bound to the emitter by the entry point of the call
// (terminal_renderer.h, the table drawing).

// render_token and terminal_write_held within a call.
Result dispatch_token(RenderState &state, const token &tok);
Result write_held(RenderState &state);

// Writes the line ends owed before a new block's first output, with the
// bookkeeping of quoted paragraphs inside list items.
Result separate_block(RenderState &state);
// Ends a paragraph whose last line is still open, as a blank line would:
// used when a block starts right after paragraph text. Inside a quote the
// quoted line is ended and an empty quoted line written; with
// `restart_quote_line` a new quote line is started for the block.
Result end_open_paragraph(RenderState &state, bool restart_quote_line);

// Lists and task items.
Result list_item(RenderState &state, const token &tok);
// The marker of an item whose text starts, written before it once.
// (Nearly every token asks; the test stays in line at the callers.)
Result write_waiting_marker(RenderState &state);
inline Result write_pending_marker(RenderState &state) {
    return state.item.marker_pending ? write_waiting_marker(state) : Result::ok;
}
Result task_box(RenderState &state, const token &tok);
Result item_end(RenderState &state);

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
// Writes a gathered code line (see gathers_code_lines), when one waits.
Result write_gathered_code_line(RenderState &state);
inline Result flush_code_line(RenderState &state) {
    if (!state.block.in_code_block() || state.code.line.length == 0) return Result::ok;
    return write_gathered_code_line(state);
}
// A code line end that needs none of the general steps: nothing else to
// settle (CodeLine::line_end_settled), no colours, no style carried or
// open, and a line that fits without a marker written apart.
bool is_quiet_code_line_end(const RenderState &state);
// Writes such a line and its end, in one piece when it fits one.
Result write_quiet_code_line(RenderState &state);
// Writes code text at once (no wrapping, or outside a code block).
Result write_code_text_now(RenderState &state, const char *bytes, std::size_t length);

// Charts: TOKEN_CHART's body drawn in the block context. One line end is
// owed afterwards, also after a failure.
Result chart_block(RenderState &state, const token &tok);

}  // namespace tavlo
