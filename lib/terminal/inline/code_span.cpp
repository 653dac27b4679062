// Code spans: backtick runs, the held content, and the span written whole
// (never broken, shortened with "…" when wider than a line).
#include <cstring>

#include "core/display_width.h"
#include "core/emitter.h"
#include "core/line_scan.h"
#include "core/saturating.h"
#include "terminal/inline/inline_internal.h"
#include "terminal/line_output.h"
#include "terminal/render_state.h"
#include "terminal/text_writer.h"
#include "terminal/word_wrap.h"
#include "themes/themes.h"

namespace tavlo::inl {
namespace {

constexpr char kEllipsis[] = "\xE2\x80\xA6";

// Drops the held content and both backtick counts and returns to plain scanning, whether the span
// was written or given up.
void clear_code(RenderState &state) {
    state.construct.code_text.length = 0;
    state.construct.code_open_run = 0;
    state.construct.code_close_run = 0;
    state.scan_state = ScanState::plain;
}

Result write_backticks(RenderState &state, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i) {
        TAVLO_TRY(put_inline_char(state, '`'));
    }
    return Result::ok;
}

bool word_is_bracket(const RenderState &state) {
    if (state.word.bytes.length == 0) return false;
    const char last = state.word.bytes.data[state.word.bytes.length - 1];
    return last == '[' || last == '{' || last == '(';
}

// One space is stripped from each end only when the content is at least three bytes long, starts
// and ends with a space, and is not all spaces. So " a " shows as "a", while "   " and " a" stay
// as they are.
Result write_code_span(RenderState &state) {
    const char *text = state.construct.code_text.data;
    std::size_t length = state.construct.code_text.length;
    if (length >= 3 && text[0] == ' ' && text[length - 1] == ' ') {
        bool other = false;
        for (std::size_t i = 0; i < length; ++i) {
            if (text[i] != ' ') other = true;
        }
        if (other) {
            ++text;
            length -= 2;
        }
    }
    TAVLO_TRY(write_closed_emphasis(state));
    // A held-back "(" goes inside the span's piece and adds one column to its width.
    const bool paren = state.construct.paren_owed;
    state.construct.paren_owed = false;
    // Printable ASCII, as code mostly is, takes a column a byte: the text is
    // classified once, in blocks as far as its buffer goes.
    const ByteBuffer &code = state.construct.code_text;
    // The bytes from text to the end of the buffer, so the block classification may read past
    // `length` but never past the buffer. After stripping, text is one byte past data.
    const std::size_t readable = code.capacity - static_cast<std::size_t>(text - code.data);
    const bool printable = scan::ascii_facts(text, length, readable).printable;
    // For example, printable "abc" is 3 columns, or 4 with an owed "(".
    const int width = (printable ? width_of_count(length) : text_width(text, length)) + (paren ? 1 : 0);
    if (!state.settings.unfitted_code_spans) {
        if (state.word.bytes.length > 0) {
            // The span stays with the word before it (an opening bracket).
            TAVLO_TRY(commit_word(state, word_is_bracket(state) ? width : 0));
        } else if (failed(commit_and_owe_space(state, width))) {
            return Result::failed;
        }
        // The line breaks before the span only when it already has content past its start. A span
        // that begins a line never breaks; it is shortened below instead.
        if (state.settings.wrap_limit > 0 && state.line.column > content_start(state) &&
            state.line.column + width > state.settings.wrap_limit) {
            TAVLO_TRY(break_line(state));
        }
    } else if (failed(commit_and_owe_space(state, 0))) {
        return Result::failed;
    }
    std::size_t shown = length;
    bool shortened = false;
    const int available = available_width(state);
    if (!state.settings.unfitted_code_spans && available > 0 && width > available) {
        // One column is left for the ellipsis and one for the "(". For example, with 10 available
        // and width 15 (with paren), budget = 8, so "(" plus 8 columns plus the ellipsis fill the
        // 10 columns.
        const int budget = available - 1 - (paren ? 1 : 0);
        shown = budget > 0 ? fit_prefix(text, length, budget) : 0;
        shortened = true;
    }
    TAVLO_TRY(write_margin(state));
    // The whole span is built in one buffer and held as one output.
    ByteBuffer &piece = state.link.segment_text;
    piece.length = 0;
    const bool styled = !state.settings.boring;
    Result rc = Result::ok;
    // A pending reset or quote text style is closed first, so the span does not inherit it.
    if (styled && (state.carry.reset_needed || state.quote.quote_text_on)) {
        rc |= append(state, piece, kStyleReset, kStyleResetLength);
        state.quote.quote_text_on = false;
    }
    // The span writes its own style, so no carried style remains in force after it.
    state.carry.reset_needed = false;
    state.carry.pending_style = nullptr;
    state.carry.active_style = nullptr;
    if (paren) rc |= append(state, piece, "(", 1);
    if (styled) {
        const char *style = style_code_span(state.theme);
        rc |= append(state, piece, style, std::strlen(style));
    }
    rc |= append_text_to(state, piece, text, shown);
    if (shortened) rc |= append(state, piece, kEllipsis, std::strlen(kEllipsis));
    TAVLO_TRY(rc);
    const int start = state.line.column;
    TAVLO_TRY(hold_output(state, piece.data, piece.length));
    state.link.held_start_column = start;
    if (paren) advance_column(state, "(", 1);
    advance_column_known(state, text, shown, printable);
    if (shortened) advance_column(state, kEllipsis, std::strlen(kEllipsis));
    state.carry.reset_needed = true;  // boring output writes no reset but places the next space alike
    state.block.heading_restyle = state.block.in_heading() && styled;
    clear_code(state);
    return Result::ok;
}

}  // namespace

// Scans one byte of a code span. code_open counts the opening backticks, code_text gathers the
// content, and code_close counts a closing run. The span is written as soon as the closing run
// equals the opening run. A line feed in any state gives up the span and writes it literally,
// followed by the line feed.
Result code_span_byte(RenderState &state, uint8_t c) {
    switch (state.scan_state) {
        case ScanState::code_open:
            if (c == '`') {
                ++state.construct.code_open_run;
                return Result::ok;
            }
            if (c == '\n') {
                TAVLO_TRY(finish_code_span(state));
                return put_inline_char(state, c);
            }
            state.scan_state = ScanState::code_text;
            return append_byte(state, state.construct.code_text, c);
        case ScanState::code_text:
            if (c == '`') {
                state.construct.code_close_run = 1;
                // With a single opening backtick, the first backtick after content closes the
                // span, as in "`a`".
                if (state.construct.code_open_run == 1) return write_code_span(state);
                state.scan_state = ScanState::code_close;
                return Result::ok;
            }
            if (c == '\n') {
                TAVLO_TRY(finish_code_span(state));
                return put_inline_char(state, c);
            }
            return append_byte(state, state.construct.code_text, c);
        case ScanState::code_close:
            if (c == '`') {
                ++state.construct.code_close_run;
                if (state.construct.code_close_run == state.construct.code_open_run) return write_code_span(state);
                return Result::ok;
            }
            if (c == '\n') {
                TAVLO_TRY(finish_code_span(state));
                return put_inline_char(state, c);
            }
            // A closing run too short to close becomes content. For example, in "``a`b``" the lone
            // "`" is put back before "b", and the final two backticks close the span.
            for (uint64_t i = 0; i < state.construct.code_close_run; ++i) {
                TAVLO_TRY(append_byte(state, state.construct.code_text, '`'));
            }
            state.construct.code_close_run = 0;
            state.scan_state = ScanState::code_text;
            return append_byte(state, state.construct.code_text, c);
        default:
            return Result::ok;
    }
}

// Gives up an unclosed span and writes it as plain inline text: any owed "(", the opening
// backticks, the content and a partial closing run. Content is skipped in code_open, where none
// was gathered.
Result finish_code_span(RenderState &state) {
    const ScanState s = state.scan_state;
    const uint64_t open = state.construct.code_open_run;
    // A closing run is only pending in code_close; elsewhere it counts as none.
    const uint64_t close = s == ScanState::code_close ? state.construct.code_close_run : 0;
    if (state.construct.paren_owed) {
        state.construct.paren_owed = false;
        state.scan_state = ScanState::plain;
        TAVLO_TRY(put_inline_char(state, '('));
    }
    state.scan_state = ScanState::plain;
    TAVLO_TRY(write_backticks(state, open));
    if (s != ScanState::code_open &&
        failed(put_inline_bytes(state, state.construct.code_text.data, state.construct.code_text.length))) {
        return Result::failed;
    }
    TAVLO_TRY(write_backticks(state, close));
    clear_code(state);
    return Result::ok;
}

}  // namespace tavlo::inl
