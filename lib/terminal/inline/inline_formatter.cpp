// The inline scanner: one byte at a time through the states of the machine,
// plain-text dispatch, escapes, the break opportunities after punctuation,
// and the literal fallback of every unfinished construct.
#include "terminal/inline/inline_formatter.h"

#include <utility>

#include "core/char_class.h"
#include "core/text_sanitize.h"
#include "terminal/inline/inline_internal.h"
#include "terminal/render_state.h"
#include "terminal/word_wrap.h"

namespace tavlo {
namespace inl {
namespace {

bool is_curly_quote_tail(uint8_t c) { return c == 0x98 || c == 0x99 || c == 0x9C || c == 0x9D; }

// Ordinary characters of plain text, after the break decision of the byte
// before them.
int ordinary(RenderState &state, uint8_t c) {
    if ((c == ']' || c == '}' || c == ')') && state.word.bytes.length > 0) {
        const char last = state.word.bytes.data[state.word.bytes.length - 1];
        if (last == '?' || last == '!') {
            if (commit_word(state, 0) != 0) return -1;
        }
    }
    if (put_inline_char(state, c) != 0) return -1;
    if (c == '!' || c == '?' || c == ',' || c == ':' || c == ';' || c == '.') {
        // Waits: the next byte decides whether a line may break here.
        state.break_punct = c;
        state.break_held_length = 0;
    }
    return 0;
}

// The break opportunity after punctuation, decided by the byte that follows
// it, whatever token that byte comes in. `next` < 0: the run ended.
// `consumed` is set when the byte was kept back (a possible curly quote).
int resolve_break(RenderState &state, int next, bool &consumed) {
    consumed = false;
    const uint8_t p = state.break_punct;
    bool take = false;
    if (p == '!' || p == '?') {
        const int held = state.break_held_length;
        if (next >= 0 && held == 0 && next == 0xE2) {
            state.break_held[0] = 0xE2;
            state.break_held_length = 1;
            consumed = true;
            return 0;
        }
        if (next >= 0 && held == 1 && next == 0x80) {
            state.break_held[1] = 0x80;
            state.break_held_length = 2;
            consumed = true;
            return 0;
        }
        if (next < 0) {
            take = true;
        } else if (held == 0) {
            take = !is_straight_quote(static_cast<uint8_t>(next));
        } else if (held == 2) {
            take = !is_curly_quote_tail(static_cast<uint8_t>(next));
        } else {
            take = true;
        }
    } else if (p == ',' || p == ':' || p == ';') {
        take = next < 0 || !is_straight_quote(static_cast<uint8_t>(next));
    } else if (p == '.') {
        take = next >= 'A' && next <= 'Z';
    }
    state.break_punct = 0;
    const int held = state.break_held_length;
    state.break_held_length = 0;
    if (take && commit_word(state, 0) != 0) return -1;
    for (int i = 0; i < held; ++i) {
        if (ordinary(state, state.break_held[i]) != 0) return -1;
    }
    return 0;
}

int dispatch_plain(RenderState &state, uint8_t c) {
    switch (c) {
        case '\\':
            state.escape_pending = true;
            return 0;
        case '(':
            // Waits: a link or code span starting next takes the parenthesis.
            state.paren_deferred = true;
            return 0;
        case '[':
            state.paren_owed = false;
            start_link(state, false);
            return 0;
        case '`':
            state.code_text.length = 0;
            state.code_open_run = 1;
            state.code_close_run = 0;
            state.scan_state = ScanState::code_open;
            return 0;
        case '&':
            state.entity_name.length = 0;
            state.scan_state = ScanState::char_ref;
            return 0;
        case '<':
            start_autolink(state, false);
            return 0;
        case '!':
            if (!state.extended) return ordinary(state, c);
            // Waits: "![" starts an image.
            state.bang_held = true;
            return 0;
        case '~':
            // Struck-out text; boring output keeps the tildes, which say it.
            if (!state.extended || state.boring) return ordinary(state, c);
            open_emphasis(state, c);
            return 0;
        case '_':
            if ((!state.pending_space || state.word.bytes.length > 0) &&
                is_alnum(state.last_byte)) {
                return ordinary(state, c);
            }
            [[fallthrough]];
        case '*': {
            if (state.word.bytes.length > 0) {
                bool brackets = true;
                for (uint64_t i = 0; i < state.word.bytes.length; ++i) {
                    const char b = state.word.bytes.data[i];
                    if (b != '[' && b != '{' && b != '(') brackets = false;
                }
                if (brackets && commit_word(state, 0) != 0) return -1;
            }
            open_emphasis(state, c);
            return 0;
        }
        default:
            return ordinary(state, c);
    }
}

// Nothing waits for the next byte in plain text: word text is gathered
// as it is and a space ends the word, exactly as scan_byte would take them.
bool scanner_quiet(const RenderState &state) {
    return state.scan_state == ScanState::plain && state.break_punct == 0 && !state.skip_close_paren &&
           !state.skip_item_spaces && !state.nbsp_pending && !state.escape_pending && !state.bang_held &&
           !state.paren_deferred && !state.url_suffix_pending && !state.em_closed &&
           state.held_output.bytes.length == 0 && state.word.style == nullptr &&
           !state.span_ends_with_word && !state.in_code_block;
}

int scan_byte(RenderState &state, uint8_t c) {
    if (state.skip_close_paren) {
        state.skip_close_paren = false;
        if (c == ')') return 0;
    }
    if (state.skip_item_spaces) {
        if (c == ' ' || c == '\t') return 0;
        state.skip_item_spaces = false;
    }
    if (state.nbsp_pending && resolve_nbsp(state, c) != 0) return -1;
    if (state.break_punct != 0) {
        bool consumed = false;
        if (resolve_break(state, c, consumed) != 0) return -1;
        if (consumed) return 0;
    }
    if (state.url_suffix_pending && state.scan_state != ScanState::plain &&
        resolve_url_suffix(state, c) != 0) {
        return -1;
    }
    switch (state.scan_state) {
        case ScanState::plain:
            return plain_byte(state, c);
        case ScanState::link_text:
        case ScanState::link_closed:
        case ScanState::link_dest:
        case ScanState::em_link_text:
        case ScanState::em_link_closed:
        case ScanState::em_link_dest:
        case ScanState::link_ref:
            return link_byte(state, c);
        case ScanState::code_text:
        case ScanState::code_open:
        case ScanState::code_close:
            return code_span_byte(state, c);
        case ScanState::emphasis:
            return emphasis_byte(state, c);
        case ScanState::char_ref:
            return char_ref_byte(state, c);
        case ScanState::autolink:
        case ScanState::em_autolink:
            return autolink_byte(state, c);
    }
    return 0;
}

// A held "!" that turned out to be text, written before `next` (< 0: the
// run ended).
int release_bang(RenderState &state, int next, bool &consumed) {
    state.bang_held = false;
    if (ordinary(state, '!') != 0) return -1;
    return resolve_break(state, next, consumed);
}

// Decisions that wait for a next byte that will not come.
int settle_pending(RenderState &state) {
    if (state.bang_held) {
        bool consumed = false;
        if (release_bang(state, -1, consumed) != 0) return -1;
    }
    if (state.break_punct != 0) {
        bool consumed = false;
        if (resolve_break(state, -1, consumed) != 0) return -1;
    }
    if (state.escape_pending && state.scan_state == ScanState::plain) {
        state.escape_pending = false;
        if (ordinary(state, '\\') != 0) return -1;
        if (state.break_punct != 0) {
            bool consumed = false;
            if (resolve_break(state, -1, consumed) != 0) return -1;
        }
    }
    return 0;
}

// The decisions of plain text that wait for the byte after them, taken for
// c: a pending escape, held output, a link's destination suffix, a deferred
// parenthesis and a closed emphasis span. `consumed` is set when one of them
// took c.
int settle_for_plain_byte(RenderState &state, uint8_t c, bool &consumed) {
    consumed = false;
    if (state.escape_pending) {
        state.escape_pending = false;
        if (is_escapable(c)) {
            consumed = true;
            return put_inline_char(state, c);
        }
        if (ordinary(state, '\\') != 0) return -1;
        if (state.break_punct != 0) {
            if (resolve_break(state, c, consumed) != 0) return -1;
            if (consumed) return 0;
        }
    }
    if (state.bang_held) {
        if (c == '[') {
            state.bang_held = false;
            state.paren_owed = false;
            start_link(state, false);
            state.link_is_image = true;
            consumed = true;
            return 0;
        }
        if (release_bang(state, c, consumed) != 0) return -1;
        if (consumed) return 0;
    }
    if (state.held_output.bytes.length > 0) {
        if (glue_held_output(state, c, consumed) != 0) return -1;
        if (consumed) return 0;
    }
    if (state.url_suffix_pending) {
        if (offer_url_suffix(state, c, consumed) != 0) return -1;
        if (consumed) return 0;
    }
    if (state.paren_deferred) {
        state.paren_deferred = false;
        if (c == '[') {
            if (write_closed_emphasis(state) != 0) return -1;
            state.paren_owed = true;
            start_link(state, false);
            consumed = true;
            return 0;
        }
        if (c == '`') {
            state.paren_owed = true;
        } else if (put_inline_char(state, '(') != 0) {
            return -1;
        }
    }
    if (state.em_closed) {
        bool joined = false;
        if (offer_closed_emphasis(state, c, true, joined) != 0) return -1;
    }
    return 0;
}

}  // namespace

int plain_byte(RenderState &state, uint8_t c) {
    // Most bytes find nothing waiting for them.
    if (state.escape_pending || state.held_output.bytes.length > 0 || state.url_suffix_pending ||
        state.paren_deferred || state.em_closed || state.bang_held) {
        bool consumed = false;
        if (settle_for_plain_byte(state, c, consumed) != 0) return -1;
        if (consumed) return 0;
    }
    return dispatch_plain(state, c);
}

int abandon_construct(RenderState &state) {
    switch (state.scan_state) {
        case ScanState::plain:
            return 0;
        case ScanState::link_text:
        case ScanState::link_closed:
        case ScanState::link_dest:
        case ScanState::link_ref:
        case ScanState::autolink:
            return finish_link(state);
        case ScanState::em_link_text:
        case ScanState::em_link_closed:
        case ScanState::em_link_dest:
        case ScanState::em_autolink:
            if (finish_link(state) != 0) return -1;
            return finish_emphasis(state);
        case ScanState::code_text:
        case ScanState::code_open:
        case ScanState::code_close:
            return finish_code_span(state);
        case ScanState::emphasis:
            return finish_emphasis(state);
        case ScanState::char_ref:
            return finish_char_ref(state);
    }
    return 0;
}

}  // namespace inl

int inline_feed(RenderState &state, const char *bytes, std::size_t length) {
    std::size_t i = 0;
    while (i < length) {
        if (inl::scanner_quiet(state)) {
            // Most text: whole runs of word text, and the spaces between words.
            const std::size_t run = chars::word_text_run(bytes + i, length - i);
            if (run > 0) {
                if (gather_word_text(state, bytes + i, run) != 0) return -1;
                i += run;
                continue;
            }
            if (bytes[i] == ' ') {
                if (put_space(state) != 0) return -1;
                ++i;
                continue;
            }
        }
        if (inl::scan_byte(state, static_cast<uint8_t>(bytes[i])) != 0) return -1;
        ++i;
    }
    return 0;
}

int finish_inline(RenderState &state) {
    if (inl::settle_pending(state) != 0) return -1;
    if (inl::resolve_url_suffix(state, -1) != 0) return -1;
    if (inl::resolve_nbsp(state, -1) != 0) return -1;
    if (inl::write_closed_emphasis(state) != 0) return -1;
    if (state.paren_deferred) {
        state.paren_deferred = false;
        if (inl::put_inline_char(state, '(') != 0) return -1;
    }
    if (inl::abandon_construct(state) != 0) return -1;
    // Bytes written literally may leave decisions of their own.
    if (inl::settle_pending(state) != 0) return -1;
    if (inl::write_joined_word(state) != 0) return -1;
    state.paren_owed = false;
    state.escape_pending = false;
    return 0;
}

int inline_flush_deferred(RenderState &state) {
    if (inl::settle_pending(state) != 0) return -1;
    if (inl::resolve_nbsp(state, -1) != 0) return -1;
    if (inl::resolve_url_suffix(state, -1) != 0) return -1;
    if (state.held_output.bytes.length > 0) return inl::release_held_output(state);
    return 0;
}

int inline_line_ended(RenderState &state) {
    // What the next line can still change: a construct open at the line end
    // (link, code span, emphasis run, autolink, character reference) may go
    // on in it, and while item spaces are skipped its first word joins this
    // line's last word. Anything else waits only for the byte after the
    // line, which is the blank of the soft break or nothing at all, and
    // both settle it alike but for the case below.
    // "[text]" at the line end is decided: the blank that comes next ends
    // it as text (or, with the extensions, as a shortcut link or a note).
    if (state.scan_state == ScanState::link_closed && !state.skip_item_spaces && !state.in_code_block &&
        inl::finish_link(state) != 0) {
        return -1;
    }
    if (state.scan_state != ScanState::plain || state.skip_item_spaces || state.in_code_block) {
        return 0;
    }
    // Waits: a parenthesis right after a closed span joins the span's word
    // when the text goes on, and follows it as a word of its own when the
    // text ends here.
    if (state.paren_deferred && state.em_closed) return 0;
    constexpr uint8_t kBlank = ' ';
    if (inl::resolve_nbsp(state, kBlank) != 0) return -1;
    bool consumed = false;
    if (state.break_punct != 0 && inl::resolve_break(state, kBlank, consumed) != 0) return -1;
    if (inl::settle_for_plain_byte(state, kBlank, consumed) != 0) return -1;
    if (state.word.style != nullptr && inl::word_style_check(state, kBlank, consumed) != 0) {
        return -1;
    }
    // The blank itself still arrives and owes the space after the word.
    return commit_word(state, 0);
}

bool inline_emphasis_pending(const RenderState &state) {
    return state.scan_state == ScanState::emphasis;
}

int inline_release_emphasis_as_space(RenderState &state) {
    if (state.scan_state != ScanState::emphasis) return 0;
    return inl::emphasis_byte(state, '\n');
}

int inline_define_link(RenderState &state, std::string_view label, std::string_view destination) {
    // The two scratch buffers are free: a definition comes at a line start,
    // after finish_inline.
    for (const auto &entry : {std::pair{label, &state.link_label}, std::pair{destination, &state.link_dest}}) {
        ByteBuffer &safe = *entry.second;
        safe.length = 0;
        auto keep = [&state, &safe](const char *bytes, std::size_t length) {
            return inl::append(state, safe, bytes, length);
        };
        SanitizeCarry carry{};
        if (sanitize_text(carry, entry.first.data(), entry.first.size(), keep) != 0 ||
            sanitize_finish(carry, keep) != 0) {
            return -1;
        }
    }
    const bool kept = state.definitions.define(state.emitter.pool_view,
                                               {state.link_label.data, state.link_label.length},
                                               {state.link_dest.data, state.link_dest.length});
    state.link_label.length = 0;
    state.link_dest.length = 0;
    return kept ? 0 : inl::fail_memory(state);
}

}  // namespace tavlo
