// The path of one byte of running text from the inline formatter to the word
// layer, and the small buffer helpers every construct shares.
#include <cstring>

#include "terminal/inline/inline_internal.h"
#include "terminal/line_output.h"
#include "terminal/render_state.h"
#include "terminal/word_wrap.h"

namespace tavlo::inl {

int fail_memory(RenderState &state) {
    (void)record_out_of_memory(state.emitter);
    return -1;
}

int append(RenderState &state, ByteBuffer &buffer, const void *bytes, std::size_t length) {
    if (length == 0) return 0;
    if (!buffer_append(buffer, state.emitter.pool_view, bytes, length, kInlineFirstCapacity)) {
        return fail_memory(state);
    }
    return 0;
}

int append_byte(RenderState &state, ByteBuffer &buffer, uint8_t byte) {
    return append(state, buffer, &byte, 1);
}

int content_start(const RenderState &state) {
    return prefix_column(state) + margin_written(state);
}

int gather_bytes(RenderState &state, const char *bytes, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        if (gather_byte(state, static_cast<uint8_t>(bytes[i])) != 0) return -1;
    }
    return 0;
}

int put_inline_char(RenderState &state, uint8_t c) {
    if (state.word.style != nullptr) {
        bool consumed = false;
        if (word_style_check(state, c, consumed) != 0) return -1;
        if (consumed) return 0;
    }
    if (state.span_ends_with_word && c != ' ' && c != '\n' && !is_alnum(c)) {
        if (commit_word(state, 0) != 0) return -1;
    }
    if (state.em_closed) {
        bool joined = false;
        if (offer_closed_emphasis(state, c, false, joined) != 0) return -1;
        if (joined) return gather_byte(state, c);
    }
    return tavlo::put_text_char(state, c);
}

int put_inline_bytes(RenderState &state, const char *bytes, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        if (put_inline_char(state, static_cast<uint8_t>(bytes[i])) != 0) return -1;
    }
    return 0;
}

int put_inline_text(RenderState &state, const char *text) {
    return put_inline_bytes(state, text, std::strlen(text));
}

}  // namespace tavlo::inl
