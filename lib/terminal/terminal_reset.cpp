// Per-document reset and release of the terminal renderer's state.
#include "core/render_state.h"
#include "terminal/inline/inline_formatter.h"
#include "terminal/terminal_buffer.h"

namespace tavlo {

void terminal_reset_document(RenderState &state) {
    // The whole field block is reset by assigning a fresh value. The buffer pointers and
    // capacities are saved first, so the allocations survive the reset.
    TerminalFields &fields = state;
    char *word = fields.word_bytes;
    const uint64_t word_capacity = fields.word_capacity;
    char *code = fields.code_line;
    const uint64_t code_capacity = fields.code_line_capacity;
    ByteBuffer held = fields.held_output.bytes;

    fields = TerminalFields{};

    fields.word_bytes = word;
    fields.word_capacity = word_capacity;
    // A first byte of '\0' marks a kept buffer as empty without freeing it.
    if (word != nullptr) word[0] = '\0';
    fields.code_line = code;
    fields.code_line_capacity = code_capacity;
    if (code != nullptr) code[0] = '\0';
    fields.held_output.bytes = held;
    fields.held_output.bytes.length = 0;
    if (held.data != nullptr) held.data[0] = '\0';

    fields.margin_left = state.options.margin_left;
    fields.margin_right = state.options.margin_right;
    // HTML output overrides the wrap, style and hyperlink options, because the HTML writer
    // translates the captured terminal bytes.
    if (state.format == FORMAT_HTML) {
        // HTML captures the terminal output unwrapped, styled and with
        // hyperlinks, and translates it.
        fields.wrap_limit = 0;
        fields.boring = 0;
        fields.osc8 = 1;
    } else {
        fields.wrap_limit = state.working_width;
        fields.boring = state.options.boring ? 1 : 0;
        fields.osc8 = state.options.osc8 ? 1 : 0;
    }
    fields.margin_pending = 1;
    // Inline state is reset after the fields, because it lives in the same renderer state.
    inline_reset_document(state);
}

// Inline state is released first, then each buffer. The lengths are zeroed to match the buffers'
// zero capacities.
void terminal_release(RenderState &state) {
    inline_release(state);
    release_terminal_buffer(state, state.word_bytes, state.word_capacity);
    release_terminal_buffer(state, state.code_line, state.code_line_capacity);
    buffer_release(state.held_output.bytes, state.pool_view);
    state.word_length = 0;
    state.code_line_length = 0;
}

}  // namespace tavlo
