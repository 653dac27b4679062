// The terminal renderer driven by tokens: what the renderer instance, the
// HTML writer and table cells call to render a document through a
// RenderState.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/emitter.h"
#include "core/result.h"
#include "tavlo.h"
#include "terminal/blocks/block_handlers.h"
#include "terminal/render_state.h"

namespace tavlo {

// Each fails on a failed write or a failure recorded in the emitter (out of
// memory, a refused token).
// (Every token comes this way: it stays in line at the callers.)
inline Result render_token(RenderState &state, const token &tok, const Sink *sink) {
    const BoundSink bound(state.emitter, sink);
    return dispatch_token(state, tok);
}
// `length` one-byte tokens of `kind` (TOKEN_TEXT or TOKEN_CODE_TEXT) at once.
Result render_byte_run(RenderState &state, int32_t kind, const char *bytes, std::size_t length,
                       const Sink *sink);
// Running text of the next token would go straight to the inline scanner
// or the code line: nothing to write or to separate before it.
bool terminal_text_direct(const RenderState &state);
// Ends the document: completes the pending line and closes open styles.
Result terminal_finish(RenderState &state, const Sink *sink);
// The line in progress has all its text: only its line end is still owed.
bool terminal_line_complete(const RenderState &state);
// Writes what the renderer holds back (a pending list marker, the word being
// gathered, styled text, a code line), leaving the line open.
Result terminal_write_held(RenderState &state, const Sink *sink);

}  // namespace tavlo
