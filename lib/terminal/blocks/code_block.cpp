// Code blocks: each source line is gathered whole, then written in the
// code_block style; a line wider than the output is cut after punctuation,
// its continuation lines hang under a list-like lead word, and a piece that
// still does not fit is shortened with an ellipsis.
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "core/char_class.h"
#include "core/display_width.h"
#include "core/emitter.h"
#include "core/line_scan.h"
#include "core/saturating.h"
#include "highlight/code_highlighter.h"
#include "terminal/blocks/block_handlers.h"
#include "terminal/inline/inline_formatter.h"
#include "terminal/line_output.h"
#include "terminal/render_state.h"
#include "terminal/text_writer.h"
#include "terminal/word_wrap.h"
#include "themes/code_colours.h"
#include "themes/themes.h"

namespace tavlo {
namespace {

constexpr char kEllipsis[] = "\xE2\x80\xA6";

enum class PieceStyle { none, open, reopen };

// The characters after which a code line too wide for the output may be cut.
constexpr auto kCodeBreaks = [] {
    std::array<bool, 256> table{};
    for (const char c : std::string_view("#(),-./:;<>[\\]{}")) table[static_cast<uint8_t>(c)] = true;
    return table;
}();

bool is_code_break(uint8_t c) { return kCodeBreaks[c]; }

using chars::is_blank;

// Indentation of continuation lines for the lead word read so far.
int lead_hang(const RenderState &state) {
    const int base = prefix_column_base(state) + state.code.lead_blanks;
    const int n = state.code.lead_length;
    const char *word = state.code.lead_word;
    if (n == 1) {
        return std::strchr("*+->#", word[0]) != nullptr ? base + 2 : 0;
    }
    if (n >= 2) {
        bool hashes = true;
        for (int i = 0; i < n; ++i) hashes = hashes && word[i] == '#';
        if (hashes) return base + n + 1;
        bool digits = true;
        for (int i = 0; i + 1 < n; ++i) digits = digits && chars::is_digit(word[i]);
        if (digits && (word[n - 1] == '.' || word[n - 1] == ')')) return base + n + 1;
    }
    return 0;
}

void analyse_lead(RenderState &state, const char *bytes, std::size_t length) {
    for (std::size_t i = 0; i < length && state.code.lead_state != CodeLeadState::done; ++i) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        if (state.code.lead_state == CodeLeadState::leading_blanks) {
            if (is_blank(b)) {
                state.code.lead_blanks += 1;
            } else {
                state.code.lead_state = CodeLeadState::first_word;
                state.code.lead_word[0] = static_cast<char>(b);
                state.code.lead_length = 1;
            }
        } else if (is_blank(b)) {
            state.code.hang = lead_hang(state);
            state.code.lead_state = CodeLeadState::done;
        } else if (state.code.lead_length < static_cast<int>(kCodeLeadWordSize)) {
            state.code.lead_word[state.code.lead_length++] = static_cast<char>(b);
        }
    }
}

bool lead_word_list_like(const RenderState &state) {
    return state.code.lead_state == CodeLeadState::first_word && lead_hang(state) > 0;
}

// The style owed in front of a piece (none in boring mode).
PieceStyle piece_style(RenderState &state, const char *bytes, std::size_t length) {
    if (state.settings.boring) return PieceStyle::none;
    if (!state.block.block_style_open) {
        state.block.block_style_open = true;
        return PieceStyle::open;
    }
    if (length > 0 && bytes[0] == ' ' &&
        (lead_word_list_like(state) || state.line.last_byte == '-' || state.line.last_byte == '#')) {
        return PieceStyle::reopen;
    }
    return PieceStyle::none;
}

// The kinds of a piece of the gathered code line; nullptr when the line is
// not coloured.
const uint8_t *piece_kinds(const RenderState &state, const char *bytes, std::size_t length) {
    const ByteBuffer &line = state.code.line;
    const ByteBuffer &kinds = state.code.kinds;
    if (kinds.length == 0 || bytes < line.data || bytes + length > line.data + kinds.length) {
        return nullptr;
    }
    return reinterpret_cast<const uint8_t *>(kinds.data) + (bytes - line.data);
}

// No kind's style is on the line: the next run writes its own.
constexpr uint8_t kNoKindOpen = 0xFF;

// The style in front of a piece. A coloured piece whose first byte is not
// plain code opens with that kind's style alone.
Result append_style(RenderState &state, PieceStyle style, const char *piece, std::size_t length) {
    Result rc = Result::ok;
    if (style == PieceStyle::reopen) rc |= scratch_append(state.emitter, kStyleReset, kStyleResetLength);
    if (style != PieceStyle::none) {
        const uint8_t *kinds = length > 0 ? piece_kinds(state, piece, length) : nullptr;
        if (kinds != nullptr && kinds[0] != static_cast<uint8_t>(CodeKind::plain)) {
            state.code.kind_open = kNoKindOpen;
        } else {
            rc |= scratch_append_text(state.emitter, style_code_block(state.theme));
            state.code.kind_open = static_cast<uint8_t>(CodeKind::plain);
        }
    }
    return rc;
}

// Bytes of the gathered code line; in a coloured block each run of bytes of
// one kind is preceded by its style when another kind's is on.
Result append_code_piece(RenderState &state, const char *bytes, std::size_t length) {
    const uint8_t *kind = piece_kinds(state, bytes, length);
    if (kind == nullptr) return append_text_piece(state, bytes, length);
    std::size_t start = 0;
    while (start < length) {
        std::size_t end = start + 1;
        while (end < length && kind[end] == kind[start]) ++end;
        if (kind[start] != state.code.kind_open) {
            state.code.kind_open = kind[start];
            const char *style = state.settings.code_styles->of(static_cast<CodeKind>(kind[start]));
            TAVLO_TRY(scratch_append_text(state.emitter, style));
        }
        TAVLO_TRY(append_text_piece(state, bytes + start, end - start));
        start = end;
    }
    return Result::ok;
}

// Writes a piece of `width` columns, shortened with "…" when it is wider
// than the budget.
Result write_truncated(RenderState &state, PieceStyle style, const char *bytes,
                       std::size_t length, int budget, int width = -1) {
    // The budget never reaches past the room left on the line, a margin
    // still to be written included.
    if (budget > 0) budget = std::max(std::min(budget, state.settings.wrap_limit - landing_column(state)), 1);
    TAVLO_TRY(write_margin(state));
    scratch_clear(state.emitter);
    Result rc = Result::ok;
    if (state.quote.quote_text_on) {
        state.quote.quote_text_on = false;
        rc |= scratch_append(state.emitter, kStyleReset, kStyleResetLength);
    }
    rc |= append_style(state, style, bytes, length);
    if (budget >= 1 && (width >= 0 ? width > budget : !fits_width(bytes, length, budget))) {
        // Characters while the width written is below budget - 1, then "…".
        int written = 0;
        std::size_t i = 0;
        std::size_t kept = 0;
        if (budget > 1) {
            while (i < length && written < budget - 1) {
                const Cluster d = next_cluster(bytes + i, length - i);
                written += d.width;
                i += d.length;
            }
            kept = i;
        }
        TAVLO_TRY(rc);
        TAVLO_TRY(append_code_piece(state, bytes, kept));
        if (state.code.kind_open == kNoKindOpen) {
            // Nothing of a coloured piece fitted: the ellipsis is plain code.
            rc |= scratch_append_text(state.emitter, style_code_block(state.theme));
            state.code.kind_open = static_cast<uint8_t>(CodeKind::plain);
        }
        rc |= scratch_append(state.emitter, kEllipsis, 3);
        TAVLO_TRY(rc);
        TAVLO_TRY(scratch_flush(state.emitter));
        advance_column(state, bytes, kept);
        state.line.column += 1;
        state.line.last_byte = 0xA6;
        return Result::ok;
    }
    TAVLO_TRY(rc);
    TAVLO_TRY(append_code_piece(state, bytes, length));
    TAVLO_TRY(scratch_flush(state.emitter));
    if (width >= 0) {
        advance_column_measured(state, bytes, length, width);
    } else {
        advance_column(state, bytes, length);
    }
    return Result::ok;
}

// Ends an output line inside a code line and starts its continuation.
Result code_line_break(RenderState &state) {
    if (state.block.block_style_open && !state.settings.boring) {
        TAVLO_TRY(write_reset(state));
    }
    state.block.block_style_open = false;
    const TextBlock text_block = state.block.text_block;
    const bool in_item = state.item.in_list_item;
    const int hang = state.line.hang_indent;
    const bool hang_after = state.line.hang_after_quote;
    state.block.text_block = TextBlock::running;
    state.item.in_list_item = false;
    state.line.hang_indent = 0;
    state.line.hang_after_quote = false;
    const Result rc = break_line(state);
    state.block.text_block = text_block;
    state.item.in_list_item = in_item;
    state.line.hang_indent = hang;
    state.line.hang_after_quote = hang_after;
    TAVLO_TRY(rc);
    // break_line wrote the margin and the quote markers; the continuation
    // goes on at the hang under a list-like lead word, or else at the code's
    // own left edge (a list item's indentation).
    const int edge = state.code.hang > 0 ? state.code.hang : prefix_column_base(state);
    const int at = state.line.column - margin_written(state);
    if (edge > at) TAVLO_TRY(write_spaces(state, edge - at));
    if (state.code.hang > 0) {
        state.code.lead_state = CodeLeadState::done;
        state.code.lead_length = 0;
    }
    state.block.block_style_open = false;
    return Result::ok;
}

// A line that starts (after its blanks) with "-" or "#" and a space: the
// marker is written apart from the rest in the styled path.
std::size_t marker_split(const char *bytes, std::size_t length) {
    std::size_t i = 0;
    while (i < length && bytes[i] == ' ') ++i;
    if (i + 1 < length && (bytes[i] == '-' || bytes[i] == '#') && bytes[i + 1] == ' ') return i + 1;
    return 0;
}

Result write_whole_line(RenderState &state, const char *line, std::size_t length, int width) {
    const PieceStyle style = piece_style(state, line, length);
    const std::size_t split = state.settings.boring ? 0 : marker_split(line, length);
    if (split == 0) {
        return write_truncated(state, style, line, length, std::max(state.settings.wrap_limit, 0),
                               width);
    }
    TAVLO_TRY(write_margin(state));
    scratch_clear(state.emitter);
    Result rc = Result::ok;
    rc |= append_style(state, style, line, split);
    TAVLO_TRY(rc);
    TAVLO_TRY(append_code_piece(state, line, split));
    rc |= scratch_append(state.emitter, kStyleReset, kStyleResetLength);
    rc |= scratch_append_text(state.emitter, style_code_block(state.theme));
    state.code.kind_open = static_cast<uint8_t>(CodeKind::plain);
    TAVLO_TRY(rc);
    TAVLO_TRY(append_code_piece(state, line + split, length - split));
    TAVLO_TRY(scratch_flush(state.emitter));
    state.block.block_style_open = true;
    advance_column_measured(state, line, length, width);
    return Result::ok;
}

Result write_cut_line(RenderState &state, const char *line, std::size_t length) {
    const int W = state.settings.wrap_limit;
    std::size_t start = 0;
    while (start < length) {
        std::size_t end = start;
        while (end < length && !is_code_break(static_cast<uint8_t>(line[end]))) ++end;
        const bool last = end >= length;
        if (!last) ++end;  // the break character stays with its piece
        const char *piece = line + start;
        const std::size_t piece_length = end - start;
        const int P = prefix_column_base(state) + margin_written(state);
        // A piece that begins with a space after a list-like lead word is
        // never moved down: it is shortened on this line instead.
        if (W >= 1 && state.line.column > P && state.code.lead_state != CodeLeadState::leading_blanks &&
            landing_column(state) + text_width(piece, piece_length) > W &&
            !(piece[0] == ' ' && lead_word_list_like(state))) {
            TAVLO_TRY(code_line_break(state));
        }
        const PieceStyle style = piece_style(state, piece, piece_length);
        TAVLO_TRY(write_truncated(state, style, piece, piece_length, W));
        analyse_lead(state, piece, piece_length);
        start = end;
    }
    return Result::ok;
}

}  // namespace


namespace {

constexpr char kTabSpaces[] = "        ";
static_assert(sizeof(kTabSpaces) == kTabStop + 1);

// Passes code text on with every tab written as the spaces up to the next
// tab stop, counted from the start of the code line. `pass` takes (bytes,
// length) and returns a Result.
template <typename Pass>
Result expand_tabs(RenderState &state, const char *bytes, std::size_t length, Pass pass) {
    while (length > 0) {
        const auto *tab = static_cast<const char *>(std::memchr(bytes, '\t', length));
        const std::size_t run = tab == nullptr ? length : static_cast<std::size_t>(tab - bytes);
        if (run > 0) {
            TAVLO_TRY(pass(bytes, run));
            state.code.text_columns += text_width(bytes, run);
        }
        if (tab == nullptr) return Result::ok;
        const int spaces = spaces_to_tab_stop(state.code.text_columns);
        TAVLO_TRY(pass(kTabSpaces, static_cast<std::size_t>(spaces)));
        state.code.text_columns += spaces;
        bytes += run + 1;
        length -= run + 1;
    }
    return Result::ok;
}

Result append_code_bytes(RenderState &state, const char *bytes, std::size_t length) {
    if (length == 0) return Result::ok;
    // Code text mostly comes a byte at a time: the common case stays here.
    ByteBuffer &line = state.code.line;
    const std::size_t needed = line.length + length + 1;
    if (needed > line.capacity &&
        !buffer_reserve(line, state.emitter.pool_view, needed, kCodeLineFirstCapacity)) {
        return record_out_of_memory(state.emitter);
    }
    if (length == 1) {
        line.data[line.length] = bytes[0];
    } else {
        std::memcpy(line.data + line.length, bytes, length);
    }
    line.length += length;
    line.data[line.length] = '\0';
    return Result::ok;
}

}  // namespace

bool gathers_code_lines(const RenderState &state) {
    return state.block.in_code_block() && (state.settings.wrap_limit > 0 || state.code.highlighter != nullptr);
}

Result append_code_text(RenderState &state, const char *bytes, std::size_t length) {
    if (scan::printable_prefix(bytes, length) == length) {
        // No tab, and a column a byte.
        TAVLO_TRY(append_code_bytes(state, bytes, length));
        state.code.text_columns = add_width(state.code.text_columns, length);
        state.code.line_columns = add_width(state.code.line_columns, length);
        return Result::ok;
    }
    const int32_t columns = state.code.text_columns;
    const Result rc = expand_tabs(state, bytes, length, [&state](const char *run, std::size_t n) {
        return append_code_bytes(state, run, n);
    });
    state.code.line_columns += state.code.text_columns - columns;
    return rc;
}

namespace {

// The kind of every byte of the gathered line, from the block's state so
// far; the line's state carries to the next one. Nothing is coloured after
// the engine fails.
Result colour_code_line(RenderState &state) {
    ByteBuffer &kinds = state.code.kinds;
    kinds.length = 0;
    const std::size_t length = state.code.line.length;
    if (!buffer_reserve(kinds, state.emitter.pool_view, length + 1, kCodeLineFirstCapacity)) {
        return record_out_of_memory(state.emitter);
    }
    auto *out = reinterpret_cast<CodeKind *>(kinds.data);
    if (highlight_code_line(*state.code.highlighter, state.code.line.data, length, out)) {
        kinds.length = length;
    } else {
        end_code_colouring(state);
    }
    return Result::ok;
}

}  // namespace

void start_code_colouring(RenderState &state, const token &tok) {
    end_code_colouring(state);
    if (state.settings.code_styles == nullptr || state.settings.boring || tok.text == nullptr || tok.length == 0) return;
    state.code.highlighter =
        open_code_highlighter(std::string_view(tok.text, static_cast<std::size_t>(tok.length)));
}

void end_code_colouring(RenderState &state) {
    close_code_highlighter(state.code.highlighter);
    state.code.highlighter = nullptr;
    state.code.kinds.length = 0;
}

void note_blank_code_line(RenderState &state) {
    if (state.code.highlighter == nullptr || state.code.line.length != 0) return;
    CodeKind none{};
    if (!highlight_code_line(*state.code.highlighter, "", 0, &none)) end_code_colouring(state);
}

Result write_gathered_code_line(RenderState &state) {
    if (state.code.highlighter != nullptr) TAVLO_TRY(colour_code_line(state));
    const char *line = state.code.line.data;
    const auto length = static_cast<std::size_t>(state.code.line.length);
    Result result = commit_and_owe_space(state, 1);
    if (!failed(result) && state.item.in_list_item && state.line.column == 0 && state.line.hang_indent > 0) {
        result = write_spaces(state, state.line.hang_indent);
    }
    if (!failed(result)) {
        const int W = state.settings.wrap_limit;
        const int width = text_width(line, length);
        if (W < 1 || landing_column(state) + width <= W) {
            result = write_whole_line(state, line, length, width);
            if (!failed(result)) analyse_lead(state, line, length);
        } else {
            result = write_cut_line(state, line, length);
        }
    }
    state.code.line.length = 0;
    state.code.line.data[0] = '\0';
    state.code.line_columns = 0;
    state.code.kinds.length = 0;
    return result;
}

namespace {

// Most blanks in front of a code line (margin and hang) filled in at once.
constexpr int kQuietLeadMost = 256;

// The blanks in front of a code line: the margin still owed, and a list
// item's hang when the line starts there.
int code_line_lead(const RenderState &state) {
    const bool hangs = state.item.in_list_item && state.line.column == 0 && state.line.hang_indent > 0;
    int lead = hangs ? state.line.hang_indent : 0;
    if (margin_owed(state) && !state.line.margin_guard) lead += state.settings.margin_left;
    return lead;
}

// Bytes of the renderer's own (a style, a line end) added to the piece; what
// it holds is written first when they would take it past one emission.
Result append_own(RenderState &state, const char *bytes, std::size_t length) {
    if (scratch_piece_length(state.emitter) + length > piece_limit(state.emitter)) {
        TAVLO_TRY(scratch_flush(state.emitter));
    }
    return scratch_append(state.emitter, bytes, length);
}

// A quiet code line and its end, with the lead blanks in front: in one
// emission when it fits one, else in as many as it takes.
Result append_quiet_code_line(RenderState &state, int lead) {
    const ByteBuffer &line = state.code.line;
    const char *style = state.settings.boring ? "" : style_code_block(state.theme);
    const std::size_t style_length = std::strlen(style);
    const std::size_t reset_length = state.settings.boring ? 0 : kStyleResetLength;
    const std::size_t total = static_cast<std::size_t>(lead) + style_length + line.length + reset_length + 1;
    ScratchBuffer &scratch = state.emitter.scratch;
    if (lead <= kQuietLeadMost && scratch_piece_length(state.emitter) == 0 && total <= piece_limit(state.emitter) &&
        scratch_holds(scratch, scratch.length + total)) {
        char *out = scratch.data + scratch.length;
        std::memset(out, ' ', static_cast<std::size_t>(lead));
        out += lead;
        std::memcpy(out, style, style_length);
        out += style_length;
        std::memcpy(out, line.data, line.length);
        out += line.length;
        std::memcpy(out, kStyleReset, reset_length);
        out[reset_length] = '\n';
        scratch.length += total;
        return Result::ok;
    }
    TAVLO_TRY(append_space_piece(state, lead));
    TAVLO_TRY(append_own(state, style, style_length));
    TAVLO_TRY(append_text_piece(state, line.data, line.length));
    TAVLO_TRY(append_own(state, kStyleReset, reset_length));
    return append_own(state, "\n", 1);
}

}  // namespace

bool is_quiet_code_line_end(const RenderState &state) {
    if (!state.code.line_end_settled || !state.block.in_code_block() || state.item.marker_pending ||
        state.code.highlighter != nullptr || state.block.block_style_open || state.line.pending_space ||
        state.word.bytes.length != 0 || state.held_output.bytes.length != 0 || state.quote.quote_text_on ||
        state.link.hyperlink_open || state.carry.active_style != nullptr || state.carry.reset_needed) {
        return false;
    }
    const ByteBuffer &line = state.code.line;
    if (line.length == 0) return true;
    if (!state.settings.boring && marker_split(line.data, line.length) != 0) return false;
    const int W = state.settings.wrap_limit;
    return W < 1 || state.line.column + code_line_lead(state) + state.code.line_columns <= W;
}

Result write_quiet_code_line(RenderState &state) {
    ByteBuffer &line = state.code.line;
    scratch_clear(state.emitter);
    Result rc = Result::ok;
    if (line.length == 0) {
        rc = append_own(state, "\n", 1);
    } else {
        rc = append_quiet_code_line(state, code_line_lead(state));
        if (!state.settings.boring) state.code.kind_open = static_cast<uint8_t>(CodeKind::plain);
        line.length = 0;
        line.data[0] = '\0';
        state.code.line_columns = 0;
    }
    TAVLO_TRY(rc);
    const Result written = scratch_flush(state.emitter);
    state.quote.quote_redraw_owed = false;
    state.line.start_new_line();
    state.code.restart_lead();
    return written;
}

Result write_code_text_now(RenderState &state, const char *bytes, std::size_t length) {
    TAVLO_TRY(finish_inline(state));
    TAVLO_TRY(commit_and_owe_space(state, 1));
    if (state.block.in_code_block()) {
        if (state.item.in_list_item && state.line.column == 0 && state.line.hang_indent > 0) {
            TAVLO_TRY(write_spaces(state, state.line.hang_indent));
        }
        if (state.block.block_style_open && length > 0 && bytes[0] == ' ' &&
            (state.line.last_byte == '-' || state.line.last_byte == '#')) {
            TAVLO_TRY(write_reset(state));
            state.block.block_style_open = false;
        }
        if (!state.settings.boring && !state.block.block_style_open) {
            TAVLO_TRY(emit_text(state.emitter, style_code_block(state.theme)));
            state.block.block_style_open = true;
        }
    }
    state.line.pending_space = false;
    state.line.pending_space_plain = false;
    if (length == 0) return Result::ok;
    TAVLO_TRY(write_margin(state));
    const auto write = [&state](const char *run, std::size_t n) {
        TAVLO_TRY(write_raw(state, run, n));
        for (std::size_t i = 0; i < n; ++i) {
            if (!is_continuation_byte(static_cast<uint8_t>(run[i]))) state.line.column += 1;
        }
        state.line.last_byte = static_cast<uint8_t>(run[n - 1]);
        return Result::ok;
    };
    // Outside a code block (code spans of a heading, say) a tab stays a tab.
    if (!state.block.in_code_block()) return write(bytes, length);
    return expand_tabs(state, bytes, length, write);
}

}  // namespace tavlo
