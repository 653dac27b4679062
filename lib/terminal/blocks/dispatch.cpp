// Token dispatch of the terminal renderer: running text, line breaks,
// paragraph ends, headings, block quotes, rules, code block bounds, charts
// and the end of the document. Blank lines between blocks come only from
// pending_breaks, raised by block ends and paid by the next block.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/char_class.h"
#include "core/emitter.h"
#include "terminal/blocks/block_handlers.h"
#include "terminal/blocks/document_text.h"
#include "terminal/blocks/terminal_renderer.h"
#include "terminal/inline/inline_formatter.h"
#include "terminal/line_output.h"
#include "terminal/render_state.h"
#include "terminal/text_writer.h"
#include "terminal/word_wrap.h"
#include "themes/themes.h"

namespace tavlo {
namespace {

constexpr std::size_t kHeadingMarkBuffer = 48;

using chars::is_blank;

void owe_breaks(RenderState &state, int count) {
    state.block.pending_breaks = std::max(state.block.pending_breaks, count);
}

// A quote level that compresses the prefix while the line holds nothing
// but the prefix adds no marker: the line's prefix is drawn anew, compressed,
// before its first text.
bool defers_deep_level(const RenderState &state) {
    if (state.quote.quote_depth < 1 || state.quote.quote_depth == INT32_MAX) return false;
    if (!quote_prefix_compressed(state, state.quote.quote_depth + 1)) return false;
    if (state.quote.quote_redraw_owed) return true;
    return state.word.bytes.length == 0 &&
           state.line.column - state.settings.margin_left <= quote_markers_end(state);
}

bool all_blanks(const token &tok) {
    for (uint64_t i = 0; i < tok.length; ++i) {
        if (!is_blank(tok.text[i])) return false;
    }
    return true;
}

// A space with no paragraph to go to: the soft break of a paragraph line
// that a heading, a quote or a code block interrupted belongs to the ended
// paragraph and would otherwise start the next one with a blank.
bool drops_space(const RenderState &state) {
    return !state.block.paragraph_has_text && !state.block.in_heading() && !state.item.in_list_item &&
           !state.quote.in_quote && !state.block.in_code_block() && !state.quote.quote_closed_open_line;
}

Result running_text(RenderState &state, const token &tok) {
    if (tok.kind != TOKEN_CODE_TEXT) state.code.line_end_settled = false;
    if (state.quote.quote_redraw_owed && tok.kind != TOKEN_SPACE) {
        state.line.pending_space = false;
        TAVLO_TRY(quote_start_line(state));
    }
    if (state.item.marker_pending && failed(write_pending_marker(state))) return Result::failed;
    if (state.item.drop_next_space) {
        state.item.drop_next_space = false;
        if (tok.kind == TOKEN_SPACE) return Result::ok;
    }
    if (tok.kind == TOKEN_SPACE && drops_space(state)) return Result::ok;
    if (!state.quote.in_quote && !state.quote.quote_closed_open_line) state.quote.quote_indent = 0;
    if (state.block.pending_breaks > 0 || state.quote.list_quote_state != ListQuoteState::none) {
        TAVLO_TRY(separate_block(state));
    }
    // Blanks alone (the indentation the parser sends before a block inside
    // a list item) start no paragraph: the block is written after them.
    if (!state.block.in_heading() && !state.item.in_list_item && !state.quote.in_quote && !state.block.in_code_block() &&
        !all_blanks(tok)) {
        state.block.paragraph_has_text = true;
    }
    return feed_document_text(state, tok.kind == TOKEN_CODE_TEXT, tok.text,
                              static_cast<std::size_t>(tok.length));
}

// True when running_text would go straight to the inline scanner or the
// code line for its token: nothing to write or to separate first.
bool running_text_is_direct(const RenderState &state) {
    return !state.quote.quote_redraw_owed && state.quote.held_levels == 0 &&
           !state.item.marker_pending && !state.item.drop_next_space &&
           state.block.pending_breaks <= 0 && state.quote.list_quote_state == ListQuoteState::none;
}

// The settings running_text and render_token make for every text token.
void note_running_text(RenderState &state) {
    state.quote.quote_prefix_written = false;
    if (!state.quote.in_quote && !state.quote.quote_closed_open_line) state.quote.quote_indent = 0;
    if (!state.block.in_heading() && !state.item.in_list_item && !state.quote.in_quote && !state.block.in_code_block()) {
        state.block.paragraph_has_text = true;
    }
}

// The line that holds only a quote marker, owed after a list item that
// ended inside a quote.
Result write_blank_quote_line(RenderState &state) {
    TAVLO_TRY(commit_word(state, 0));
    TAVLO_TRY(write_spaces(state, state.quote.blank_quote_indent));
    if (state.carry.reset_needed) {
        state.carry.reset_needed = false;
        TAVLO_TRY(write_reset(state));
    }
    TAVLO_TRY(write_quote_marker(state, false));
    state.quote.blank_quote_indent = 0;
    state.line.start_new_line();
    TAVLO_TRY(emit_bytes(state.emitter, "\n", 1));
    state.line.start_new_line();
    return Result::ok;
}

Result line_break(RenderState &state, const token &tok) {
    // A code line with nothing else to settle.
    if (state.code.line_end_settled && is_quiet_code_line_end(state)) return write_quiet_code_line(state);
    TAVLO_TRY(write_pending_marker(state));
    if (tok.param == -1 && state.item.in_list_item && !state.block.in_code_block()) {
        // The item's text may go on in its next line; the word before this
        // line end is complete either way.
        return inline_line_ended(state);
    }
    const bool emphasis = inline_emphasis_pending(state);
    if (!(emphasis && !state.block.in_code_block())) {
        TAVLO_TRY(flush_code_line(state));
        TAVLO_TRY(finish_inline(state));
        if (state.block.block_style_open) {
            TAVLO_TRY(write_reset(state));
            state.block.block_style_open = false;
        }
    }
    if (emphasis) {
        if (!state.block.in_code_block()) return inline_release_emphasis_as_space(state);
        state.code.restart_lead();
    } else if (state.quote.blank_quote_indent > 0) {
        if (!state.block.in_code_block()) return write_blank_quote_line(state);
        state.code.restart_lead();
    } else if (state.quote.quote_continues) {
        if (!state.block.in_code_block()) {
            TAVLO_TRY(commit_word(state, 0));
            return state.block.in_heading() ? break_line(state) : quote_start_line(state);
        }
        state.code.restart_lead();
    } else if (state.item.in_list_item || state.block.in_code_block()) {
        if (state.block.in_code_block()) {
            state.code.restart_lead();
        } else {
            if (state.line.column == 0) {
                if (state.item.item_blank_line) return Result::ok;
                state.item.item_blank_line = true;
            } else {
                state.item.item_blank_line = false;
            }
            state.item.drop_next_space = true;
        }
    }
    const bool code = state.block.in_code_block();
    TAVLO_TRY(commit_and_end_line(state));
    // Every code line end above settled the inline text and the word.
    state.code.line_end_settled = code;
    return Result::ok;
}

// Paragraph end, steps after the shared prologue.
Result close_paragraph(RenderState &state) {
    if (state.quote.quote_closed_open_line) {
        if (state.quote.quote_continues) {
            state.quote.list_quote_state = ListQuoteState::ended_in_item;
        } else {
            if (state.line.column > 0) TAVLO_TRY(commit_and_end_line(state));
            state.quote.close_open_line();
            owe_breaks(state, 1);
        }
    } else if (state.block.paragraph_has_text) {
        state.block.paragraph_has_text = false;
        state.quote.quote_continues = false;
        owe_breaks(state, 2);
    } else {
        state.quote.quote_continues = false;
    }
    return Result::ok;
}

Result paragraph_end(RenderState &state) {
    if (state.block.in_code_block()) note_blank_code_line(state);
    TAVLO_TRY(write_pending_marker(state));
    TAVLO_TRY(flush_code_line(state));
    TAVLO_TRY(finish_inline(state));
    // Nothing after the paragraph changes its last word.
    TAVLO_TRY(commit_word(state, 0));
    return close_paragraph(state);
}

Result heading_start(RenderState &state, const token &tok) {
    TAVLO_TRY(flush_code_line(state));
    TAVLO_TRY(end_open_paragraph(state, true));
    TAVLO_TRY(separate_block(state));
    TAVLO_TRY(commit_and_owe_space(state, 1));
    const int level = (tok.param >= 1 && tok.param <= 6) ? tok.param : 1;
    state.block.paragraph_has_text = false;
    state.block.text_block = TextBlock::heading;
    state.block.heading_span_ended = false;
    state.block.heading_level = level;
    TAVLO_TRY(write_margin(state));
    // The announcement (for a capture), the style and the marks leave as
    // one piece; in boring output the marks are text like any other.
    char marks[kHeadingMarkBuffer];
    std::size_t length = 0;
    if (state.settings.mark_headings) {
        std::copy(kHeadingMark.begin(), kHeadingMark.end(), marks);
        length = kHeadingMark.size();
    }
    if (!state.settings.boring) {
        const std::string_view style = style_heading(state.theme, level);
        if (style.size() > kHeadingMarkBuffer - length - static_cast<std::size_t>(level)) {
            return Result::failed;
        }
        std::copy(style.begin(), style.end(), marks + length);
        length += style.size();
        std::fill(marks + length, marks + length + level, '#');
        length += static_cast<std::size_t>(level);
    }
    if (length > 0) TAVLO_TRY(emit_bytes(state.emitter, marks, length));
    if (state.settings.boring) {
        for (int i = 0; i < level; ++i) {
            TAVLO_TRY(inline_feed(state, "#", 1));
        }
    } else {
        state.line.column += level;
        state.line.last_byte = '#';
    }
    TAVLO_TRY(inline_feed(state, " ", 1));
    TAVLO_TRY(commit_and_owe_space(state, 1));
    if (!state.settings.boring) {
        TAVLO_TRY(write_reset(state));
        state.block.heading_restyle = true;
    }
    return Result::ok;
}

Result heading_end(RenderState &state) {
    TAVLO_TRY(flush_code_line(state));
    TAVLO_TRY(finish_inline(state));
    TAVLO_TRY(commit_word(state, 0));
    state.block.text_block = TextBlock::running;
    state.block.heading_span_ended = false;
    // An empty heading never wrote its text: its style must not carry over
    // to the next block.
    state.block.heading_restyle = false;
    // With nothing left to write before the line end, the reset goes with it.
    const bool settled = state.word.bytes.length == 0 && state.held_output.bytes.length == 0;
    if (!settled) TAVLO_TRY(write_reset(state));
    state.carry.reset_needed = false;
    state.carry.active_style = nullptr;
    state.carry.pending_style = nullptr;
    if (!state.quote.in_quote) owe_breaks(state, 1);
    return settled ? reset_and_end_line(state) : commit_and_end_line(state);
}

// One quote marker at the cursor; the text after it is owed a space.
Result draw_quote_marker(RenderState &state) {
    TAVLO_TRY(write_quote_marker(state, false));
    state.line.pending_space = true;
    state.line.pending_space_plain = false;
    return Result::ok;
}

Result quote_start(RenderState &state, const token &tok) {
    if (state.quote.held_levels > 0) {
        state.quote.enter_level();
        saturating_increment(state.quote.held_levels);
        state.quote.settled = QuoteSettled::text;
        return Result::ok;
    }
    if (state.quote.rejoin_next_level()) {
        state.quote.settled = QuoteSettled::text;
        return Result::ok;
    }
    TAVLO_TRY(flush_code_line(state));
    if (!state.quote.quote_closed_open_line &&
        state.quote.list_quote_state == ListQuoteState::none) {
        TAVLO_TRY(end_open_paragraph(state, true));
    }
    if (state.quote.list_quote_state != ListQuoteState::none) {
        // The quote goes on after its paragraph: each level opens again, so
        // the next line is drawn as deep as the quote is.
        state.quote.list_quote_state = ListQuoteState::goes_on;
        state.quote.enter_level();
        return Result::ok;
    }
    if (state.quote.quote_closed_open_line) {
        state.quote.quote_closed_open_line = false;
        if (tok.param > 0) {
            if (state.line.column > 0) TAVLO_TRY(commit_and_end_line(state));
        } else if (state.line.column != 0) {
            // The quoted paragraph goes on: the two source lines join.
            state.quote.rejoin_first_level();
            if (state.quote.quote_prefix_written) {
                state.quote.quote_prefix_written = false;
            } else if (inline_emphasis_pending(state)) {
                return inline_release_emphasis_as_space(state);
            } else {
                const bool after_marker = state.line.column - state.settings.margin_left ==
                                              state.quote.quote_indent + 2 &&
                                          state.line.last_byte == ' ' && !state.line.pending_space;
                if (!after_marker) {
                    if (state.quote.quote_text_on) {
                        state.quote.quote_text_on = false;
                        TAVLO_TRY(write_reset(state));
                    }
                    state.line.pending_space = true;
                    state.line.pending_space_plain = true;
                }
            }
            return Result::ok;
        }
    }
    const int old_indent = state.quote.quote_indent;
    const bool old_in_quote = state.quote.in_quote;
    const bool line_starts_quote = state.quote.quote_depth == 0;
    TAVLO_TRY(separate_block(state));
    if (defers_deep_level(state)) {
        state.quote.enter_level_undrawn();
        state.line.pending_space = false;
        return Result::ok;
    }
    TAVLO_TRY(commit_and_owe_space(state, 1));
    state.quote.enter_level();
    if (old_indent > 0 && state.line.column == 0) {
        TAVLO_TRY(write_spaces(state, old_indent));
    }
    if (!old_in_quote) state.quote.quote_indent = state.line.column - margin_written(state);
    if (line_starts_quote) {
        // More levels may follow on this line.
        state.quote.held_levels = 1;
        return Result::ok;
    }
    return draw_quote_marker(state);
}

// Draws the markers of the levels this line opened, now that its depth is
// known: one marker per level, or the compressed prefix when that many
// would not fit.
Result draw_held_levels(RenderState &state) {
    const int levels = std::exchange(state.quote.held_levels, 0);
    if (quote_prefix_compressed(state, levels)) {
        TAVLO_TRY(write_quote_prefix(state, levels, 0, 0, false));
        state.line.pending_space = true;
        state.line.pending_space_plain = false;
        return Result::ok;
    }
    for (int level = 0; level < levels; ++level) {
        if (level > 0) TAVLO_TRY(commit_and_owe_space(state, 1));
        TAVLO_TRY(draw_quote_marker(state));
    }
    return Result::ok;
}

// One quote level closes. `settled`: the level closed just before it left
// the code line, the inline text and the word settled.
Result quote_end(RenderState &state, bool settled) {
    const bool emphasis = inline_emphasis_pending(state);
    if (!settled) {
        TAVLO_TRY(flush_code_line(state));
        if (!emphasis) TAVLO_TRY(finish_inline(state));
        // While a span is open its gathered word is the span's: it is written
        // when the span's runs are settled, never ahead of them.
        if (!emphasis) TAVLO_TRY(commit_word(state, 0));
    }
    // The line holds nothing but the markers of every open level (and the
    // space owed after them): an empty quote line, as deep as the quote.
    // (Looked at only where it decides, and before the level leaves.)
    const bool only_markers = !emphasis && state.line.column != 0 && state.line.pending_space &&
                              state.line.column - state.settings.margin_left <= quote_markers_end(state) - 1;
    state.quote.leave_level();
    if (!emphasis) {
        if (state.line.column == 0) {
            state.quote.close_open_line();
            if (state.quote.quote_depth == 0) state.quote.quote_indent = 0;
            state.quote.settled = QuoteSettled::all;
            return Result::ok;
        }
        if (only_markers) {
            state.line.pending_space = false;
            state.line.pending_space_plain = false;
            state.quote.close_open_line();
            return commit_and_end_line(state);
        }
    }
    state.quote.close_level_on_open_line();
    state.quote.settled = QuoteSettled::all;
    return Result::ok;
}

Result code_start(RenderState &state, const token &tok) {
    TAVLO_TRY(flush_code_line(state));
    TAVLO_TRY(finish_inline(state));
    TAVLO_TRY(end_open_paragraph(state, true));
    if (state.item.in_list_item) {
        // A code block inside an item starts below the item's text.
        TAVLO_TRY(write_pending_marker(state));
        TAVLO_TRY(commit_word(state, 0));
        if (state.line.column > 0) TAVLO_TRY(end_line(state));
    }
    TAVLO_TRY(separate_block(state));
    state.code.restart_lead();
    state.block.text_block = TextBlock::code_block;
    start_code_colouring(state, tok);
    return Result::ok;
}

Result code_end(RenderState &state) {
    TAVLO_TRY(flush_code_line(state));
    TAVLO_TRY(finish_inline(state));
    if (state.block.block_style_open) {
        TAVLO_TRY(write_reset(state));
        state.block.block_style_open = false;
    }
    state.block.text_block = TextBlock::running;
    end_code_colouring(state);
    state.code.restart_lead();
    owe_breaks(state, 1);
    return Result::ok;
}

// A heading underline ("===" or "---" under a paragraph line, level 1 or
// 2): the line above is written already, so it is underlined as wide as its
// text, in the heading style, on a line of its own.
Result underline_paragraph(RenderState &state, int level) {
    TAVLO_TRY(finish_inline(state));
    TAVLO_TRY(commit_word(state, 0));
    // Unwrapped output (the page) has no line to measure against: at most
    // as wide as a terminal's usual line.
    constexpr int kUnwrappedMost = 80;
    int width = state.line.column - prefix_column(state);
    if (state.settings.wrap_limit <= 0 && width > kUnwrappedMost) width = kUnwrappedMost;
    if (!state.block.paragraph_has_text || width <= 0) return Result::ok;
    // 16 box-drawing lines of three bytes each per piece.
    constexpr std::string_view kDouble = "\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550"
                                         "\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550";
    constexpr std::string_view kSingle = "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500"
                                         "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500";
    const std::string_view lines = level == 1 ? kDouble : kSingle;
    TAVLO_TRY(break_line(state));
    const char *style = state.settings.boring ? "" : style_heading(state.theme, level);
    for (int left = width; left > 0; left -= 16) {
        const std::size_t bytes = static_cast<std::size_t>(left < 16 ? left : 16) * 3;
        const Result rc = left == width ? put_styled_run(state, style, lines.data(), bytes)
                                     : put_run(state, lines.data(), bytes);
        TAVLO_TRY(rc);
    }
    return write_reset(state);
}

Result rule(RenderState &state, const token &tok) {
    TAVLO_TRY(flush_code_line(state));
    if (state.settings.extended && (tok.param == 1 || tok.param == 2) && !state.block.in_heading() && !state.block.in_code_block()) {
        TAVLO_TRY(underline_paragraph(state, tok.param));
    }
    TAVLO_TRY(end_open_paragraph(state, false));
    return commit_word(state, 0);
}

// Text of the renderer's own, given to render_token as the parser would
// give it: runs of blanks as TOKEN_SPACE, the rest as TOKEN_TEXT, each
// ASCII punctuation byte behind a backslash when `literal`.
Result own_text(RenderState &state, std::string_view text, bool literal) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool blank = is_blank(c);
        if (!blank && literal && is_escapable(static_cast<uint8_t>(c))) {
            const token escape{TOKEN_TEXT, "\\", 1, 0};
            TAVLO_TRY(dispatch_token(state, escape));
        }
        const token tok{blank ? TOKEN_SPACE : TOKEN_TEXT, text.data() + i, 1, 0};
        TAVLO_TRY(dispatch_token(state, tok));
    }
    return Result::ok;
}

// A link reference definition (with the extensions): kept for the
// reference links after it and shown as "[label] → destination", the
// destination as an address when it is one.
Result link_definition(RenderState &state, const token &tok) {
    if (!state.settings.extended || tok.text == nullptr) return Result::ok;
    const std::string_view text(tok.text, tok.length);
    const std::size_t split = std::min<std::size_t>(static_cast<std::size_t>(std::max(tok.param, 0)), text.size());
    const std::string_view label = text.substr(0, split);
    const std::string_view destination = text.substr(split);
    TAVLO_TRY(finish_inline(state));
    TAVLO_TRY(inline_define_link(state, label, destination));
    const bool address = destination.find("://") != std::string_view::npos;
    TAVLO_TRY(own_text(state, "[", true));
    TAVLO_TRY(own_text(state, label, true));
    TAVLO_TRY(own_text(state, "] \u2192 ", true));
    if (address) TAVLO_TRY(own_text(state, "<", false));
    TAVLO_TRY(own_text(state, destination, !address));
    return address ? own_text(state, ">", false) : Result::ok;
}

Result document_end(RenderState &state) {
    TAVLO_TRY(flush_code_line(state));
    TAVLO_TRY(finish_inline(state));
    if (state.quote.quote_closed_open_line) {
        state.quote.close_open_line();
        state.quote.quote_indent = 0;
        return commit_and_end_line(state);
    }
    state.quote.quote_indent = 0;
    return Result::ok;
}

}  // namespace

Result separate_block(RenderState &state) {
    if (state.quote.list_quote_state == ListQuoteState::ended_in_item) {
        state.quote.list_quote_state = ListQuoteState::none;
        if (state.quote.quote_closed_open_line && state.line.column > 0) {
            TAVLO_TRY(commit_word(state, 0));
            TAVLO_TRY(end_line(state));
        }
        state.quote.close_open_line();
        owe_breaks(state, 1);
    } else if (state.quote.list_quote_state == ListQuoteState::goes_on) {
        state.quote.list_quote_state = ListQuoteState::none;
        state.quote.resume();
        if (state.quote.quote_closed_open_line && state.line.column > 0) {
            TAVLO_TRY(commit_word(state, 0));
            TAVLO_TRY(end_line(state));
        }
        TAVLO_TRY(quote_start_line(state));
        state.quote.quote_closed_open_line = false;
        return Result::ok;
    }
    while (state.block.pending_breaks > 0) {
        TAVLO_TRY(commit_and_end_line(state));
        state.block.pending_breaks -= 1;
    }
    return Result::ok;
}

Result end_open_paragraph(RenderState &state, bool restart_quote_line) {
    if (state.block.paragraph_has_text || state.quote.quote_closed_open_line) {
        TAVLO_TRY(finish_inline(state));
        return close_paragraph(state);
    }
    if (!state.quote.in_quote || state.block.in_heading() || state.block.in_code_block()) return Result::ok;
    // Inside a quote: a block that follows quoted text on the same quote line
    // starts after an empty quoted line, as after a quoted blank line.
    TAVLO_TRY(finish_inline(state));
    TAVLO_TRY(commit_word(state, 0));
    if (state.quote.quote_redraw_owed || state.line.column - state.settings.margin_left <= quote_markers_end(state)) {
        return Result::ok;
    }
    state.line.pending_space = false;
    state.line.pending_space_plain = false;
    TAVLO_TRY(end_line(state));
    TAVLO_TRY(
        write_quote_prefix(state, state.quote.start_levels(), state.quote.quote_indent, 0, false));
    if (restart_quote_line) return quote_start_line(state);
    return end_line(state);
}

Result dispatch_token(RenderState &state, const token &tok) {
    const int32_t kind = tok.kind;
    // Every kind of token but code text and line ends ends a code block's
    // quiet (CodeLine::line_end_settled) on its path below.
    // Quote levels opening or closing one after another (a deep quote's
    // line): what the one before settled is settled still. Levels held
    // back at the line start are drawn before one closes.
    if (state.quote.settled != QuoteSettled::nothing) {
        state.code.line_end_settled = false;
        const QuoteSettled settled = std::exchange(state.quote.settled, QuoteSettled::nothing);
        if (kind == TOKEN_QUOTE_START) return quote_start(state, tok);
        if (kind == TOKEN_QUOTE_END && state.quote.held_levels == 0) {
            return quote_end(state, settled == QuoteSettled::all);
        }
    }
    if (state.quote.held_levels > 0 && kind != TOKEN_QUOTE_START) {
        state.code.line_end_settled = false;
        TAVLO_TRY(draw_held_levels(state));
    }
    if (!continues_document_text(state, kind)) {
        // A soft line end touches no block state: the running text goes on.
        // A character cut at the line end is decided with the next text.
        if (kind == TOKEN_SOFT_LINE_END) {
            state.code.line_end_settled = false;
            return state.text_carry.length > 0 ? Result::ok : inline_line_ended(state);
        }
        TAVLO_TRY(settle_document_text(state));
    }
    const bool text = kind == TOKEN_TEXT || kind == TOKEN_SPACE || kind == TOKEN_CODE_TEXT;
    if (!text) {
        if (kind != TOKEN_LINE_BREAK) {
            state.code.line_end_settled = false;
        } else if (state.code.line_end_settled && is_quiet_code_line_end(state)) {
            // A code line after a settled one: only code text came since
            // the inline text was last flushed, so nothing waits in it.
            state.quote.quote_prefix_written = false;
            state.quote.rejoin_levels = 0;
            return write_quiet_code_line(state);
        }
        TAVLO_TRY(inline_flush_deferred(state));
    }
    if (kind != TOKEN_QUOTE_START && kind != TOKEN_QUOTE_END) {
        state.quote.quote_prefix_written = false;
        state.quote.rejoin_levels = 0;
    }
    // The kinds most tokens are, tested before the table of all the others.
    if (text) return running_text(state, tok);
    if (kind == TOKEN_LINE_BREAK) return line_break(state, tok);
    switch (kind) {
    case TOKEN_PARAGRAPH_END:
        return paragraph_end(state);
    case TOKEN_HEADING_START:
        return heading_start(state, tok);
    case TOKEN_HEADING_END:
        return heading_end(state);
    case TOKEN_QUOTE_START:
        return quote_start(state, tok);
    case TOKEN_QUOTE_END:
        return quote_end(state, false);
    case TOKEN_LIST_ITEM:
        return list_item(state, tok);
    case TOKEN_ITEM_END:
        return item_end(state);
    case TOKEN_TASK_OPEN:
    case TOKEN_TASK_DONE:
        return task_box(state, tok);
    case TOKEN_CODE_START:
        return code_start(state, tok);
    case TOKEN_CODE_END:
        return code_end(state);
    case TOKEN_RULE:
        return rule(state, tok);
    case TOKEN_DOCUMENT_END:
        return document_end(state);
    case TOKEN_CHART:
        return chart_block(state, tok);
    case TOKEN_LINK_DEFINITION:
        return link_definition(state, tok);
    default:
        return Result::ok;
    }
}

Result render_byte_run(RenderState &state, int32_t kind, const char *bytes, std::size_t length,
                       const Sink *sink) {
    const BoundSink bound(state.emitter, sink);
    state.quote.settled = QuoteSettled::nothing;
    const bool code = kind == TOKEN_CODE_TEXT;
    for (std::size_t i = 0; i < length; ++i) {
        if (!running_text_is_direct(state)) {
            // A blank between the words of a text run is the parser's space.
            const bool space = kind == TOKEN_TEXT && chars::is_blank(bytes[i]);
            const token tok{space ? TOKEN_SPACE : kind, bytes + i, 1, 0};
            TAVLO_TRY(dispatch_token(state, tok));
            continue;
        }
        if (!continues_document_text(state, kind)) TAVLO_TRY(settle_document_text(state));
        if (kind == TOKEN_TEXT && chars::is_blank(bytes[i])) {
            // A space before the run's first word (the parser's soft break
            // or the one after a task box), as dispatch_token takes it.
            state.quote.rejoin_levels = 0;
            if (drops_space(state)) {
                state.quote.quote_prefix_written = false;
                state.code.line_end_settled = false;
                continue;
            }
        }
        note_running_text(state);
        // Writing text changes nothing the tests above read (only token
        // handlers do), and the safe text does not depend on where the bytes
        // are cut: the rest of the run goes on in one piece.
        return feed_document_text(state, code, bytes + i, length - i);
    }
    return Result::ok;
}

bool terminal_text_direct(const RenderState &state) { return running_text_is_direct(state); }

bool terminal_line_complete(const RenderState &state) { return state.block.pending_breaks > 0; }

Result write_held(RenderState &state) {
    TAVLO_TRY(inline_flush_deferred(state));
    TAVLO_TRY(write_pending_marker(state));
    TAVLO_TRY(flush_code_line(state));
    TAVLO_TRY(finish_inline(state));
    return commit_word(state, 0);
}

Result terminal_write_held(RenderState &state, const Sink *sink) {
    const BoundSink bound(state.emitter, sink);
    state.quote.settled = QuoteSettled::nothing;
    return write_held(state);
}

Result terminal_finish(RenderState &state, const Sink *sink) {
    const BoundSink bound(state.emitter, sink);
    state.quote.settled = QuoteSettled::nothing;
    TAVLO_TRY(settle_document_text(state));
    TAVLO_TRY(write_pending_marker(state));
    TAVLO_TRY(flush_code_line(state));
    TAVLO_TRY(finish_inline(state));
    TAVLO_TRY(commit_word(state, 0));
    if (state.block.block_style_open) {
        TAVLO_TRY(write_reset(state));
        state.block.block_style_open = false;
    }
    if (state.line.column > 0 || state.line.pending_space) return end_line(state);
    return Result::ok;
}

}  // namespace tavlo
