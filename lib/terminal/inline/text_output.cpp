// The path of one byte of running text from the inline formatter to the word
// layer, and the small buffer helpers every construct shares.
#include <cstring>

#include "terminal/inline/inline_internal.h"
#include "terminal/line_output.h"
#include "terminal/render_state.h"
#include "terminal/word_wrap.h"

namespace tavlo::inl {

// An empty append succeeds without touching the buffer. Otherwise buffer_append grows the buffer
// from the emitter's pool, starting at kInlineFirstCapacity, and a failed growth is recorded on
// the emitter as out of memory and returned.
Result append(RenderState &state, ByteBuffer &buffer, const void *bytes, std::size_t length) {
    if (length == 0) return Result::ok;
    if (!buffer_append(buffer, state.emitter.pool_view, bytes, length, kInlineFirstCapacity)) {
        return record_out_of_memory(state.emitter);
    }
    return Result::ok;
}

Result append_byte(RenderState &state, ByteBuffer &buffer, uint8_t byte) {
    return append(state, buffer, &byte, 1);
}

// Column where content begins on the current line. margin_written counts the margin only once it
// has been written, so a line still owing its margin gives just the prefix column.
int content_start(const RenderState &state) {
    return prefix_column(state) + margin_written(state);
}

Result gather_bytes(RenderState &state, const char *bytes, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        TAVLO_TRY(gather_byte(state, static_cast<uint8_t>(bytes[i])));
    }
    return Result::ok;
}

// The order matters. The word style check may consume the byte. A span that ended on a word is
// committed when punctuation follows. A closed emphasis span may then take the byte into its held
// word, which is why a joined byte goes to gather_byte rather than the text writer.
Result put_inline_char(RenderState &state, uint8_t c) {
    if (state.word.style != nullptr) {
        bool consumed = false;
        TAVLO_TRY(word_style_check(state, c, consumed));
        if (consumed) return Result::ok;
    }
    if (state.carry.span_ends_with_word && c != ' ' && c != '\n' && !is_alnum(c)) {
        TAVLO_TRY(commit_word(state, 0));
    }
    if (state.em.closed) {
        bool joined = false;
        TAVLO_TRY(offer_closed_emphasis(state, c, false, joined));
        if (joined) return gather_byte(state, c);
    }
    return tavlo::put_text_char(state, c);
}

// Stops at the first failing byte; bytes before it have already been written.
Result put_inline_bytes(RenderState &state, const char *bytes, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        TAVLO_TRY(put_inline_char(state, static_cast<uint8_t>(bytes[i])));
    }
    return Result::ok;
}

Result put_inline_text(RenderState &state, const char *text) {
    return put_inline_bytes(state, text, std::strlen(text));
}

}  // namespace tavlo::inl
