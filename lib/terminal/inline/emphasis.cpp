// Emphasis spans: delimiter runs, the held first word, streaming text in the
// span style, one nested span, closing runs and the span that waits for the
// byte after it.
#include <cstring>
#include <utility>

#include "core/char_class.h"
#include "core/display_width.h"
#include "core/saturating.h"
#include "terminal/inline/inline_internal.h"
#include "terminal/line_output.h"
#include "terminal/render_state.h"
#include "terminal/text_writer.h"
#include "terminal/word_wrap.h"
#include "themes/themes.h"

namespace tavlo::inl {
namespace {

// The style of a "*" or "_" run of n delimiters.
const char *emphasis_style(RenderState &state, int n) {
    if (n <= 1) return style_emphasis(state.theme);
    if (n == 2) return style_strong(state.theme);
    return style_strong_emphasis(state.theme);
}

const char *run_style(RenderState &state, int n) {
    return state.em.run.delimiter == '~' ? style_strike(state.theme) : emphasis_style(state, n);
}

// Inside a heading the span style follows the heading style, when both fit.
const char *compose_heading(RenderState &state, const char *style, char *buffer) {
    if (!state.block.in_heading()) return style;
    const char *heading = style_heading(state.theme, state.block.heading_level);
    const std::size_t a = std::strlen(heading);
    const std::size_t b = style == nullptr ? 0 : std::strlen(style);
    if (a + b > 159) return style;
    std::memcpy(buffer, heading, a);
    if (b > 0) std::memcpy(buffer + a, style, b);
    buffer[a + b] = '\0';
    return buffer;
}

// Emphasis nested in struck-out text is struck out too.
const char *struck_nested_style(RenderState &state, int inner) {
    const char *parts[] = {state.block.in_heading() ? style_heading(state.theme, state.block.heading_level) : "",
                           style_strike(state.theme), emphasis_style(state, inner)};
    char *buffer = state.em.inner.composed;
    std::size_t length = 0;
    for (const char *part : parts) {
        const std::size_t n = std::strlen(part);
        if (length + n > sizeof state.em.inner.composed - 1) break;
        std::memcpy(buffer + length, part, n);
        length += n;
    }
    buffer[length] = '\0';
    return buffer;
}

// Nested style by outer and inner run length; nullptr means no inline style.
const char *nested_style(RenderState &state, int outer, int inner) {
    if (state.em.run.delimiter == '~') return struck_nested_style(state, inner);
    const bool none = (outer == 1 && inner == 1) || (outer == 2 && inner == 2);
    const char *style = none ? nullptr : style_strong_emphasis(state.theme);
    if (style == nullptr && !state.block.in_heading()) return nullptr;
    return compose_heading(state, style == nullptr ? "" : style, state.em.inner.composed);
}

bool contains(const ByteBuffer &buffer, uint8_t c) {
    return buffer.length > 0 && std::memchr(buffer.data, c, buffer.length) != nullptr;
}

bool word_contains(const RenderState &state, uint8_t c) {
    return state.word.bytes.length > 0 &&
           std::memchr(state.word.bytes.data, c, state.word.bytes.length) != nullptr;
}

void clear_inner(RenderState &state) {
    state.em.clear_inner();
    state.word.nested_start = 0;
}

void clear_emphasis(RenderState &state) {
    state.em.clear();
    state.word.nested_start = 0;
    state.word.stray_delims = 0;
    state.word.stray_end = 0;
}

// The span has ended: the style is closed before the next text.
void end_span_style(RenderState &state) {
    if (!state.settings.boring) state.carry.reset_needed = true;
    state.carry.active_style = nullptr;
    state.carry.pending_style = nullptr;
    if (state.block.in_heading() && !state.settings.boring) state.block.heading_span_ended = true;
}

// Writes the held first word in the span style. `closing`: the span ends
// with it; otherwise the span goes on streaming in its style.
Result write_first_word(RenderState &state, bool closing, int reserve) {
    const char *style = current_em_style(state);
    ByteBuffer &held = state.em.text;
    if (held.length > 0) {
        const int held_width = text_width(held.data, held.length);
        const int lead = leading_word_width(held.data, held.length);
        bool done = false;
        if (state.em.mid_word && state.word.bytes.length > 0) {
            bool blank = false;
            for (std::size_t i = 0; i < held.length; ++i) {
                if (is_white(static_cast<uint8_t>(held.data[i]))) blank = true;
            }
            const int word_width = text_width(state.word.bytes.data, state.word.bytes.length);
            const int need = landing_column(state) + (state.line.pending_space ? 1 : 0) + word_width +
                             held_width + reserve;
            // At the start of the line the joined word may take the whole
            // available width, but no more: a longer one is cut by the word
            // layer.
            const bool line_start = landing_column(state) <= content_column(state);
            const bool fits = need <= state.settings.wrap_limit ||
                              (line_start && word_width + held_width <= available_width(state));
            if (!blank && (state.settings.wrap_limit <= 0 || fits)) {
                TAVLO_TRY(flush_held_output(state));
                if (state.line.pending_space) {
                    const bool plain = state.line.pending_space_plain;
                    state.line.pending_space = false;
                    state.line.pending_space_plain = false;
                    TAVLO_TRY(plain ? write_plain_space(state) : put_char(state, ' '));
                }
                TAVLO_TRY(put_run(state, state.word.bytes.data, state.word.bytes.length));
                state.word.clear();
                TAVLO_TRY(put_styled_run(state, state.settings.boring ? "" : style, held.data, held.length));
                if (!state.settings.boring && !is_empty_style(style)) state.carry.active_style = style;
                done = true;
            } else if (failed(commit_word(state, lead + reserve))) {
                return Result::failed;
            }
        }
        if (!done) {
            const int width = lead + reserve;
            if (state.line.pending_space) {
                TAVLO_TRY(resolve_owed_space(state, width));
            } else if (state.settings.wrap_limit >= 1 && state.line.column >= 1 &&
                       state.line.column + width > state.settings.wrap_limit &&
                       state.line.column != content_start(state)) {
                TAVLO_TRY(break_line(state));
            }
            TAVLO_TRY(write_styled_phrase(state, style, held.data, held.length));
        }
        held.length = 0;
        held.data[0] = '\0';
        if (closing) {
            end_span_style(state);
        } else if (!state.settings.boring && !is_empty_style(style)) {
            state.carry.active_style = style;
        }
    } else if (closing) {
        end_span_style(state);
    } else if (!state.settings.boring && !is_empty_style(style) && state.carry.active_style != style) {
        state.carry.pending_style = style;
    }
    if (!closing) state.em.phase = EmphasisPhase::streaming;
    return Result::ok;
}

// Content of the span, written literally.
Result em_content(RenderState &state, uint8_t c) {
    if (state.em.inner.open > 0) return gather_byte(state, c);
    if (state.em.phase != EmphasisPhase::streaming) {
        state.em.phase = EmphasisPhase::first_word_held;
        return append_byte(state, state.em.text, c);
    }
    return put_inline_char(state, c);
}

Result em_content_run(RenderState &state, uint8_t c, int count) {
    for (int i = 0; i < count; ++i) {
        TAVLO_TRY(em_content(state, c));
    }
    return Result::ok;
}

// Pending closing delimiters that did not close the span are text.
Result release_closing_run(RenderState &state) {
    const int k = state.em.run.close;
    state.em.run.close = 0;
    state.em.close_blocked = false;
    return em_content_run(state, state.em.run.delimiter, k);
}

Result open_nested(RenderState &state) {
    const int k = state.em.inner.close;
    if (state.em.phase != EmphasisPhase::streaming) {
        if (state.em.text.length > 0 && failed(write_first_word(state, false, 0))) return Result::failed;
        state.em.phase = EmphasisPhase::streaming;
    } else if (failed(commit_word(state, 0))) {
        return Result::failed;
    }
    TAVLO_TRY(resolve_owed_space(state, 0));
    state.em.inner.open = k;
    state.em.inner.close = 0;
    state.word.nested_start = state.word.bytes.length;
    if (!state.settings.boring) {
        state.carry.switch_to(nested_style(state, state.em.run.open, k));
    }
    return Result::ok;
}

// The outer style takes over again after a nested span.
void restore_outer_style(RenderState &state) {
    if (state.settings.boring) return;
    const char *outer = current_em_style(state);
    state.carry.switch_to(is_empty_style(outer) ? nullptr : outer);
}

Result close_nested(RenderState &state) {
    TAVLO_TRY(commit_word(state, 0));
    const uint8_t c = state.em.inner.delimiter;
    clear_inner(state);
    state.em.inner.delimiter = c;
    state.em.inner_just_closed = true;
    restore_outer_style(state);
    return Result::ok;
}

// The outer delimiter (or the end of the run) ends a nested attempt: its
// delimiters become text and the gathered word takes the outer style.
Result abandon_nested(RenderState &state) {
    const uint8_t c = state.em.inner.delimiter;
    const bool nothing_gathered = state.word.bytes.length == state.word.nested_start;
    // The delimiters that end up last in the word: the counted closing ones,
    // or the opening run itself when nothing followed it.
    const int stray = state.em.inner.close + (nothing_gathered ? state.em.inner.open : 0);
    for (int i = 0; i < state.em.inner.close; ++i) {
        TAVLO_TRY(gather_byte(state, c));
    }
    const std::size_t start = state.word.nested_start;
    const int k = state.em.inner.open;
    for (int i = 0; i < k; ++i) {
        TAVLO_TRY(gather_byte(state, c));
    }
    if (k > 0 && start <= state.word.bytes.length - static_cast<std::size_t>(k)) {
        char *w = state.word.bytes.data;
        const std::size_t moved = state.word.bytes.length - static_cast<std::size_t>(k) - start;
        std::memmove(w + start + k, w + start, moved);
        std::memset(w + start, c, static_cast<std::size_t>(k));
    }
    state.word.stray_delims = stray;
    state.word.stray_end = state.word.bytes.length;
    clear_inner(state);
    restore_outer_style(state);
    return Result::ok;
}

// A span that closes right after an abandoned nested run does not keep the
// run's dangling delimiters at the end of its last word.
void drop_stray_delims(RenderState &state) {
    const auto n = static_cast<uint64_t>(state.word.stray_delims);
    if (n == 0 || state.word.stray_end != state.word.bytes.length || n > state.word.bytes.length) {
        return;
    }
    state.word.bytes.length -= n;
    state.word.chars -= n;
    state.word.bytes.data[state.word.bytes.length] = '\0';
    if (state.word.bytes.length > 0) {
        state.line.last_byte = static_cast<uint8_t>(state.word.bytes.data[state.word.bytes.length - 1]);
    }
    state.word.stray_delims = 0;
}

Result close_span(RenderState &state) {
    const char *style = current_em_style(state);
    if (state.em.phase == EmphasisPhase::streaming) drop_stray_delims(state);
    if (state.em.phase == EmphasisPhase::streaming && state.word.bytes.length > 0) {
        state.word.style = is_empty_style(style) ? nullptr : style;
        state.word.style_split = false;
        if (state.word.style == nullptr) state.carry.span_ends_with_word = true;
        clear_emphasis(state);
        state.scan_state = ScanState::plain;
        return Result::ok;
    }
    if (state.em.text.length == 0) {
        end_span_style(state);
        clear_emphasis(state);
        state.scan_state = ScanState::plain;
        return Result::ok;
    }
    // Waits: a byte right after the span joins its last word.
    state.em.closed = true;
    state.em.run.close = 0;
    state.scan_state = ScanState::plain;
    return Result::ok;
}

// The steps of em_core. Those with `done` either take the byte (done set)
// or leave it to the next step.

// A nested span that has just closed swallows the rest of its run; a nested
// opening run is counted until the byte after it decides what it is.
Result nested_run_step(RenderState &state, uint8_t c, bool literal, bool blank, bool &done) {
    if (state.em.inner_just_closed) {
        if (!literal && c == state.em.inner.delimiter && state.em.inner.delimiter != state.em.run.delimiter) {
            done = true;
            return Result::ok;
        }
        clear_inner(state);
    }
    if (state.em.inner.delimiter == 0 || state.em.inner.open != 0 || state.em.inner.close <= 0) return Result::ok;
    if (!literal && c == state.em.inner.delimiter) {
        saturating_increment(state.em.inner.close);
        done = true;
        return Result::ok;
    }
    if (blank || (state.em.inner_intraword && is_alnum(c))) {
        const uint8_t d = state.em.inner.delimiter;
        const int k = state.em.inner.close;
        clear_inner(state);
        return em_content_run(state, d, k);
    }
    return open_nested(state);
}

// Gathers the closing delimiters counted so far, then `c`.
Result gather_after_inner_close(RenderState &state, uint8_t c) {
    for (int i = 0; i < state.em.inner.close; ++i) {
        TAVLO_TRY(gather_byte(state, state.em.inner.delimiter));
    }
    state.em.inner.close = 0;
    return gather_byte(state, c);
}

// Inside a nested span: one word, spaces kept inside it.
Result inside_nested_step(RenderState &state, uint8_t c, bool literal, bool blank, bool &done) {
    if (state.em.inner.open <= 0) return Result::ok;
    const uint8_t d = state.em.inner.delimiter;
    if (state.em.inner.close >= state.em.inner.open) {
        if (!literal && is_alnum(c)) {
            done = true;
            return gather_after_inner_close(state, c);
        }
        TAVLO_TRY(close_nested(state));
        if (!literal && c == d && d != state.em.run.delimiter) {
            done = true;
            return Result::ok;
        }
        clear_inner(state);
        return Result::ok;
    }
    if (!literal && c == d) {
        saturating_increment(state.em.inner.close);
        done = true;
        return Result::ok;
    }
    if (!literal && c == state.em.run.delimiter) return abandon_nested(state);
    done = true;
    return gather_after_inner_close(state, blank ? ' ' : c);
}

// A delimiter of the span's own kind: the opening run grows, or a closing
// run is counted and may close the span.
Result span_delimiter(RenderState &state) {
    if (state.em.phase != EmphasisPhase::streaming && state.em.text.length == 0 &&
        state.em.run.close == 0 && state.em.run.open < 3) {
        ++state.em.run.open;
        return Result::ok;
    }
    if (state.em.run.close == 0) {
        state.em.close_blocked = state.em.phase == EmphasisPhase::streaming &&
                                 state.line.pending_space && state.word.bytes.length == 0;
    }
    saturating_increment(state.em.run.close);
    // A run of delimiters with nothing between opening and closing stays
    // a run: it is text unless content follows.
    const bool empty = state.em.phase != EmphasisPhase::streaming && state.em.text.length == 0;
    if (state.em.run.close >= state.em.run.open && !state.em.close_blocked && !empty) {
        return close_span(state);
    }
    return Result::ok;
}

// "[" or "<" inside the span: a link or autolink starts.
Result link_in_span(RenderState &state, uint8_t c) {
    TAVLO_TRY(release_closing_run(state));
    // The link writes its own style; an empty first word writes nothing,
    // so the space before the link stays plain.
    if (state.em.phase != EmphasisPhase::streaming && state.em.text.length > 0 &&
        failed(write_first_word(state, false, 0))) {
        return Result::failed;
    }
    state.em.phase = EmphasisPhase::streaming;
    if (c == '[') {
        start_link(state, true);
    } else {
        start_autolink(state, true);
    }
    return Result::ok;
}

// A closing run that did not close the span: before a blank it is text;
// before anything else it opens a nested span of the same delimiter.
Result unmatched_closing_step(RenderState &state, uint8_t c, bool blank, bool &done) {
    if (state.em.run.close <= 0) return Result::ok;
    if (blank) return release_closing_run(state);
    done = true;
    state.em.inner.delimiter = state.em.run.delimiter;
    state.em.inner.open = 0;
    state.em.inner.close = state.em.run.close;
    state.em.inner_intraword = false;
    state.em.run.close = 0;
    state.em.close_blocked = false;
    TAVLO_TRY(open_nested(state));
    return gather_byte(state, c);
}

// The other delimiter ("_" in a "*" span and the reverse): text when the
// span already holds it, otherwise the start of a nested run.
Result other_delimiter(RenderState &state, uint8_t c) {
    if ((state.em.phase != EmphasisPhase::streaming && contains(state.em.text, c)) ||
        word_contains(state, c)) {
        return em_content(state, c);
    }
    if (state.em.run.open == 2 && state.em.phase != EmphasisPhase::streaming &&
        state.em.text.length == 0) {
        return em_content(state, c);
    }
    uint8_t before = state.line.pending_space ? ' ' : state.line.last_byte;
    if (state.em.phase != EmphasisPhase::streaming && state.em.text.length > 0) {
        before = static_cast<uint8_t>(state.em.text.data[state.em.text.length - 1]);
    } else if (state.word.bytes.length > 0) {
        before = static_cast<uint8_t>(state.word.bytes.data[state.word.bytes.length - 1]);
    }
    state.em.inner.delimiter = c;
    state.em.inner.open = 0;
    state.em.inner.close = 1;
    state.em.inner_intraword = (c == '_' && is_alnum(before));
    return Result::ok;
}

// One byte inside an emphasis span; `literal` bytes (escaped, or replayed)
// are never delimiters.
// A run of tildes strikes out only as exactly two, followed by text;
// otherwise it is text ("~5 min", "a ~~ b").
bool strike_run_is_text(const RenderState &state, uint8_t c, bool literal) {
    if (state.em.run.delimiter != '~' || state.em.phase != EmphasisPhase::opening_run ||
        state.em.text.length > 0 || (!literal && c == '~')) {
        return false;
    }
    if (state.em.run.open != 2 || state.em.run.close != 0 || is_white(c)) return true;
    // Right after a word, a run before punctuation ends something ("b~~,").
    const ByteBuffer &word = state.word.bytes;
    return !literal && chars::is_punct(c) && word.length > 0 &&
           is_alnum(static_cast<uint8_t>(word.data[word.length - 1]));
}

// The delimiters counted so far are text after all: the scanner goes back
// to plain text and writes them.
Result delimiters_as_text(RenderState &state) {
    const uint8_t d = state.em.run.delimiter;
    const int count = state.em.run.open + state.em.run.close;
    clear_emphasis(state);
    state.scan_state = ScanState::plain;
    for (int i = 0; i < count; ++i) {
        TAVLO_TRY(put_inline_char(state, d));
    }
    return Result::ok;
}

Result strike_run_as_text(RenderState &state, uint8_t c, bool literal) {
    TAVLO_TRY(delimiters_as_text(state));
    return literal ? put_inline_char(state, c) : plain_byte(state, c);
}

// Struck-out text whose run never closed, before anything of it was
// written: the tildes and the held word are text.
Result unclosed_strike_as_text(RenderState &state) {
    ByteBuffer held = std::exchange(state.em.text, ByteBuffer{});
    Result rc = delimiters_as_text(state);
    if (!failed(rc)) rc = put_inline_bytes(state, held.data, held.length);
    held.length = 0;
    state.em.text = held;
    return rc;
}

Result em_core(RenderState &state, uint8_t c, bool literal) {
    if (strike_run_is_text(state, c, literal)) return strike_run_as_text(state, c, literal);
    // Stray delimiters count only when the closing run follows them at once.
    if (literal || c != state.em.run.delimiter) state.word.stray_delims = 0;
    if (state.em.after_break) {
        if (!literal && (c == ' ' || c == '\t' || c == '\n')) return Result::ok;
        state.em.after_break = false;
    }
    const bool blank = !literal && is_white(c);
    bool done = false;
    TAVLO_TRY(nested_run_step(state, c, literal, blank, done));
    if (done) return Result::ok;
    TAVLO_TRY(inside_nested_step(state, c, literal, blank, done));
    if (done) return Result::ok;
    if (!literal && c == state.em.run.delimiter) return span_delimiter(state);
    if (!literal && (c == '[' || c == '<')) return link_in_span(state, c);
    TAVLO_TRY(unmatched_closing_step(state, c, blank, done));
    if (done) return Result::ok;
    const uint8_t other = state.em.run.delimiter == '*' ? '_' : '*';
    if (!literal && c == other) return other_delimiter(state, c);
    if (!literal && c == '\n') {
        TAVLO_TRY(release_closing_run(state));
        state.em.after_break = true;
        c = ' ';
    }
    if (!literal && c == ' ' && state.em.phase != EmphasisPhase::streaming) {
        if (state.em.text.length > 0 && failed(write_first_word(state, false, 0))) return Result::failed;
        return put_inline_char(state, ' ');
    }
    return em_content(state, c);
}

}  // namespace

const char *current_em_style(RenderState &state) {
    if (state.em.style != nullptr) return state.em.style;
    int n = state.em.run.open;
    const char *style = run_style(state, n);
    ByteBuffer &held = state.em.text;
    if (n == 2 && held.length > 2 && state.em.run.delimiter != '~') {
        const char first = held.data[0];
        const char last = held.data[held.length - 1];
        if ((first == '_' || first == '*') && first == last) {
            style = style_strong_emphasis(state.theme);
            std::memmove(held.data, held.data + 1, held.length - 2);
            held.length -= 2;
            held.data[held.length] = '\0';
        }
    }
    // Boring output keeps the style for the layout decisions; only the
    // writers leave its bytes out.
    if (!state.settings.boring) style = compose_heading(state, style, state.em.run.composed);
    state.em.style = style;
    return style;
}

void open_emphasis(RenderState &state, uint8_t delimiter) {
    clear_emphasis(state);
    // Waits: the run's meaning depends on the bytes up to its closing run.
    state.scan_state = ScanState::emphasis;
    state.em.run.delimiter = delimiter;
    state.em.run.open = 1;
    state.em.mid_word = state.word.bytes.length > 0;
}

Result emphasis_byte(RenderState &state, uint8_t c) {
    if (state.lookahead.escape_pending) {
        state.lookahead.escape_pending = false;
        if (is_escapable(c)) return em_core(state, c, true);
        TAVLO_TRY(em_core(state, '\\', true));
        if (state.scan_state != ScanState::emphasis) return plain_byte(state, c);
    }
    if (c == '\\') {
        state.lookahead.escape_pending = true;
        return Result::ok;
    }
    return em_core(state, c, false);
}

Result finish_emphasis(RenderState &state) {
    if (state.lookahead.escape_pending) {
        state.lookahead.escape_pending = false;
        TAVLO_TRY(em_core(state, '\\', true));
    }
    if (state.scan_state != ScanState::emphasis) return Result::ok;
    if (state.em.inner.delimiter != 0 && state.em.inner.open == 0 && state.em.inner.close > 0) {
        const uint8_t d = state.em.inner.delimiter;
        const int k = state.em.inner.close;
        clear_inner(state);
        TAVLO_TRY(em_content_run(state, d, k));
    }
    if (state.em.inner.open > 0 && failed(abandon_nested(state))) return Result::failed;
    if (state.em.phase == EmphasisPhase::opening_run && state.em.text.length == 0) {
        return delimiters_as_text(state);
    }
    if (state.em.run.close > 0 && failed(release_closing_run(state))) return Result::failed;
    if (state.em.run.delimiter == '~' && state.em.phase != EmphasisPhase::streaming) {
        return unclosed_strike_as_text(state);
    }
    if (state.em.phase != EmphasisPhase::streaming) {
        TAVLO_TRY(write_first_word(state, true, 0));
    } else if (state.word.bytes.length > 0) {
        state.carry.span_ends_with_word = true;
        if (!state.settings.boring && state.carry.active_style == nullptr && state.carry.pending_style == nullptr) {
            state.carry.pending_style = current_em_style(state);
        }
    } else {
        end_span_style(state);
    }
    clear_emphasis(state);
    state.word.clear_style();
    state.scan_state = ScanState::plain;
    return Result::ok;
}

Result offer_closed_emphasis(RenderState &state, uint8_t c, bool from_plain, bool &joined) {
    joined = false;
    if (!state.em.closed) return Result::ok;
    const bool writes = state.em.mid_word || c == ' ' || c == '\n' ||
                        (from_plain && (c == '*' || c == '_' || c == '`' || c == '[' || c == '<'));
    if (writes) return write_closed_emphasis(state);
    if (from_plain) return Result::ok;
    // Any other byte is gathered right after the held word: the two form one
    // word whose head is styled.
    const char *style = current_em_style(state);
    const std::size_t length = state.em.text.length;
    TAVLO_TRY(gather_bytes(state, state.em.text.data, length));
    if (is_empty_style(style)) {
        clear_emphasis(state);
        return Result::ok;
    }
    state.word.style = style;
    state.word.style_split = true;
    state.word.style_end = state.word.bytes.length;
    clear_emphasis(state);
    state.em.joined_word = true;
    joined = true;
    return Result::ok;
}

Result write_closed_emphasis(RenderState &state) {
    if (!state.em.closed) return Result::ok;
    state.em.closed = false;
    TAVLO_TRY(write_first_word(state, true, 0));
    clear_emphasis(state);
    return Result::ok;
}

void return_to_emphasis(RenderState &state) {
    state.scan_state = ScanState::emphasis;
    state.em.phase = EmphasisPhase::streaming;
    if (!state.settings.boring) {
        const char *style = current_em_style(state);
        state.carry.switch_to(is_empty_style(style) ? nullptr : style);
    }
}

}  // namespace tavlo::inl
