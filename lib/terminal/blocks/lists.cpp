// List items and task boxes: the marker is written lazily before the item's
// first output, in the list_marker style, and sets the hanging indent of the
// item's continuation lines.
#include <algorithm>
#include <cstring>

#include "core/char_class.h"
#include "core/emitter.h"
#include "core/saturating.h"
#include "terminal/blocks/block_handlers.h"
#include "terminal/inline/inline_formatter.h"
#include "terminal/line_output.h"
#include "terminal/render_state.h"
#include "terminal/text_writer.h"
#include "terminal/word_wrap.h"
#include "themes/themes.h"

namespace tavlo {
namespace {

using chars::is_blank;
using chars::is_digit;

// One or more ASCII digits followed by "." or ")".
bool is_ordered_marker(const char *bytes, std::size_t length) {
    if (length < 2) return false;
    for (std::size_t i = 0; i + 1 < length; ++i) {
        if (!is_digit(bytes[i])) return false;
    }
    return bytes[length - 1] == '.' || bytes[length - 1] == ')';
}

// The marker in the list_marker style and the reset after it, as one
// piece when nothing else is owed before it.
Result put_marker_and_reset(RenderState &state, const char *marker, std::size_t length) {
    const char *style = style_list_marker(state.theme);
    const std::size_t style_length = style != nullptr ? std::strlen(style) : 0;
    const bool one_piece = style_length > 0 && length > 0 && !state.carry.reset_needed &&
                           !state.quote.quote_text_on && chars::printable_ascii_run(marker, length) == length &&
                           style_length + length + kStyleResetLength <= piece_limit(state.emitter);
    if (!one_piece) {
        TAVLO_TRY(put_styled_run(state, style, marker, length));
        return write_reset(state);
    }
    TAVLO_TRY(write_margin(state));
    scratch_clear(state.emitter);
    Result rc = scratch_append(state.emitter, style, style_length);
    rc |= scratch_append(state.emitter, marker, length);
    rc |= scratch_append(state.emitter, kStyleReset, kStyleResetLength);
    TAVLO_TRY(rc);
    TAVLO_TRY(scratch_flush(state.emitter));
    if (state.carry.pending_style == style) state.carry.pending_style = nullptr;
    state.line.column = add_width(state.line.column, length);
    state.line.last_byte = static_cast<uint8_t>(marker[length - 1]);
    return Result::ok;
}

}  // namespace

Result list_item(RenderState &state, const token &tok) {
    TAVLO_TRY(flush_code_line(state));
    if (state.quote.list_quote_state == ListQuoteState::goes_on) {
        state.quote.list_quote_state = ListQuoteState::none;
        state.quote.resume();
        // The quoted empty line between the quoted paragraph and the item.
        TAVLO_TRY(commit_word(state, 0));
        TAVLO_TRY(end_line(state));
        TAVLO_TRY(
            write_quote_prefix(state, state.quote.start_levels(), state.quote.quote_indent, 0, false));
        TAVLO_TRY(quote_start_line(state));
        state.quote.quote_closed_open_line = false;
    } else if (!state.item.in_list_item && state.quote.in_quote && !state.quote.quote_closed_open_line &&
               !state.block.paragraph_has_text) {
        // An item right after quoted paragraph text on the same quote line
        // starts on a quote line of its own.
        TAVLO_TRY(end_open_paragraph(state, true));
    }
    state.block.paragraph_has_text = false;
    state.item.in_list_item = true;
    // A space dropped after a hard break of the text before belongs to that
    // text; this item's task box keeps its separating space.
    state.item.drop_next_space = false;
    std::memset(state.item.marker_text, 0, sizeof state.item.marker_text);
    state.item.marker_length = 0;
    state.item.marker_pending = true;
    state.item.marker_in_quote =
        (state.quote.active() || state.quote.quote_indent > 0 || state.quote.quote_prefix_written)
            ? 1
            : 0;
    if (tok.text == nullptr || tok.length == 0) {
        state.item.marker_text[0] = '-';
        state.item.marker_length = 1;
    } else if (tok.length > kMarkerTextSize - 1) {
        (void)record_failure(state.emitter, STATUS_INVALID_ARGUMENT, "list marker longer than 63 bytes");
        return Result::failed;
    } else {
        std::memcpy(state.item.marker_text, tok.text, static_cast<std::size_t>(tok.length));
        state.item.marker_length = tok.length;
    }
    if (tok.param > 0) state.item.marker_in_quote = true;
    return Result::ok;
}

Result write_waiting_marker(RenderState &state) {
    TAVLO_TRY(separate_block(state));
    TAVLO_TRY(commit_and_owe_space(state, 1));
    const char *marker = state.item.marker_text;
    const auto length = static_cast<std::size_t>(state.item.marker_length);
    std::size_t blanks = 0;
    while (blanks < length && is_blank(marker[blanks])) ++blanks;
    if (blanks > 0) {
        TAVLO_TRY(inline_feed(state, marker, blanks));
        TAVLO_TRY(commit_word(state, 0));
    }
    const char *proper = marker + blanks;
    const std::size_t proper_length = length - blanks;
    // Outside a quote the reset follows the marker at once.
    const bool reset_after = !state.settings.boring && !state.item.marker_in_quote;
    Result rc = Result::ok;
    if (state.settings.boring) {
        rc = put_run(state, proper, proper_length);
    } else if (reset_after) {
        rc = put_marker_and_reset(state, proper, proper_length);
    } else {
        rc = put_styled_run(state, style_list_marker(state.theme), proper, proper_length);
    }
    TAVLO_TRY(rc);
    const bool ordered = is_ordered_marker(proper, proper_length);
    if (ordered) {
        state.line.hang_indent =
            static_cast<int>(blanks) + std::max<int>(3, static_cast<int>(proper_length));
    } else {
        state.line.hang_indent = static_cast<int>(length) + 1;
    }
    state.line.hang_after_quote = state.quote.in_quote;
    if (state.settings.boring) {
        TAVLO_TRY(inline_feed(state, " ", 1));
    } else if (state.item.marker_in_quote) {
        if (ordered) {
            TAVLO_TRY(emit_bytes(state.emitter, "\x1b[0m ", 5));
        } else {
            TAVLO_TRY(write_reset(state));
            TAVLO_TRY(emit_bytes(state.emitter, " ", 1));
        }
        state.line.column += 1;
        state.line.last_byte = ' ';
    } else {
        TAVLO_TRY(inline_feed(state, " ", 1));
    }
    state.item.skip_item_spaces = state.item.marker_in_quote;
    state.item.marker_pending = false;
    state.item.marker_length = 0;
    std::memset(state.item.marker_text, 0, sizeof state.item.marker_text);
    return Result::ok;
}

Result task_box(RenderState &state, const token &tok) {
    TAVLO_TRY(write_pending_marker(state));
    TAVLO_TRY(flush_code_line(state));
    if (state.item.in_list_item) state.line.hang_indent += 4;
    char mark = ' ';
    if (tok.kind == TOKEN_TASK_DONE) {
        mark = (tok.length == 1 && tok.text != nullptr && tok.text[0] == 'X') ? 'X' : 'x';
    }
    const char box[3] = {'[', mark, ']'};
    for (char c : box) {
        TAVLO_TRY(inline_feed(state, &c, 1));
    }
    return Result::ok;
}

Result item_end(RenderState &state) {
    TAVLO_TRY(write_pending_marker(state));
    TAVLO_TRY(flush_code_line(state));
    TAVLO_TRY(finish_inline(state));
    TAVLO_TRY(commit_word(state, 0));
    state.item.in_list_item = false;
    state.item.item_blank_line = false;
    // A space dropped after the item's last hard break belongs to this item;
    // the next item's task box keeps its separating space.
    state.item.drop_next_space = false;
    if (state.quote.quote_closed_open_line) {
        if (state.quote.quote_indent > 0 && state.line.hang_indent > 0 && !state.line.hang_after_quote) {
            state.quote.blank_quote_indent = std::max(state.line.hang_indent, 4);
        }
        state.quote.close_open_line();
    }
    state.line.hang_indent = 0;
    state.line.hang_after_quote = false;
    if (state.line.column != 0) return end_line(state);
    return Result::ok;
}

}  // namespace tavlo
