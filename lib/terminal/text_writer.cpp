// The styled text writer: the one place where document text becomes output
// bytes. Every byte of text (running text, headings, list markers, code
// blocks, code spans, link text, destinations and autolinks) reaches the
// scratch buffer, the sink or a held piece through the functions here,
// together with the styles it is written in and the column accounting.
#include "terminal/text_writer.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/char_class.h"
#include "core/display_width.h"
#include "core/emitter.h"
#include "core/saturating.h"
#include "terminal/line_output.h"
#include "terminal/percent_encode.h"
#include "terminal/render_state.h"
#include "themes/themes.h"

namespace tavlo {
namespace {

// The start of an OSC 8 hyperlink; the scheme and the percent-encoded target follow it, and
// kLinkTerminator closes the sequence.
constexpr char kLinkStart[] = "\x1b]8;;";
constexpr char kLinkTerminator[] = "\x1b\\";

// A null style and an empty style both count as no style.
bool is_empty(const char *text) { return text == nullptr || text[0] == '\0'; }

}  // namespace

namespace {

// Length of a prefix of at most `limit` bytes that ends on a character
// boundary when one is near.
std::size_t boundary_cut(const char *bytes, std::size_t length, std::size_t limit) {
    // Requires `length` > `limit`, so bytes[cut] is always inside the text.
    if (length <= limit) return length;
    std::size_t cut = limit;
    // Steps back over continuation bytes, checking at most four positions (cut = limit down to
    // limit - 3). Example: with limit 10, a continuation byte at 10 and 9 and a lead byte at 8,
    // the cut is 8.
    while (cut > 0 && limit - cut < 4 && is_continuation_byte(static_cast<uint8_t>(bytes[cut]))) {
        --cut;
    }
    // A walk that reaches 0 falls back to `limit`, so a positive limit never yields an empty piece
    // and the callers' loops keep advancing.
    return cut > 0 ? cut : limit;
}

}  // namespace

Result write_raw(RenderState &state, const char *bytes, std::size_t length) {
    // Each emit_bytes call carries at most piece_limit bytes. The text is cut on character
    // boundaries where one is near.
    const std::size_t limit = piece_limit(state.emitter);
    while (length > 0) {
        const std::size_t n = boundary_cut(bytes, length, limit);
        TAVLO_TRY(emit_bytes(state.emitter, bytes, n));
        bytes += n;
        length -= n;
    }
    return Result::ok;
}

Result append_text_piece(RenderState &state, const char *bytes, std::size_t length) {
    const std::size_t limit = piece_limit(state.emitter);
    // Fills the scratch piece up to the limit, flushes it and continues with the rest. If the room
    // is 0, nothing is appended and the flush empties the piece, so the next round has the full
    // limit.
    while (scratch_piece_length(state.emitter) + length > limit) {
        const std::size_t piece = scratch_piece_length(state.emitter);
        const std::size_t room = limit > piece ? limit - piece : 0;
        const std::size_t n = boundary_cut(bytes, length, room);
        TAVLO_TRY(scratch_append(state.emitter, bytes, n));
        TAVLO_TRY(scratch_flush(state.emitter));
        bytes += n;
        length -= n;
    }
    return scratch_append(state.emitter, bytes, length);
}

Result append_text_to(RenderState &state, ByteBuffer &piece, const char *bytes, std::size_t length) {
    // Empty text leaves the piece untouched and allocates nothing. kInlineFirstCapacity sizes the
    // piece's first allocation.
    if (length == 0) return Result::ok;
    if (!buffer_append(piece, state.emitter.pool_view, bytes, length, kInlineFirstCapacity)) {
        return record_out_of_memory(state.emitter);
    }
    return Result::ok;
}

Result write_hyperlink_start(RenderState &state, const char *scheme, std::string_view target) {
    // The margin goes out before the link opens, so it stays outside the link.
    TAVLO_TRY(write_margin(state));
    scratch_clear(state.emitter);
    Result rc = scratch_append(state.emitter, kLinkStart, std::strlen(kLinkStart));
    // Failures are OR-ed into rc, and the first check comes after both appends.
    rc |= scratch_append_text(state.emitter, scheme);
    TAVLO_TRY(rc);
    // The target goes through append_text_piece, so a long encoded target spans several flushed
    // pieces rather than one oversized emission.
    auto append = [&state](const char *bytes, std::size_t length) {
        return append_text_piece(state, bytes, length);
    };
    TAVLO_TRY(percent_encode(target.data(), target.size(), append));
    TAVLO_TRY(scratch_append(state.emitter, kLinkTerminator, std::strlen(kLinkTerminator)));
    return scratch_flush(state.emitter);
}

Result write_plain_space(RenderState &state) {
    // Bypasses the style carry: no owed reset or style goes before this space.
    TAVLO_TRY(emit_bytes(state.emitter, " ", 1));
    state.line.column += 1;
    state.line.last_byte = ' ';
    return Result::ok;
}

void advance_column_measured(RenderState &state, const char *bytes, std::size_t length, int width) {
    if (length == 0) return;
    // The width comes from the caller. Only last_byte is read from the bytes.
    state.line.column += width;
    state.line.last_byte = static_cast<uint8_t>(bytes[length - 1]);
}

void advance_column(RenderState &state, const char *bytes, std::size_t length) {
    std::size_t i = 0;
    while (i < length) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        // ASCII bytes are counted as a run. Control bytes and 0x7F take no column, and every other
        // ASCII byte takes one. Example: "ab\tc" adds 3 columns.
        if (b < 0x80) {
            // A run of ASCII: a column for each printable byte.
            std::size_t end = i + chars::printable_ascii_run(bytes + i, length - i);
            uint64_t columns = end - i;
            for (; end < length && static_cast<uint8_t>(bytes[end]) < 0x80; ++end) {
                const auto a = static_cast<uint8_t>(bytes[end]);
                columns += a >= 0x20 && a != 0x7F ? 1 : 0;
            }
            if (columns > 0) state.line.column = add_width(state.line.column, columns);
            // `end` is always greater than `i` here, since bytes[i] itself is ASCII.
            state.line.last_byte = static_cast<uint8_t>(bytes[end - 1]);
            i = end;
            continue;
        }
        // Non-ASCII text advances by whole clusters, each adding its own display width.
        const Cluster c = next_cluster(bytes + i, length - i);
        state.line.column = add_width(state.line.column, static_cast<uint64_t>(c.width));
        state.line.last_byte = static_cast<uint8_t>(bytes[i + c.length - 1]);
        i += c.length;
    }
}

void advance_column_known(RenderState &state, const char *bytes, std::size_t length, bool printable) {
    // The caller vouches for the bytes, so no byte is examined except the last.
    if (!printable) return advance_column(state, bytes, length);
    // A column a byte.
    if (length == 0) return;
    state.line.column = add_width(state.line.column, length);
    state.line.last_byte = static_cast<uint8_t>(bytes[length - 1]);
}

namespace {

// The style carry is spent: whatever it owed went out with the run.
void settle_style_carry(RenderState &state) {
    // Called only after a run went out, so whatever was owed has been written with it. An active
    // style stays in force.
    state.block.heading_restyle = false;
    state.carry.pending_style = nullptr;
    state.carry.reset_needed = false;
    state.carry.closing_style = nullptr;
}

void count_lead_space(RenderState &state) {
    // Counts the lead space only; its byte goes out in the same write as the run.
    state.line.column += 1;
    state.line.last_byte = ' ';
}

// Boring output: the run (with its lead space) written plainly.
Result put_plain_run(RenderState &state, const char *bytes, std::size_t length, bool lead_space, bool printable) {
    // Boring mode writes no style bytes, but the carry is still cleared, as it is in styled mode.
    settle_style_carry(state);
    Result rc = Result::ok;
    if (lead_space) {
        // The lead space and the run share one scratch piece. It is split only when it exceeds an
        // emission.
        scratch_clear(state.emitter);
        rc = scratch_append(state.emitter, " ", 1);
        if (!failed(rc)) rc = append_text_piece(state, bytes, length);
        if (!failed(rc)) rc = scratch_flush(state.emitter);
    } else {
        rc = write_raw(state, bytes, length);
    }
    TAVLO_TRY(rc);
    advance_column_known(state, bytes, length, printable);
    return Result::ok;
}

// The column is on the separator right after a quote marker, which stays
// outside the quote_text style.
bool at_quote_separator(const RenderState &state) {
    const int prefix = prefix_column(state);
    // The column sits either just after the prefix or on its last column.
    return state.line.column == prefix || state.line.column == prefix - 1;
}

// Style pieces go before the run: a lead space, "\e[0m" for an ended span,
// the heading style again, a pending inline style or the quote_text style.
bool owes_style_piece(const RenderState &state, bool lead_space, bool with_quote) {
    return lead_space || state.carry.reset_needed || state.block.heading_restyle ||
           state.carry.pending_style != nullptr || with_quote;
}

// Appends the owed style pieces (see owes_style_piece) to the scratch buffer.
Result append_owed_styles(RenderState &state, const char *quote_style) {
    Result rc = Result::ok;
    // The reset comes first because it also ends the quote_text style.
    if (state.carry.reset_needed) {
        rc |= scratch_append(state.emitter, kStyleReset, kStyleResetLength);
        state.quote.quote_text_on = false;
    }
    if (state.block.heading_restyle) {
        rc |= scratch_append_text(state.emitter, style_heading(state.theme, state.block.heading_level));
    }
    // Writing the pending style makes it the active one.
    if (state.carry.pending_style != nullptr) {
        rc |= scratch_append_text(state.emitter, state.carry.pending_style);
        state.carry.active_style = state.carry.pending_style;
    }
    // The quote_text style goes last, right before the text.
    if (quote_style != nullptr) rc |= scratch_append_text(state.emitter, quote_style);
    return rc;
}

// put_run, optionally preceded by one plain space that the caller has
// checked needs no style piece: the bytes are those of the space written
// alone followed by the run, in one write. `printable`: the bytes are known
// printable ASCII.
Result put_run_with(RenderState &state, const char *bytes, std::size_t length, bool lead_space, bool printable) {
    // An empty run still writes an owed lead space.
    if (length == 0) return lead_space ? write_plain_space(state) : Result::ok;
    // A run that starts with a line end gets no margin, so the margin is not written before a bare
    // line end.
    if ((lead_space || bytes[0] != '\n') && failed(write_margin(state))) return Result::failed;
    if (lead_space) count_lead_space(state);
    if (state.settings.boring) return put_plain_run(state, bytes, length, lead_space, printable);
    const char *quote_style = quote_text_style_in_force(state);
    // A space on the quote separator goes out plain. The rest is written by recursion, so the
    // quote_text style opens after the separator.
    if (!lead_space && quote_style != nullptr && bytes[0] == ' ' && at_quote_separator(state)) {
        TAVLO_TRY(write_plain_space(state));
        return put_run_with(state, bytes + 1, length - 1, false, printable);
    }
    // A run starting with a space never opens the quote_text style.
    const bool with_quote = quote_style != nullptr && bytes[0] != ' ';
    // Fast path: nothing is owed, so the bytes go out as they are.
    if (!owes_style_piece(state, lead_space, with_quote)) {
        TAVLO_TRY(write_raw(state, bytes, length));
    } else {
        scratch_clear(state.emitter);
        Result rc = Result::ok;
        if (lead_space) rc |= scratch_append(state.emitter, " ", 1);
        rc |= append_owed_styles(state, with_quote ? quote_style : nullptr);
        if (failed(rc) || failed(append_text_piece(state, bytes, length))) return Result::failed;
        TAVLO_TRY(scratch_flush(state.emitter));
    }
    settle_style_carry(state);
    // Set after the write, so that a later reset knows the quote_text style is open.
    if (with_quote) state.quote.quote_text_on = true;
    advance_column_known(state, bytes, length, printable);
    return Result::ok;
}

}  // namespace

Result put_run(RenderState &state, const char *bytes, std::size_t length) {
    // No lead space, and the column is counted from the bytes.
    return put_run_with(state, bytes, length, false, false);
}

Result put_run_after_space(RenderState &state, const char *bytes, std::size_t length, std::size_t split,
                           bool printable) {
    // A split of 0, or at or past the end, gives a single run. Example: "12:30" with split 3
    // writes " 12:" and then "30".
    if (split == 0 || split >= length) return put_run_with(state, bytes, length, true, printable);
    TAVLO_TRY(put_run_with(state, bytes, split, true, printable));
    return put_run_with(state, bytes + split, length - split, false, printable);
}

Result put_char(RenderState &state, uint8_t byte) {
    const char c = static_cast<char>(byte);
    // Only bytes 0x20 to 0x7E are taken as printable, one column each.
    return put_run_with(state, &c, 1, false, byte >= ' ' && byte < 0x7F);
}

Result put_run_split(RenderState &state, const char *bytes, std::size_t length, std::size_t split, bool printable) {
    if (split == 0 || split >= length) return put_run_with(state, bytes, length, false, printable);
    TAVLO_TRY(put_run_with(state, bytes, split, false, printable));
    return put_run_with(state, bytes + split, length - split, false, printable);
}

Result put_styled_run(RenderState &state, const char *style, const char *bytes,
                      std::size_t length) {
    // Falls back to put_run when there is nothing to open or close, or in boring mode.
    if (state.settings.boring || (is_empty(style) && !state.carry.reset_needed && !state.quote.quote_text_on)) {
        return put_run(state, bytes, length);
    }
    TAVLO_TRY(write_margin(state));
    const char *quote_style = nullptr;
    scratch_clear(state.emitter);
    Result rc = Result::ok;
    // An open quote_text style is reset so it does not mix with `style`.
    if (state.carry.reset_needed || state.quote.quote_text_on) {
        rc |= scratch_append(state.emitter, kStyleReset, kStyleResetLength);
    }
    if (!is_empty(style)) {
        rc |= scratch_append_text(state.emitter, style);
    } else if (length > 0 && bytes[0] != ' ') {
        quote_style = quote_text_style_in_force(state);
        if (quote_style != nullptr) rc |= scratch_append_text(state.emitter, quote_style);
    }
    if (failed(rc) || failed(append_text_piece(state, bytes, length))) return Result::failed;
    TAVLO_TRY(scratch_flush(state.emitter));
    state.carry.reset_needed = false;
    // Only the identical pending style pointer counts as written; any other pending style stays
    // owed.
    if (state.carry.pending_style == style) state.carry.pending_style = nullptr;
    // The flag follows whatever style this call opened last.
    state.quote.quote_text_on = quote_style != nullptr;
    advance_column(state, bytes, length);
    return Result::ok;
}

Result put_split_styled_word(RenderState &state, const char *style,
                             const char *bytes, std::size_t styled_length, std::size_t length) {
    // Clamped, so the rest length cannot underflow. Example: "word." with styled_length 4 writes
    // "word" in the style, then a reset, then ".".
    styled_length = std::min(styled_length, length);
    const char *rest = bytes + styled_length;
    const std::size_t rest_length = length - styled_length;
    TAVLO_TRY(write_margin(state));
    if (state.settings.boring) {
        // Boring mode writes the same bytes as two raw writes, with no style pieces.
        TAVLO_TRY(write_raw(state, bytes, styled_length));
        TAVLO_TRY(write_raw(state, rest, rest_length));
        advance_column(state, bytes, styled_length);
        advance_column(state, rest, rest_length);
        return Result::ok;
    }
    scratch_clear(state.emitter);
    Result rc = Result::ok;
    if (state.quote.quote_text_on) {
        rc |= scratch_append(state.emitter, kStyleReset, kStyleResetLength);
        state.quote.quote_text_on = false;
    }
    if (style != nullptr) rc |= scratch_append_text(state.emitter, style);
    // The heading style is not restored before this word.
    state.block.heading_restyle = false;
    if (failed(rc) || failed(append_text_piece(state, bytes, styled_length))) return Result::failed;
    // The reset ends `style` before the unstyled rest.
    rc |= scratch_append(state.emitter, kStyleReset, kStyleResetLength);
    const char *quote_style = nullptr;
    if (rest_length > 0 && rest[0] != ' ') {
        quote_style = quote_text_style_in_force(state);
        if (quote_style != nullptr) rc |= scratch_append_text(state.emitter, quote_style);
    }
    if (failed(rc) || failed(append_text_piece(state, rest, rest_length))) return Result::failed;
    TAVLO_TRY(scratch_flush(state.emitter));
    state.quote.quote_text_on = quote_style != nullptr;
    advance_column(state, bytes, styled_length);
    advance_column(state, rest, rest_length);
    return Result::ok;
}

Result switch_style(RenderState &state, const char *style) {
    TAVLO_TRY(write_margin(state));
    const bool styled = !state.settings.boring;
    scratch_clear(state.emitter);
    Result rc = Result::ok;
    // Each open state adds its own reset. The flags are cleared even in boring mode, where no
    // bytes are written for them.
    if (state.carry.reset_needed) {
        state.carry.reset_needed = false;
        state.quote.quote_text_on = false;
        if (styled) rc |= scratch_append(state.emitter, kStyleReset, kStyleResetLength);
    }
    if (state.quote.quote_text_on) {
        state.quote.quote_text_on = false;
        if (styled) rc |= scratch_append(state.emitter, kStyleReset, kStyleResetLength);
    }
    // An empty style writes nothing, so the call only closes what is open.
    if (!is_empty(style) && styled) {
        rc |= scratch_append_text(state.emitter, style);
        state.block.heading_restyle = false;
    }
    TAVLO_TRY(rc);
    // In boring mode the scratch piece may be empty when flushed.
    return scratch_flush(state.emitter);
}

}  // namespace tavlo
