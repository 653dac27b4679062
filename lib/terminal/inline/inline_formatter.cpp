// The inline scanner: one byte at a time through the states of the machine,
// plain-text dispatch, escapes, the break opportunities after punctuation,
// and the literal fallback of every unfinished construct.
#include "terminal/inline/inline_formatter.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "core/char_class.h"
#include "core/text_sanitize.h"
#include "terminal/inline/fitting_words.h"
#include "terminal/inline/inline_internal.h"
#include "terminal/render_state.h"
#include "terminal/word_wrap.h"

namespace tavlo {
namespace inl {
namespace {

bool is_curly_quote_tail(uint8_t c) { return c == 0x98 || c == 0x99 || c == 0x9C || c == 0x9D; }

// Ordinary characters of plain text, after the break decision of the byte
// before them.
Result ordinary(RenderState &state, uint8_t c) {
    if ((c == ']' || c == '}' || c == ')') && state.word.bytes.length > 0) {
        const char last = state.word.bytes.data[state.word.bytes.length - 1];
        if (last == '?' || last == '!') {
            TAVLO_TRY(commit_word(state, 0));
        }
    }
    TAVLO_TRY(put_inline_char(state, c));
    if (c == '!' || c == '?' || c == ',' || c == ':' || c == ';' || c == '.') {
        // Waits: the next byte decides whether a line may break here.
        state.lookahead.break_punct = c;
        state.lookahead.break_held_length = 0;
    }
    return Result::ok;
}

// The break opportunity after punctuation, decided by the byte that follows
// it, whatever token that byte comes in. `next` < 0: the run ended.
// `consumed` is set when the byte was kept back (a possible curly quote).
Result resolve_break(RenderState &state, int next, bool &consumed) {
    consumed = false;
    const uint8_t p = state.lookahead.break_punct;
    bool take = false;
    if (p == '!' || p == '?') {
        const int held = state.lookahead.break_held_length;
        if (next >= 0 && held == 0 && next == 0xE2) {
            state.lookahead.break_held[0] = 0xE2;
            state.lookahead.break_held_length = 1;
            consumed = true;
            return Result::ok;
        }
        if (next >= 0 && held == 1 && next == 0x80) {
            state.lookahead.break_held[1] = 0x80;
            state.lookahead.break_held_length = 2;
            consumed = true;
            return Result::ok;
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
    state.lookahead.break_punct = 0;
    const int held = state.lookahead.break_held_length;
    state.lookahead.break_held_length = 0;
    if (take && failed(commit_word(state, 0))) return Result::failed;
    for (int i = 0; i < held; ++i) {
        TAVLO_TRY(ordinary(state, state.lookahead.break_held[i]));
    }
    return Result::ok;
}

Result dispatch_plain(RenderState &state, uint8_t c) {
    switch (c) {
        case '\\':
            state.lookahead.escape_pending = true;
            return Result::ok;
        case '(':
            // Waits: a link or code span starting next takes the parenthesis.
            state.construct.paren_deferred = true;
            return Result::ok;
        case '[':
            state.construct.paren_owed = false;
            start_link(state, false);
            return Result::ok;
        case '`':
            state.construct.code_text.length = 0;
            state.construct.code_open_run = 1;
            state.construct.code_close_run = 0;
            state.scan_state = ScanState::code_open;
            return Result::ok;
        case '&':
            state.construct.entity_name.length = 0;
            state.scan_state = ScanState::char_ref;
            return Result::ok;
        case '<':
            start_autolink(state, false);
            return Result::ok;
        case '!':
            if (!state.settings.extended) return ordinary(state, c);
            // Waits: "![" starts an image.
            state.construct.bang_held = true;
            return Result::ok;
        case '~':
            // Struck-out text; boring output keeps the tildes, which say it.
            if (!state.settings.extended || state.settings.boring) return ordinary(state, c);
            open_emphasis(state, c);
            return Result::ok;
        case '_':
            if ((!state.line.pending_space || state.word.bytes.length > 0) &&
                is_alnum(state.line.last_byte)) {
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
                if (brackets && failed(commit_word(state, 0))) return Result::failed;
            }
            open_emphasis(state, c);
            return Result::ok;
        }
        default:
            return ordinary(state, c);
    }
}

// Nothing waits for the next byte in plain text: the bytes of a gathered
// run (below) go to the word as they are and a space ends the word, exactly
// as scan_byte would take them.
bool scanner_quiet(const RenderState &state) {
    return state.scan_state == ScanState::plain && state.lookahead.break_punct == 0 && !state.construct.skip_close_paren &&
           !state.item.skip_item_spaces && !state.lookahead.nbsp_pending && !state.lookahead.escape_pending && !state.construct.bang_held &&
           !state.construct.paren_deferred && !state.link.url_suffix_pending && !state.em.closed &&
           state.held_output.bytes.length == 0 && state.word.style == nullptr &&
           !state.carry.span_ends_with_word && !state.block.in_code_block();
}

namespace {

std::size_t gathered_run(const char *bytes, std::size_t length) {
    std::size_t n = 0;
    while (n < length && kGatheredRun[static_cast<unsigned char>(bytes[n])]) ++n;
    return n;
}

// The bytes that a code span's text, a link's text and a link's destination
// look at; all others go to their buffer as they are.
constexpr ByteSet kCodeTextStops = with_bytes({}, "`\n");
constexpr ByteSet kLinkTextStops = with_bytes({}, "\\[]\n");
constexpr ByteSet kLinkDestStops = with_bytes({}, "\\)\n");

}  // namespace

// The states whose text construct_text takes as runs.
constexpr bool takes_text_runs(ScanState state) {
    switch (state) {
        case ScanState::code_text:
        case ScanState::link_text:
        case ScanState::em_link_text:
        case ScanState::link_dest:
        case ScanState::em_link_dest:
            return true;
        default:
            return false;
    }
}

// The text of a code span, a link's text or its destination, taken as a run
// up to the next byte its state looks at while no other decision waits for
// a byte. `taken` is 0 outside those states.
Result construct_text(RenderState &state, const char *bytes, std::size_t length, std::size_t &taken) {
    taken = 0;
    ByteBuffer *buffer = nullptr;
    const ByteSet *stops = nullptr;
    switch (state.scan_state) {
        case ScanState::code_text:
            buffer = &state.construct.code_text;
            stops = &kCodeTextStops;
            break;
        case ScanState::link_text:
        case ScanState::em_link_text:
            buffer = &state.construct.link_label;
            stops = &kLinkTextStops;
            break;
        case ScanState::link_dest:
        case ScanState::em_link_dest:
            buffer = &state.construct.link_dest;
            stops = &kLinkDestStops;
            break;
        default:
            return Result::ok;
    }
    if (state.construct.skip_close_paren || state.item.skip_item_spaces || state.lookahead.nbsp_pending ||
        state.lookahead.break_punct != 0 || state.link.url_suffix_pending || state.lookahead.escape_pending) {
        return Result::ok;
    }
    while (taken < length && !(*stops)[static_cast<unsigned char>(bytes[taken])]) ++taken;
    return append(state, *buffer, bytes, taken);
}

Result scan_byte(RenderState &state, uint8_t c) {
    if (state.construct.skip_close_paren) {
        state.construct.skip_close_paren = false;
        if (c == ')') return Result::ok;
    }
    if (state.item.skip_item_spaces) {
        if (c == ' ' || c == '\t') return Result::ok;
        state.item.skip_item_spaces = false;
    }
    if (state.lookahead.nbsp_pending && failed(resolve_nbsp(state, c))) return Result::failed;
    if (state.lookahead.break_punct != 0) {
        bool consumed = false;
        TAVLO_TRY(resolve_break(state, c, consumed));
        if (consumed) return Result::ok;
    }
    if (state.link.url_suffix_pending && state.scan_state != ScanState::plain &&
        failed(resolve_url_suffix(state, c))) {
        return Result::failed;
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
    return Result::ok;
}

// A held "!" that turned out to be text, written before `next` (< 0: the
// run ended).
Result release_bang(RenderState &state, int next, bool &consumed) {
    state.construct.bang_held = false;
    TAVLO_TRY(ordinary(state, '!'));
    return resolve_break(state, next, consumed);
}

// Decisions that wait for a next byte that will not come.
Result settle_pending(RenderState &state) {
    if (state.construct.bang_held) {
        bool consumed = false;
        TAVLO_TRY(release_bang(state, -1, consumed));
    }
    if (state.lookahead.break_punct != 0) {
        bool consumed = false;
        TAVLO_TRY(resolve_break(state, -1, consumed));
    }
    if (state.lookahead.escape_pending && state.scan_state == ScanState::plain) {
        state.lookahead.escape_pending = false;
        TAVLO_TRY(ordinary(state, '\\'));
        if (state.lookahead.break_punct != 0) {
            bool consumed = false;
            TAVLO_TRY(resolve_break(state, -1, consumed));
        }
    }
    return Result::ok;
}

// The decisions of plain text that wait for the byte after them, taken for
// c: a pending escape, held output, a link's destination suffix, a deferred
// parenthesis and a closed emphasis span. `consumed` is set when one of them
// took c.
Result settle_for_plain_byte(RenderState &state, uint8_t c, bool &consumed) {
    consumed = false;
    if (state.lookahead.escape_pending) {
        state.lookahead.escape_pending = false;
        if (is_escapable(c)) {
            consumed = true;
            return put_inline_char(state, c);
        }
        TAVLO_TRY(ordinary(state, '\\'));
        if (state.lookahead.break_punct != 0) {
            TAVLO_TRY(resolve_break(state, c, consumed));
            if (consumed) return Result::ok;
        }
    }
    if (state.construct.bang_held) {
        if (c == '[') {
            state.construct.bang_held = false;
            state.construct.paren_owed = false;
            start_link(state, false);
            state.construct.link_is_image = true;
            consumed = true;
            return Result::ok;
        }
        TAVLO_TRY(release_bang(state, c, consumed));
        if (consumed) return Result::ok;
    }
    if (state.held_output.bytes.length > 0) {
        TAVLO_TRY(glue_held_output(state, c, consumed));
        if (consumed) return Result::ok;
    }
    if (state.link.url_suffix_pending) {
        TAVLO_TRY(offer_url_suffix(state, c, consumed));
        if (consumed) return Result::ok;
    }
    if (state.construct.paren_deferred) {
        state.construct.paren_deferred = false;
        if (c == '[') {
            TAVLO_TRY(write_closed_emphasis(state));
            state.construct.paren_owed = true;
            start_link(state, false);
            consumed = true;
            return Result::ok;
        }
        if (c == '`') {
            state.construct.paren_owed = true;
        } else if (failed(put_inline_char(state, '('))) {
            return Result::failed;
        }
    }
    if (state.em.closed) {
        bool joined = false;
        TAVLO_TRY(offer_closed_emphasis(state, c, true, joined));
    }
    return Result::ok;
}

}  // namespace

Result plain_byte(RenderState &state, uint8_t c) {
    // Most bytes find nothing waiting for them.
    if (state.lookahead.escape_pending || state.held_output.bytes.length > 0 || state.link.url_suffix_pending ||
        state.construct.paren_deferred || state.em.closed || state.construct.bang_held) {
        bool consumed = false;
        TAVLO_TRY(settle_for_plain_byte(state, c, consumed));
        if (consumed) return Result::ok;
    }
    return dispatch_plain(state, c);
}

Result abandon_construct(RenderState &state) {
    switch (state.scan_state) {
        case ScanState::plain:
            return Result::ok;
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
            TAVLO_TRY(finish_link(state));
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
    return Result::ok;
}

namespace {

// The punctuation after which the next byte decides on a break, and that
// plain text otherwise gathers as it is ("!" may start an image).
constexpr ByteSet kWaitingPunct = with_bytes({}, ".,:;?");

// The byte that ends quiet text, when it is one that leaves a decision
// waiting for the byte after it without a construct of its own: taken as
// plain_byte takes it with nothing waiting (`at` moves past it), and the
// scanner is no longer quiet.
Result start_waiting(RenderState &state, uint8_t c, std::size_t &at) {
    if (c == '(') {
        state.construct.paren_deferred = true;
    } else if (kWaitingPunct[c]) {
        TAVLO_TRY(gather_byte(state, c));
        state.lookahead.break_punct = c;
        state.lookahead.break_held_length = 0;
    } else {
        return Result::ok;
    }
    ++at;
    return Result::ok;
}

// Text while the scanner is quiet: words that fit after their space,
// gathered runs and the spaces between words, up to the first byte the
// scanner must look at, which start_waiting may take. None of the others
// leaves anything waiting, so the scanner stays quiet up to that byte. A
// word that does not fit after the words that go straight is committed as
// the space after it would commit it once gathered. `taken` is the bytes
// used.
Result quiet_text(RenderState &state, const char *bytes, std::size_t length, std::size_t &taken) {
    const bool tilde_as_is = !state.settings.extended || state.settings.boring;
    std::size_t i = 0;
    while (i < length) {
        if (bytes[i] == ' ') {
            std::size_t spaces = 1;
            while (i + spaces < length && bytes[i + spaces] == ' ') ++spaces;
            TAVLO_TRY(put_spaces(state, spaces));
            i += spaces;
            continue;
        }
        // The words that fit go straight; the gathered run after them (the
        // whole of kGatheredRun bytes there) is known from the same search.
        std::size_t run = 0;
        bool run_known = false;
        const std::size_t room = state.word.bytes.length == 0 ? straight_room(state) : 0;
        if (room > 0) {
            const FittingWords found = fitting_words(bytes + i, length - i, room, tilde_as_is);
            std::size_t written = 0;
            if (found.fit > 0) TAVLO_TRY(put_straight_words(state, bytes + i, found.fit, written));
            i += written;
            if (written == found.fit) {
                if (found.too_wide > 0) {
                    TAVLO_TRY(commit_unfitting_word(state, bytes + i, found.too_wide));
                    i += found.too_wide;
                    continue;
                }
                run = found.next_run;
                run_known = true;
            }
        }
        if (!run_known) run = gathered_run(bytes + i, length - i);
        if (run > 0) {
            TAVLO_TRY(gather_word_text(state, bytes + i, run));
            i += run;
        }
        // The byte after a whole gathered run: a space, or one the scanner
        // must look at.
        if (i == length) break;
        if (bytes[i] != ' ') {
            TAVLO_TRY(start_waiting(state, static_cast<uint8_t>(bytes[i]), i));
            break;
        }
    }
    taken = i;
    return Result::ok;
}

}  // namespace
}  // namespace inl

Result inline_feed(RenderState &state, const char *bytes, std::size_t length) {
    std::size_t i = 0;
    while (i < length) {
        if (inl::scanner_quiet(state)) {
            std::size_t taken = 0;
            TAVLO_TRY(inl::quiet_text(state, bytes + i, length - i, taken));
            i += taken;
            if (i == length) break;
        }
        if (inl::takes_text_runs(state.scan_state)) {
            std::size_t taken = 0;
            TAVLO_TRY(inl::construct_text(state, bytes + i, length - i, taken));
            if (taken > 0) {
                i += taken;
                continue;
            }
        }
        TAVLO_TRY(inl::scan_byte(state, static_cast<uint8_t>(bytes[i])));
        ++i;
    }
    return Result::ok;
}

Result finish_inline(RenderState &state) {
    TAVLO_TRY(inl::settle_pending(state));
    TAVLO_TRY(inl::resolve_url_suffix(state, -1));
    TAVLO_TRY(inl::resolve_nbsp(state, -1));
    TAVLO_TRY(inl::write_closed_emphasis(state));
    if (state.construct.paren_deferred) {
        state.construct.paren_deferred = false;
        TAVLO_TRY(inl::put_inline_char(state, '('));
    }
    TAVLO_TRY(inl::abandon_construct(state));
    // Bytes written literally may leave decisions of their own.
    TAVLO_TRY(inl::settle_pending(state));
    TAVLO_TRY(inl::write_joined_word(state));
    state.construct.paren_owed = false;
    state.lookahead.escape_pending = false;
    return Result::ok;
}

Result inline_flush_deferred(RenderState &state) {
    TAVLO_TRY(inl::settle_pending(state));
    TAVLO_TRY(inl::resolve_nbsp(state, -1));
    TAVLO_TRY(inl::resolve_url_suffix(state, -1));
    if (state.held_output.bytes.length > 0) return inl::release_held_output(state);
    return Result::ok;
}

Result inline_line_ended(RenderState &state) {
    // What the next line can still change: a construct open at the line end
    // (link, code span, emphasis run, autolink, character reference) may go
    // on in it, and while item spaces are skipped its first word joins this
    // line's last word. Anything else waits only for the byte after the
    // line, which is the blank of the soft break or nothing at all, and
    // both settle it alike but for the case below.
    // "[text]" at the line end is decided: the blank that comes next ends
    // it as text (or, with the extensions, as a shortcut link or a note).
    if (state.scan_state == ScanState::link_closed && !state.item.skip_item_spaces && !state.block.in_code_block() &&
        failed(inl::finish_link(state))) {
        return Result::failed;
    }
    if (state.scan_state != ScanState::plain || state.item.skip_item_spaces || state.block.in_code_block()) {
        return Result::ok;
    }
    // Waits: a parenthesis right after a closed span joins the span's word
    // when the text goes on, and follows it as a word of its own when the
    // text ends here.
    if (state.construct.paren_deferred && state.em.closed) return Result::ok;
    constexpr uint8_t kBlank = ' ';
    TAVLO_TRY(inl::resolve_nbsp(state, kBlank));
    bool consumed = false;
    if (state.lookahead.break_punct != 0 && failed(inl::resolve_break(state, kBlank, consumed))) return Result::failed;
    TAVLO_TRY(inl::settle_for_plain_byte(state, kBlank, consumed));
    if (state.word.style != nullptr && failed(inl::word_style_check(state, kBlank, consumed))) {
        return Result::failed;
    }
    // The blank itself still arrives and owes the space after the word.
    return commit_word(state, 0);
}

bool inline_emphasis_pending(const RenderState &state) {
    return state.scan_state == ScanState::emphasis;
}

Result inline_release_emphasis_as_space(RenderState &state) {
    if (state.scan_state != ScanState::emphasis) return Result::ok;
    return inl::emphasis_byte(state, '\n');
}

Result inline_define_link(RenderState &state, std::string_view label, std::string_view destination) {
    // The two scratch buffers are free: a definition comes at a line start,
    // after finish_inline.
    for (const auto &entry : {std::pair{label, &state.construct.link_label}, std::pair{destination, &state.construct.link_dest}}) {
        ByteBuffer &safe = *entry.second;
        safe.length = 0;
        auto keep = [&state, &safe](const char *bytes, std::size_t length) {
            return inl::append(state, safe, bytes, length);
        };
        SanitizeCarry carry{};
        TAVLO_TRY(sanitize_text(carry, entry.first.data(), entry.first.size(), keep));
        TAVLO_TRY(sanitize_finish(carry, keep));
    }
    const Result kept =
        state.definitions.define({state.construct.link_label.data, state.construct.link_label.length},
                                 {state.construct.link_dest.data, state.construct.link_dest.length});
    state.construct.link_label.length = 0;
    state.construct.link_dest.length = 0;
    return failed(kept) ? record_out_of_memory(state.emitter) : Result::ok;
}

}  // namespace tavlo
