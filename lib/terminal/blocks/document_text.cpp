// The entry of document text into the terminal renderer.
#include "terminal/blocks/document_text.h"

#include "core/line_scan.h"
#include "core/text_sanitize.h"
#include "terminal/blocks/block_handlers.h"
#include "terminal/inline/inline_formatter.h"
#include "terminal/render_state.h"

namespace tavlo {
namespace {

// Safe text to the inline formatter, or to the code block writer (gathered
// into the code line when it is wrapped, else written at once).
Result pass_on(RenderState &state, bool code, const char *bytes, std::size_t length) {
    if (!code) {
        state.code.line_end_settled = false;
        return inline_feed(state, bytes, length);
    }
    // Waits: the rest of the line decides where a code line is cut and what
    // colours its pieces have.
    if (gathers_code_lines(state)) return append_code_text(state, bytes, length);
    return write_code_text_now(state, bytes, length);
}

// pass_on as the sanitizer's output.
struct PassOn {
    RenderState &state;
    bool code;
    Result operator()(const char *safe, std::size_t size) const {
        return pass_on(state, code, safe, size);
    }
};

}  // namespace

Result feed_document_text(RenderState &state, bool code, const char *bytes, std::size_t length) {
    if (state.text_carry.length > 0 && state.text_carry_code != code) {
        TAVLO_TRY(settle_document_text(state));
    }
    state.text_carry_code = code;
    if (state.text_carry.length == 0 && length > 0) {
        // Printable ASCII, most of any text, is safe as it is: it goes on
        // without the sanitizer's judging, and the rest from its first
        // other byte (where no character is cut) is judged as usual.
        const std::size_t clean = scan::printable_prefix(bytes, length);
        if (clean > 0) TAVLO_TRY(pass_on(state, code, bytes, clean));
        if (clean == length) return Result::ok;
        bytes += clean;
        length -= clean;
    }
    return sanitize_text(state.text_carry, bytes, length, PassOn{state, code});
}

Result settle_waiting_character(RenderState &state) {
    const bool code = state.text_carry_code;
    return sanitize_finish(state.text_carry, PassOn{state, code});
}

}  // namespace tavlo
