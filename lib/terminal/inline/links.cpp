// Reading links and autolinks: the bracketed text, the destination, the
// address between "<" and ">", and the literal fallback of an unfinished one.
#include <cstring>
#include <string_view>

#include "terminal/inline/inline_internal.h"
#include "terminal/inline/link_writer.h"
#include "terminal/render_state.h"

namespace tavlo::inl {
namespace {

bool in_emphasis_link(const RenderState &state) {
    return state.scan_state >= ScanState::em_link_text;
}

void clear_link(RenderState &state) {
    state.link_label.length = 0;
    state.link_dest.length = 0;
}

// Appends a byte of link text or destination, with backslash escapes.
int append_escaped(RenderState &state, ByteBuffer &buffer, uint8_t c, bool &handled) {
    handled = true;
    if (state.escape_pending) {
        state.escape_pending = 0;
        if (is_escapable(c)) return append_byte(state, buffer, c);
        if (append_byte(state, buffer, '\\') != 0) return -1;
    }
    if (c == '\\') {
        state.escape_pending = 1;
        return 0;
    }
    handled = false;
    return 0;
}

// After the construct was written as text, the byte that ended it.
int abandon_with(RenderState &state, const Sink *sink, uint8_t c) {
    if (finish_link(state, sink) != 0) return -1;
    return put_inline_char(state, sink, c);
}

bool is_email(std::string_view a) {
    const std::size_t at = a.find('@');
    if (at == std::string_view::npos) return false;
    return a.find('.', at + 1) != std::string_view::npos;
}

}  // namespace

void start_link(RenderState &state, bool in_emphasis) {
    clear_link(state);
    state.escape_pending = 0;
    state.scan_state = in_emphasis ? ScanState::em_link_text : ScanState::link_text;
}

void start_autolink(RenderState &state, bool in_emphasis) {
    clear_link(state);
    state.scan_state = in_emphasis ? ScanState::em_autolink : ScanState::autolink;
}

int link_byte(RenderState &state, const Sink *sink, uint8_t c) {
    const bool em = in_emphasis_link(state);
    bool handled = false;
    switch (state.scan_state) {
        case ScanState::link_text:
        case ScanState::em_link_text:
            if (append_escaped(state, state.link_label, c, handled) != 0) return -1;
            if (handled) return 0;
            if (c == ']') {
                state.scan_state = em ? ScanState::em_link_closed : ScanState::link_closed;
                return 0;
            }
            if (c == '\n') return abandon_with(state, sink, c);
            return append_byte(state, state.link_label, c);
        case ScanState::link_closed:
        case ScanState::em_link_closed:
            if (c == '(') {
                state.scan_state = em ? ScanState::em_link_dest : ScanState::link_dest;
                return 0;
            }
            return abandon_with(state, sink, c);
        case ScanState::link_dest:
        case ScanState::em_link_dest: {
            if (append_escaped(state, state.link_dest, c, handled) != 0) return -1;
            if (handled) return 0;
            if (c == '\n') return abandon_with(state, sink, c);
            if (c != ')') return append_byte(state, state.link_dest, c);
            const char *surrounding = em ? current_em_style(state) : nullptr;
            if (em) {
                state.scan_state = ScanState::emphasis;
            } else {
                state.scan_state = ScanState::plain;
            }
            if (write_link(state, sink, surrounding) != 0) return -1;
            clear_link(state);
            if (em) {
                return_to_emphasis(state);
            }
            return 0;
        }
        default:
            return 0;
    }
}

int autolink_byte(RenderState &state, const Sink *sink, uint8_t c) {
    const bool em = state.scan_state == ScanState::em_autolink;
    ByteBuffer &dest = state.link_dest;
    const std::size_t limit = em ? 2048 : 256;
    if (c == ' ' || c == '\t' || c == '\n' || dest.length >= limit) {
        return abandon_with(state, sink, c);
    }
    if (c != '>') return append_byte(state, dest, c);
    const std::string_view address(dest.data == nullptr ? "" : dest.data, dest.length);
    const bool url = address.find("://") != std::string_view::npos;
    if (!url && !is_email(address)) {
        // Not an autolink: the whole thing is text.
        state.scan_state = em ? ScanState::emphasis : ScanState::plain;
        if (put_inline_char(state, sink, '<') != 0) return -1;
        if (put_inline_bytes(state, sink, dest.data, dest.length) != 0) return -1;
        clear_link(state);
        return put_inline_char(state, sink, '>');
    }
    state.scan_state = em ? ScanState::emphasis : ScanState::plain;
    if (write_autolink(state, sink, em) != 0) return -1;
    clear_link(state);
    if (em) return_to_emphasis(state);
    return 0;
}

int finish_link(RenderState &state, const Sink *sink) {
    const ScanState s = state.scan_state;
    const bool em = s >= ScanState::em_link_text;
    state.scan_state = em ? ScanState::emphasis : ScanState::plain;
    if (s == ScanState::autolink || s == ScanState::em_autolink) {
        if (put_inline_char(state, sink, '<') != 0) return -1;
        if (put_inline_bytes(state, sink, state.link_dest.data, state.link_dest.length) != 0) return -1;
        clear_link(state);
        if (em) return_to_emphasis(state);
        return 0;
    }
    if (state.escape_pending) {
        state.escape_pending = 0;
        ByteBuffer &buffer = (s == ScanState::link_dest || s == ScanState::em_link_dest)
                                 ? state.link_dest
                                 : state.link_label;
        if (append_byte(state, buffer, '\\') != 0) return -1;
    }
    if (!em && state.paren_owed) {
        state.paren_owed = 0;
        if (put_inline_char(state, sink, '(') != 0) return -1;
    }
    if (put_inline_char(state, sink, '[') != 0) return -1;
    if (put_inline_bytes(state, sink, state.link_label.data, state.link_label.length) != 0) return -1;
    if (s != ScanState::link_text && s != ScanState::em_link_text) {
        if (put_inline_char(state, sink, ']') != 0) return -1;
    }
    if (s == ScanState::link_dest || s == ScanState::em_link_dest) {
        if (put_inline_char(state, sink, '(') != 0) return -1;
        if (put_inline_bytes(state, sink, state.link_dest.data, state.link_dest.length) != 0) return -1;
    }
    clear_link(state);
    state.paren_owed = 0;
    if (em) return_to_emphasis(state);
    return 0;
}

}  // namespace tavlo::inl
