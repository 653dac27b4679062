// Document text enters the terminal renderer here: text, space and code
// text tokens are made safe (controls and malformed UTF-8 become visible
// characters, core/text_sanitize.h) before the inline formatter or the code
// block writer sees a byte of them, so every later step (layout, widths,
// links, held output) works on safe text only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/result.h"
#include "tavlo.h"
#include "terminal/render_state.h"

namespace tavlo {

// Each fails on a failed write or a failure recorded in the emitter.
// The bytes of a text or space token (`code` false) or a code text token
// (`code` true), in order. A character cut at the end waits for the next
// token of the same kind.
Result feed_document_text(RenderState &state, bool code, const char *bytes, std::size_t length);
// settle_document_text when a character waits.
Result settle_waiting_character(RenderState &state);
// Passes on a character still waiting: before any token that does not
// continue the same text, and at the end of the document. (Both tests run
// for every token: they stay in line at their callers.)
inline Result settle_document_text(RenderState &state) {
    if (state.text_carry.length == 0) return Result::ok;
    return settle_waiting_character(state);
}
// Whether a token of this kind continues the text whose character waits.
inline bool continues_document_text(const RenderState &state, int32_t kind) {
    if (kind == TOKEN_CODE_TEXT) return state.text_carry_code;
    return (kind == TOKEN_TEXT || kind == TOKEN_SPACE) && !state.text_carry_code;
}

}  // namespace tavlo
