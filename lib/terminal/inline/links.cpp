// Reading links and autolinks: the bracketed text, the destination, the
// address between "<" and ">", and the literal fallback of an unfinished one.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/char_class.h"
#include "terminal/inline/inline_internal.h"
#include "terminal/inline/link_writer.h"
#include "terminal/render_state.h"

namespace tavlo::inl {
namespace {

bool is_emphasis_link(ScanState s) {
    return s == ScanState::em_link_text || s == ScanState::em_link_closed || s == ScanState::em_link_dest ||
           s == ScanState::em_autolink;
}

bool in_emphasis_link(const RenderState &state) { return is_emphasis_link(state.scan_state); }

void clear_link(RenderState &state) {
    state.construct.link_label.length = 0;
    state.construct.link_dest.length = 0;
    state.construct.link_is_image = false;
    state.construct.link_is_comment = false;
    state.construct.label_brackets = 0;
}

// An image is shown as its alt text behind this mark, linked to its source.
constexpr std::string_view kImageMark = "\u25A3 ";  // ▣

// Rewrites, in place, each "![alt](src)" inside link text (a badge: an
// image that is itself a link) to the mark and the alt text; the outer
// link's destination stays the target. The result is never longer.
void show_images_in_label(ByteBuffer &label) {
    if (label.length == 0) return;
    const std::string_view text(label.data, label.length);
    std::size_t out = 0;
    std::size_t in = 0;
    while (in < text.size()) {
        const std::size_t open = text.find("![", in);
        const std::size_t close = open == std::string_view::npos ? open : text.find("](", open + 2);
        const std::size_t end = close == std::string_view::npos ? close : text.find(')', close + 2);
        if (end == std::string_view::npos) break;
        std::memmove(label.data + out, text.data() + in, open - in);
        out += open - in;
        // The alt text moves first: the mark is longer than the "![" it
        // replaces, and the alt text ends before the "](src)" it drops.
        std::memmove(label.data + out + kImageMark.size(), text.data() + open + 2, close - open - 2);
        std::memcpy(label.data + out, kImageMark.data(), kImageMark.size());
        out += kImageMark.size() + (close - open - 2);
        in = end + 1;
    }
    std::memmove(label.data + out, text.data() + in, text.size() - in);
    out += text.size() - in;
    label.length = out;
    label.data[out] = '\0';
}

// Puts the image mark in front of an image's alt text.
Result mark_image(RenderState &state) {
    ByteBuffer &label = state.construct.link_label;
    const std::size_t alt = label.length;
    // Without alt text, the mark alone.
    const std::string_view mark = alt == 0 ? kImageMark.substr(0, kImageMark.size() - 1) : kImageMark;
    for (const char c : mark) {
        TAVLO_TRY(append_byte(state, label, static_cast<uint8_t>(c)));
    }
    std::rotate(label.data, label.data + alt, label.data + label.length);
    return Result::ok;
}

// Appends a byte of link text or destination, with backslash escapes.
Result append_escaped(RenderState &state, ByteBuffer &buffer, uint8_t c, bool &handled) {
    handled = true;
    if (state.lookahead.escape_pending) {
        state.lookahead.escape_pending = false;
        if (is_escapable(c)) return append_byte(state, buffer, c);
        TAVLO_TRY(append_byte(state, buffer, '\\'));
    }
    if (c == '\\') {
        state.lookahead.escape_pending = true;
        return Result::ok;
    }
    handled = false;
    return Result::ok;
}

// After the construct was written as text, the byte that ended it.
Result abandon_with(RenderState &state, uint8_t c) {
    TAVLO_TRY(finish_link(state));
    return put_inline_char(state, c);
}

bool is_email(std::string_view a) {
    const std::size_t at = a.find('@');
    if (at == std::string_view::npos) return false;
    return a.find('.', at + 1) != std::string_view::npos;
}

}  // namespace

void start_link(RenderState &state, bool in_emphasis) {
    clear_link(state);
    state.lookahead.escape_pending = false;
    state.scan_state = in_emphasis ? ScanState::em_link_text : ScanState::link_text;
}

void start_autolink(RenderState &state, bool in_emphasis) {
    clear_link(state);
    state.scan_state = in_emphasis ? ScanState::em_autolink : ScanState::autolink;
}

namespace {

// Writes the link read so far (its destination in link_dest when
// `has_destination`) and leaves the construct.
constexpr std::size_t kCommentLimit = 64 * 1024;

// A title after the destination ("url \"Title\"" or "url 'Title'") is not
// part of the address: it is dropped.
void drop_link_title(ByteBuffer &destination) {
    std::string_view text(destination.data == nullptr ? "" : destination.data, destination.length);
    while (!text.empty() && chars::is_white(text.back())) text.remove_suffix(1);
    if (text.size() < 2 || (text.back() != '"' && text.back() != '\'')) return;
    const std::size_t open = text.find_last_of(text.back(), text.size() - 2);
    if (open == std::string_view::npos || open == 0 || !chars::is_white(text[open - 1])) return;
    std::size_t end = open;
    while (end > 0 && chars::is_white(text[end - 1])) --end;
    if (end == 0) return;
    destination.length = end;
    destination.data[end] = '\0';
}

Result complete_link(RenderState &state, bool has_destination) {
    const bool em = in_emphasis_link(state);
    if (state.settings.extended) {
        if (has_destination) drop_link_title(state.construct.link_dest);
        show_images_in_label(state.construct.link_label);
        if (state.construct.link_is_image && failed(mark_image(state))) return Result::failed;
    }
    const char *surrounding = em ? current_em_style(state) : nullptr;
    state.scan_state = em ? ScanState::emphasis : ScanState::plain;
    TAVLO_TRY(write_link(state, surrounding, has_destination));
    clear_link(state);
    if (em) return_to_emphasis(state);
    return Result::ok;
}

// With the extensions: the destination defined for `label`, copied into
// link_dest. False when there is none.
bool take_definition(RenderState &state, std::string_view label, Result &status) {
    status = Result::ok;
    const auto destination = state.definitions.find(label);
    if (!destination) return false;
    state.construct.link_dest.length = 0;
    status = append(state, state.construct.link_dest, destination->data(), destination->size());
    return true;
}

std::string_view view_of(const ByteBuffer &buffer) {
    return {buffer.data == nullptr ? "" : buffer.data, buffer.length};
}

// "[text]" not followed by "(" or "[": a link when the text is a defined
// label, a footnote mark for "[^note]". `written` tells whether it was one.
Result write_shortcut_link(RenderState &state, bool &written) {
    written = false;
    if (!state.settings.extended || state.scan_state != ScanState::link_closed) return Result::ok;
    ByteBuffer &label = state.construct.link_label;
    if (label.length > 1 && label.data[0] == '^' && !state.construct.link_is_image) {
        // Shown as "[note]" in the link style.
        written = true;
        label.data[0] = '[';
        TAVLO_TRY(append_byte(state, label, ']'));
        state.construct.link_dest.length = 0;
        return complete_link(state, false);
    }
    Result status = Result::ok;
    if (!take_definition(state, view_of(state.construct.link_label), status)) return Result::ok;
    written = true;
    TAVLO_TRY(status);
    return complete_link(state, true);
}

// The "]" that ends the label of "[text][label]" ("[text][]": the text is
// the label). Without a definition yet, the text alone in the link style.
Result write_reference_link(RenderState &state) {
    const std::string_view label = state.construct.link_dest.length > 0 ? view_of(state.construct.link_dest) : view_of(state.construct.link_label);
    Result status = Result::ok;
    const bool defined = take_definition(state, label, status);
    TAVLO_TRY(status);
    if (!defined) state.construct.link_dest.length = 0;
    return complete_link(state, defined);
}

}  // namespace

Result link_byte(RenderState &state, uint8_t c) {
    const bool em = in_emphasis_link(state);
    bool handled = false;
    switch (state.scan_state) {
        case ScanState::link_text:
        case ScanState::em_link_text:
            TAVLO_TRY(append_escaped(state, state.construct.link_label, c, handled));
            if (handled) return Result::ok;
            if (c == ']' && state.construct.label_brackets > 0) {
                --state.construct.label_brackets;
                return append_byte(state, state.construct.link_label, c);
            }
            if (c == ']') {
                state.scan_state = em ? ScanState::em_link_closed : ScanState::link_closed;
                return Result::ok;
            }
            if (c == '[' && state.settings.extended) ++state.construct.label_brackets;
            if (c == '\n') return abandon_with(state, c);
            return append_byte(state, state.construct.link_label, c);
        case ScanState::link_closed:
        case ScanState::em_link_closed:
            if (c == '(') {
                state.scan_state = em ? ScanState::em_link_dest : ScanState::link_dest;
                return Result::ok;
            }
            if (c == '[' && state.settings.extended && !em) {
                state.scan_state = ScanState::link_ref;
                return Result::ok;
            }
            {
                bool written = false;
                TAVLO_TRY(write_shortcut_link(state, written));
                if (written) return plain_byte(state, c);
            }
            return abandon_with(state, c);
        case ScanState::link_ref:
            TAVLO_TRY(append_escaped(state, state.construct.link_dest, c, handled));
            if (handled) return Result::ok;
            if (c == ']') return write_reference_link(state);
            if (c == '\n' || c == '[') return abandon_with(state, c);
            return append_byte(state, state.construct.link_dest, c);
        case ScanState::link_dest:
        case ScanState::em_link_dest: {
            TAVLO_TRY(append_escaped(state, state.construct.link_dest, c, handled));
            if (handled) return Result::ok;
            if (c == '\n') return abandon_with(state, c);
            if (c != ')') return append_byte(state, state.construct.link_dest, c);
            return complete_link(state, true);
        }
        default:
            return Result::ok;
    }
}

namespace {

// A comment inside a line (extended dialect) is read up to its "-->" and
// shown as nothing. Unclosed when its paragraph ends, it is text.
Result comment_byte(RenderState &state, uint8_t c) {
    ByteBuffer &held = state.construct.link_dest;
    if (held.length >= kCommentLimit) return abandon_with(state, c);
    TAVLO_TRY(append_byte(state, held, c));
    const std::string_view text(held.data, held.length);
    if (text.size() < 6 || !text.ends_with("-->")) return Result::ok;
    const bool em = state.scan_state == ScanState::em_autolink;
    state.scan_state = em ? ScanState::emphasis : ScanState::plain;
    clear_link(state);
    if (em) return_to_emphasis(state);
    return Result::ok;
}

}  // namespace

Result autolink_byte(RenderState &state, uint8_t c) {
    if (state.construct.link_is_comment) return comment_byte(state, c);
    const bool em = state.scan_state == ScanState::em_autolink;
    ByteBuffer &dest = state.construct.link_dest;
    const std::size_t limit = em ? 2048 : 256;
    if (c == ' ' || c == '\t' || c == '\n' || dest.length >= limit) {
        return abandon_with(state, c);
    }
    if (c != '>') {
        TAVLO_TRY(append_byte(state, dest, c));
        state.construct.link_is_comment = state.settings.extended && std::string_view(dest.data, dest.length) == "!--";
        return Result::ok;
    }
    const std::string_view address(dest.data == nullptr ? "" : dest.data, dest.length);
    const bool url = address.find("://") != std::string_view::npos;
    if (!url && !is_email(address)) {
        // Not an autolink: the whole thing is text.
        state.scan_state = em ? ScanState::emphasis : ScanState::plain;
        TAVLO_TRY(put_inline_char(state, '<'));
        TAVLO_TRY(put_inline_bytes(state, dest.data, dest.length));
        clear_link(state);
        return put_inline_char(state, '>');
    }
    state.scan_state = em ? ScanState::emphasis : ScanState::plain;
    TAVLO_TRY(write_autolink(state, em));
    clear_link(state);
    if (em) return_to_emphasis(state);
    return Result::ok;
}

Result finish_link(RenderState &state) {
    const ScanState s = state.scan_state;
    const bool em = is_emphasis_link(s);
    state.scan_state = em ? ScanState::emphasis : ScanState::plain;
    if (s == ScanState::autolink || s == ScanState::em_autolink) {
        TAVLO_TRY(put_inline_char(state, '<'));
        TAVLO_TRY(put_inline_bytes(state, state.construct.link_dest.data, state.construct.link_dest.length));
        clear_link(state);
        if (em) return_to_emphasis(state);
        return Result::ok;
    }
    if (state.lookahead.escape_pending) {
        state.lookahead.escape_pending = false;
        ByteBuffer &buffer = (s == ScanState::link_dest || s == ScanState::em_link_dest || s == ScanState::link_ref)
                                 ? state.construct.link_dest
                                 : state.construct.link_label;
        TAVLO_TRY(append_byte(state, buffer, '\\'));
    }
    if (s == ScanState::link_closed) {
        state.scan_state = s;
        bool written = false;
        TAVLO_TRY(write_shortcut_link(state, written));
        if (written) return Result::ok;
        state.scan_state = ScanState::plain;
    }
    if (!em && state.construct.paren_owed) {
        state.construct.paren_owed = false;
        TAVLO_TRY(put_inline_char(state, '('));
    }
    if (state.construct.link_is_image && failed(put_inline_char(state, '!'))) return Result::failed;
    TAVLO_TRY(put_inline_char(state, '['));
    TAVLO_TRY(put_inline_bytes(state, state.construct.link_label.data, state.construct.link_label.length));
    if (s != ScanState::link_text && s != ScanState::em_link_text) {
        TAVLO_TRY(put_inline_char(state, ']'));
    }
    if (s == ScanState::link_ref) {
        TAVLO_TRY(put_inline_char(state, '['));
        TAVLO_TRY(put_inline_bytes(state, state.construct.link_dest.data, state.construct.link_dest.length));
    }
    if (s == ScanState::link_dest || s == ScanState::em_link_dest) {
        TAVLO_TRY(put_inline_char(state, '('));
        TAVLO_TRY(put_inline_bytes(state, state.construct.link_dest.data, state.construct.link_dest.length));
    }
    clear_link(state);
    state.construct.paren_owed = false;
    if (em) return_to_emphasis(state);
    return Result::ok;
}

}  // namespace tavlo::inl
