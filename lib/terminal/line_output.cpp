// Line output: margin, line ends with their closing styles, continuation
// prefixes and quote markers.
#include "terminal/line_output.h"

#include <algorithm>
#include <cstring>

#include "core/display_width.h"
#include "core/emitter.h"
#include "terminal/render_state.h"
#include "terminal/text_writer.h"
#include "terminal/word_wrap.h"
#include "themes/themes.h"

namespace tavlo {
namespace {

constexpr char kSpaces[] =
    "                                                                ";  // 64
constexpr int kSpaceRun = 64;
// Pieces are at most kSpaceRun long, so the string must hold exactly that many spaces for every
// piece to stay inside it.
static_assert(sizeof(kSpaces) == kSpaceRun + 1);
// Quote nesting deeper than this, or wider than the text area, is drawn as
// one marker followed by the depth (">×40 "), so that a prefix stays narrow
// and every line keeps room for text.
constexpr int kQuoteLevelsDrawn = 16;
constexpr char kCompressedMarker[] = ">\xC3\x97";  // ">" and U+00D7
constexpr int kCompressedMarkerColumns = 2;

bool is_empty(const char *text) { return text == nullptr || text[0] == '\0'; }


// Appends `count` spaces to the scratch buffer.
Result append_spaces(RenderState &state, int count) {
    // Appends in pieces of at most 64: for example 150 becomes 64, 64 and 22. A count of zero or
    // less appends nothing.
    while (count > 0) {
        const int piece = std::min(count, kSpaceRun);
        TAVLO_TRY(scratch_append(state.emitter, kSpaces, static_cast<std::size_t>(piece)));
        count -= piece;
    }
    return Result::ok;
}

// The closing steps before every line end, then "\n". `for_break` adds the
// heading step of a continuation line; `kResetFirst` a style reset before
// them.
template <bool kResetFirst = false>
Result close_and_end_line(RenderState &state, bool for_break) {
    // The whole ending is built in scratch and flushed once. Each append's result is OR-ed into
    // rc, so every step runs and a single failure stops the flush. hyperlink_open is only closed
    // in the output, not cleared, so break_line and quote_start_line can reopen the link after the
    // new prefix.
    const bool styled = !state.settings.boring;
    state.quote.quote_redraw_owed = false;
    scratch_clear(state.emitter);
    Result rc = Result::ok;
    if (kResetFirst && styled) rc |= scratch_append(state.emitter, kStyleReset, kStyleResetLength);
    if (state.link.hyperlink_open) rc |= scratch_append(state.emitter, kLinkEnd, std::strlen(kLinkEnd));
    if (state.quote.quote_text_on) {
        state.quote.quote_text_on = false;
        if (styled) rc |= scratch_append(state.emitter, kStyleReset, kStyleResetLength);
    }
    state.line.start_new_line();
    // The active style is reset at the line end and carried as pending, so the next line's text
    // can apply it again.
    if (state.carry.active_style != nullptr) {
        if (styled) rc |= scratch_append(state.emitter, kStyleReset, kStyleResetLength);
        state.carry.pending_style = state.carry.active_style;
    }
    if (state.carry.reset_needed) {
        state.carry.reset_needed = false;
        state.quote.quote_text_on = false;
        if (styled) rc |= scratch_append(state.emitter, kStyleReset, kStyleResetLength);
    }
    // In a broken heading whose span has not ended, the heading style is reset at the line end as
    // well; break_line then marks the heading for restyling.
    if (for_break && state.block.in_heading() && !state.block.heading_span_ended && styled) {
        rc |= scratch_append(state.emitter, kStyleReset, kStyleResetLength);
    }
    rc |= scratch_append(state.emitter, "\n", 1);
    TAVLO_TRY(rc);
    TAVLO_TRY(scratch_flush(state.emitter));
    state.line.start_new_line();
    return Result::ok;
}

// Counts base-10 digits: 7 gives 1, 40 gives 2, 123 gives 3; zero and negatives give 1.
int decimal_digits(int value) {
    int digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

// A hyperlink that was open when the line ended continues after the prefix
// of the new line.
Result reopen_hyperlink(RenderState &state) {
    // The target is the link destination still held in the construct; a buffer with no data is
    // passed as an empty string.
    if (!state.link.hyperlink_open) return Result::ok;
    const ByteBuffer &target = state.construct.link_dest;
    return write_hyperlink_start(state, state.link.hyperlink_scheme,
                                 {target.data == nullptr ? "" : target.data, target.length});
}

// The list hang is written after the quote markers only when hang_after_quote is set and the hang
// is positive.
int after_marker_indent(const RenderState &state) {
    return (state.line.hang_after_quote && state.line.hang_indent > 0) ? state.line.hang_indent : 0;
}

}  // namespace

const char *quote_text_style_in_force(const RenderState &state) {
    if (state.settings.boring || state.block.in_code_block() || state.block.in_heading() || !state.quote.active()) {
        return nullptr;
    }
    const char *style = style_quote_text(state.theme);
    return is_empty(style) ? nullptr : style;
}

bool quote_prefix_compressed(const RenderState &state, int levels) {
    // A negative left margin counts as 0. For example, with wrap_limit 20 and margin 4 the text
    // width is 16: 9 levels need 18 columns and are compressed, while 8 levels need exactly 16 and
    // are not. With no wrap limit, only depth beyond 16 compresses.
    if (levels > kQuoteLevelsDrawn) return true;
    const int text_width = state.settings.wrap_limit - std::max(state.settings.margin_left, 0);
    return levels > 1 && state.settings.wrap_limit > 0 && 2 * levels > text_width;
}

int quote_prefix_width(const RenderState &state, int levels) {
    if (levels <= 0) return 0;
    // Uncompressed, each level takes "> ", so 2 columns. Compressed, 40 levels take 2 marker
    // columns, 2 digits and 1 space, so 5 columns.
    if (!quote_prefix_compressed(state, levels)) return 2 * levels;
    return kCompressedMarkerColumns + decimal_digits(levels) + 1;
}

QuoteMarkers quote_markers(const RenderState &state, int levels) {
    // Markers are clamped to no fewer than zero, each drawn as ">".
    QuoteMarkers markers{std::max(levels, 0), 1, ">"};
    if (!quote_prefix_compressed(state, levels)) return markers;
    // One marker followed by the depth.
    markers.count = 1;
    // `length` counts bytes, so the compressed marker is 3 bytes although it fills 2 columns.
    markers.length = std::strlen(kCompressedMarker);
    std::memcpy(markers.text, kCompressedMarker, markers.length);
    char digits[12];
    int n = 0;
    // Digits come out least significant first and are copied back in reverse: 40 gives "04" in
    // digits and ">×40" in text.
    do {
        digits[n++] = static_cast<char>('0' + levels % 10);
        levels /= 10;
    } while (levels > 0);
    while (n > 0) markers.text[markers.length++] = digits[--n];
    return markers;
}

int quote_markers_end(const RenderState &state) {
    return state.quote.quote_indent + quote_prefix_width(state, state.quote.quote_depth);
}

// The quote markers and the list hang that break_line writes.
int prefix_column_base(const RenderState &state) {
    // The list hang is added only when no quote markers carry a hang after them, so it is never
    // counted twice. It is also left out when a quote continues without hang_after_quote. These
    // are the same conditions under which break_line writes the hang spaces.
    const int levels = state.quote.marker_levels();
    const int after = after_marker_indent(state);
    int column = levels > 0 ? state.quote.quote_indent + quote_prefix_width(state, levels) + after : 0;
    const bool hang = levels == 0 || after == 0;
    if (state.item.in_list_item && hang && !(state.quote.quote_continues && !state.line.hang_after_quote)) {
        column += std::max(state.line.hang_indent, 0);
    }
    return column;
}

int prefix_column(const RenderState &state) {
    int column = prefix_column_base(state);
    // A heading continuation is indented by its level plus one: level 2 gives 3 columns, matching
    // the spaces break_line writes.
    if (!state.block.in_code_block() && state.block.in_heading() && !state.quote.quote_continues) {
        column += state.block.heading_level + 1;
    }
    return column;
}

int available_width(const RenderState &state) {
    if (state.settings.wrap_limit <= 0) return 0;
    // The prefix (margin, quote markers, list indent) takes its columns on
    // every line, so what is left after it is what a word may use.
    const int width = state.settings.wrap_limit - content_column(state);
    // At least 1 column is always left, even when the prefix fills or passes the wrap limit.
    return width > 0 ? width : 1;
}

int margin_written(const RenderState &state) {
    const bool written = !state.settings.skip_margin && state.settings.margin_left > 0 && !state.line.margin_pending;
    return written ? state.settings.margin_left : 0;
}

bool margin_owed(const RenderState &state) {
    return !state.settings.skip_margin && state.settings.margin_left > 0 &&
           (state.line.margin_pending || state.line.column == 0);
}

int landing_column(const RenderState &state) {
    // While write_margin is writing, margin_guard keeps the margin from being counted a second
    // time.
    const bool owed = margin_owed(state) && !state.line.margin_guard;
    return state.line.column + (owed ? state.settings.margin_left : 0);
}

int content_column(const RenderState &state) {
    return (state.settings.skip_margin ? 0 : state.settings.margin_left) + prefix_column(state);
}

int line_room(const RenderState &state) {
    const int width = available_width(state);
    const int at = landing_column(state);
    // On a line holding only its prefix, the full width is available. Otherwise the room runs to
    // the wrap limit: wrap 80, content column 6 and landing column 70 give min(74, 10) = 10.
    if (at <= content_column(state)) return width;
    return std::min(width, state.settings.wrap_limit - at);
}

Result write_margin(RenderState &state) {
    if (!margin_owed(state) || state.line.margin_guard) return Result::ok;
    // The guard turns a nested call made during the write into a no-op. On failure it is cleared,
    // and margin_pending stays set, so the margin is still owed.
    state.line.margin_guard = true;
    int remaining = state.settings.margin_left;
    while (remaining > 0) {
        const int piece = std::min(remaining, kSpaceRun);
        if (failed(emit_bytes(state.emitter, kSpaces, static_cast<std::size_t>(piece)))) {
            state.line.margin_guard = false;
            return Result::failed;
        }
        state.line.column += piece;
        state.line.last_byte = ' ';
        remaining -= piece;
    }
    state.line.margin_guard = false;
    // The margin counts as written only after every piece has been emitted.
    state.line.margin_pending = false;
    return Result::ok;
}

Result write_spaces(RenderState &state, int count) {
    // The margin owed by the line comes before the spaces.
    TAVLO_TRY(write_margin(state));
    while (count > 0) {
        const int piece = std::min(count, kSpaceRun);
        TAVLO_TRY(emit_bytes(state.emitter, kSpaces, static_cast<std::size_t>(piece)));
        state.line.column += piece;
        state.line.last_byte = ' ';
        count -= piece;
    }
    return Result::ok;
}

Result write_reset(RenderState &state) {
    if (state.settings.boring) return Result::ok;
    return emit_bytes(state.emitter, kStyleReset, kStyleResetLength);
}

Result append_space_piece(RenderState &state, int count) {
    while (count > 0) {
        const int piece = std::min(count, kSpaceRun);
        TAVLO_TRY(append_text_piece(state, kSpaces, static_cast<std::size_t>(piece)));
        count -= piece;
    }
    return Result::ok;
}


Result end_line(RenderState &state) {
    return close_and_end_line(state, false);
}

Result reset_and_end_line(RenderState &state) {
    return close_and_end_line<true>(state, false);
}

Result commit_and_end_line(RenderState &state) {
    // The held word is committed first so it lands on the line being ended.
    TAVLO_TRY(commit_word(state, 0));
    return end_line(state);
}

Result write_quote_prefix(RenderState &state, int levels, int indent, int after, bool last_space) {
    TAVLO_TRY(write_margin(state));
    const bool styled = !state.settings.boring;
    const char *marker_style = styled ? style_quote_marker(state.theme) : "";
    const QuoteMarkers markers = quote_markers(state, levels);
    scratch_clear(state.emitter);
    Result rc = Result::ok;
    // The quote text style is switched off so the markers are drawn in their own style.
    if (state.quote.quote_text_on) {
        state.quote.quote_text_on = false;
        if (styled) rc |= scratch_append(state.emitter, kStyleReset, kStyleResetLength);
    }
    rc |= append_spaces(state, indent);
    for (int marker = 0; marker < markers.count; ++marker) {
        rc |= scratch_append_text(state.emitter, marker_style);
        rc |= scratch_append(state.emitter, markers.text, markers.length);
        if (styled) rc |= scratch_append(state.emitter, kStyleReset, kStyleResetLength);
        if (last_space || marker + 1 < markers.count) rc |= scratch_append(state.emitter, " ", 1);
    }
    rc |= append_spaces(state, after);
    // Assembly and flush failures both return before the column and last byte change, so line
    // state describes only written output.
    if (failed(rc) || failed(scratch_flush(state.emitter))) return Result::failed;
    // Without the last space one column is dropped: 3 uncompressed levels take 6 − 1 = 5 columns
    // for "> > >".
    const int marker_columns = levels > 0 ? quote_prefix_width(state, levels) - (last_space ? 0 : 1) : 0;
    state.line.column += std::max(indent, 0) + marker_columns + std::max(after, 0);
    // last_byte is '>' only when the line ends on a bare marker with nothing after it.
    state.line.last_byte = (levels > 0 && !last_space && after <= 0) ? '>' : ' ';
    return Result::ok;
}

Result write_quote_marker(RenderState &state, bool trailing_space) {
    return write_quote_prefix(state, 1, 0, 0, trailing_space);
}

Result break_line(RenderState &state) {
    // Code blocks get no continuation prefix; only the line end is written.
    TAVLO_TRY(close_and_end_line(state, true));
    if (state.block.in_code_block()) return Result::ok;
    bool hang_written = false;
    const int levels = state.quote.marker_levels();
    if (levels > 0) {
        const int after = after_marker_indent(state);
        TAVLO_TRY(write_quote_prefix(state, levels, state.quote.quote_indent, after, true));
        // A hang already written after the markers is not written again as plain spaces.
        hang_written = after > 0;
    }
    if (state.line.hang_indent > 0 && !hang_written &&
        !(state.quote.quote_continues && !state.line.hang_after_quote)) {
        TAVLO_TRY(write_spaces(state, state.line.hang_indent));
    }
    if (state.block.in_heading()) {
        if (!state.quote.quote_continues) {
            TAVLO_TRY(write_spaces(state, state.block.heading_level + 1));
        }
        state.block.heading_span_ended = false;
        // The next heading byte must restore the heading style that the line end reset.
        if (!state.settings.boring) state.block.heading_restyle = true;
    }
    return reopen_hyperlink(state);
}

Result quote_start_line(RenderState &state) {
    TAVLO_TRY(close_and_end_line(state, true));
    // start_levels, not marker_levels, chooses the depth of a quote's opening line. The prefix is
    // marked written so the quote does not draw it again.
    const int levels = state.quote.start_levels();
    TAVLO_TRY(write_quote_prefix(state, levels, state.quote.quote_indent, after_marker_indent(state),
                                 true));
    state.line.last_byte = ' ';
    state.quote.quote_prefix_written = true;
    return reopen_hyperlink(state);
}

Result flush_held_output(RenderState &state) {
    HeldOutput &held = state.held_output;
    if (held.bytes.length == 0) return Result::ok;
    TAVLO_TRY(write_margin(state));
    TAVLO_TRY(write_raw(state, held.bytes.data, held.bytes.length));
    held.bytes.length = 0;
    // Emptying in place keeps the buffer's memory; the held bytes follow the margin they were held
    // behind.
    held.bytes.data[0] = '\0';
    return Result::ok;
}

}  // namespace tavlo
