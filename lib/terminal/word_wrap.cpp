// Word gathering and greedy wrapping.
#include "terminal/word_wrap.h"

#include <algorithm>
#include <cstring>

#include "core/char_class.h"
#include "core/copy_bytes.h"
#include "core/display_width.h"
#include "core/line_scan.h"
#include "core/saturating.h"
#include "terminal/line_output.h"
#include "terminal/render_state.h"
#include "terminal/text_writer.h"

namespace tavlo {
namespace {

bool is_empty(const char *text) { return text == nullptr || text[0] == '\0'; }

// Whether the bytes hold "://".
bool has_scheme_separator(const char *bytes, std::size_t length) {
    for (std::size_t i = 0; i + 2 < length; ++i) {
        if (bytes[i] == ':' && bytes[i + 1] == '/' && bytes[i + 2] == '/') return true;
    }
    return false;
}

bool starts_with(const char *bytes, std::size_t length, const char *prefix) {
    const std::size_t n = std::strlen(prefix);
    return length >= n && std::memcmp(bytes, prefix, n) == 0;
}

// A word, or a piece of one, being laid out: its bytes, its columns and
// what is known of its bytes.
struct WordView {
    const char *data;
    std::size_t length;
    int64_t columns;
    scan::AsciiFacts facts;
};

// The facts of the gathered word's bytes, read in blocks as far as its
// buffer goes.
scan::AsciiFacts gathered_word_facts(const RenderState &state) {
    const ByteBuffer &word = state.word.bytes;
    return scan::ascii_facts(word.data, word.length, word.capacity);
}

// The gathered word, whose bytes have `facts`. Its columns are its
// character count unless it holds a character that may be wider or
// narrower than one column.
WordView gathered_word(const RenderState &state, scan::AsciiFacts facts) {
    const char *data = state.word.bytes.data;
    const std::size_t length = state.word.bytes.length;
    if (!facts.high) return {data, length, static_cast<int64_t>(state.word.chars), facts};
    return {data, length, text_width(data, length), facts};
}

// Offset just after the first "?" that is not the last byte (0: none).
std::size_t split_after_question(const char *bytes, std::size_t length) {
    for (std::size_t i = 0; i + 1 < length; ++i) {
        if (bytes[i] == '?') return i + 1;
    }
    return 0;
}

// Offset just after the first ":" between two ASCII digits (0: none).
std::size_t split_after_time_colon(const char *bytes, std::size_t length) {
    for (std::size_t i = 1; i + 1 < length; ++i) {
        if (bytes[i] == ':' && chars::is_digit(static_cast<uint8_t>(bytes[i - 1])) &&
            chars::is_digit(static_cast<uint8_t>(bytes[i + 1]))) {
            return i + 1;
        }
    }
    return 0;
}

// A URL-like word may stay on the line after its space when one of its first
// `limit` characters is a break point.
bool url_break_within(const char *bytes, std::size_t length, int limit) {
    const bool double_slash = starts_with(bytes, length, "//");
    std::size_t i = 0;
    for (int index = 0; i < length && index < limit; ++index) {
        const auto c = static_cast<uint8_t>(bytes[i]);
        const uint8_t next = i + 1 < length ? static_cast<uint8_t>(bytes[i + 1]) : 0;
        const bool first = index == 0;
        const bool quote_next = next == '"' || next == '\'';
        if (c == '!' || c == ',' || c == ':' || c == ';' || c == '?') {
            if (!quote_next) return true;
            if ((c == ':' || c == '?') && !first) return true;
        }
        if (c == '.') {
            if (i + 1 == length) return false;
            if (chars::is_upper(next)) return true;
        }
        if (c == '/' && !first && !(double_slash && i == 1)) return true;
        if ((c == '&' || c == ':' || c == '?' || c == '\\') && !first) return true;
        i += std::max<std::size_t>(decode_utf8(bytes + i, length - i).length, 1);
    }
    return false;
}

bool is_url_like_long(const char *bytes, std::size_t length) {
    return is_url_like(bytes, length) || starts_with(bytes, length, "//") ||
           (length > 3 && starts_with(bytes, length, "www."));
}

// Whether the bytes hold a ":" or a "?", eight bytes tested at a time.
bool has_split_mark(const char *bytes, std::size_t length) {
    std::size_t n = 0;
    while (n + 8 <= length && chars::eight_without<':', '?'>(bytes + n)) n += 8;
    for (; n < length; ++n) {
        if (bytes[n] == ':' || bytes[n] == '?') return true;
    }
    return false;
}

// A word written whole is sent as two runs after the first ":" between two
// digits, or, for a URL-like word, after its first "?" (0: one run).
std::size_t plain_word_split(const char *word, std::size_t length) {
    // Both splits follow a ":" or a "?" before the last byte, which most
    // words do not hold.
    if (length < 2 || !has_split_mark(word, length - 1)) return 0;
    std::size_t split = split_after_time_colon(word, length);
    if (split == 0 && (is_url_like(word, length) || starts_with(word, length, "//"))) {
        split = split_after_question(word, length);
    }
    return split;
}

// The owed space before a word that fits is a bare " " (no style piece of its
// own) and the word is written plainly by put_run.
bool space_joins_word(const RenderState &state, const char *closing) {
    if (state.word.style != nullptr && state.word.style_split) return false;
    if (state.settings.boring) return true;
    if (closing != nullptr) return false;
    if (state.block.in_heading() && state.block.heading_span_ended) return false;
    return !state.carry.reset_needed && state.carry.pending_style == nullptr && !state.block.heading_restyle;
}

// Writes the owed space (step 5 of commit_word); `plain` is the owed space's
// plain flag, already cleared from the state.
Result write_owed_space(RenderState &state, bool plain) {
    if (plain) return write_plain_space(state);
    if (quote_text_style_in_force(state) != nullptr && state.line.column == prefix_column(state)) {
        return write_plain_space(state);
    }
    if (state.block.in_heading() && state.block.heading_span_ended && !state.settings.boring) {
        state.carry.reset_needed = true;
        state.block.heading_restyle = true;
        state.block.heading_span_ended = false;
        return put_char(state, ' ');
    }
    if (state.carry.reset_needed || state.carry.pending_style != nullptr) return put_char(state, ' ');
    if (state.settings.wrap_limit > 0 && state.line.column > state.settings.wrap_limit && !state.word.per_char &&
        !state.block.in_code_block()) {
        TAVLO_TRY(break_line(state));
    }
    return put_char(state, ' ');
}

// Writes the word (step 8 of commit_word). `closing` is the closing style
// owed to this word, if any.
Result write_word(RenderState &state, const WordView &view, const char *closing) {
    const char *word = view.data;
    const std::size_t length = view.length;
    const int W = state.settings.wrap_limit;
    const int c = landing_column(state);
    const int64_t k = view.columns;

    if (state.word.style != nullptr && state.word.style_split) {
        const char *style = state.word.style;
        const std::size_t end = std::min<std::size_t>(state.word.style_end, length);
        if (!state.settings.boring && style == state.carry.active_style && style != state.carry.pending_style) style = "";
        Result rc;
        if (W <= 0 || fits_width(word, length, std::max(W - c, available_width(state)))) {
            rc = put_split_styled_word(state, style, word, end, length);
        } else {
            rc = write_long_styled(state, style, word, length);
            state.carry.reset_needed = true;
        }
        TAVLO_TRY(rc);
        state.word.clear_style();
        state.carry.active_style = nullptr;
        state.carry.pending_style = nullptr;
        if (state.block.in_heading()) state.block.heading_span_ended = true;
        return Result::ok;
    }
    if (closing != nullptr && !state.settings.boring) {
        state.carry.closing_style = nullptr;
        state.carry.reset_needed = false;
        Result rc;
        if (k <= std::max(W - c, available_width(state))) {
            rc = put_styled_run(state, closing, word, length);
        } else {
            rc = switch_style(state, closing);
            if (!failed(rc)) rc = write_long_word(state, word, length);
        }
        TAVLO_TRY(rc);
        state.carry.reset_needed = true;
        return Result::ok;
    }
    if (W > 0 && c > 0 && c == content_column(state) && c + k > W) {
        const int A = available_width(state);
        if (A == 0) return write_chars(state, word, length);
        if (fits_width(word, length, A)) {
            return put_run_split(state, word, length, split_after_question(word, length));
        }
        const std::size_t n = fit_prefix(word, length, A);
        if (n == 0) return put_run(state, word, length);
        const bool saved = state.word.per_char;
        state.word.per_char = true;
        const Result rc = write_chars(state, word, n);
        state.word.per_char = saved;
        TAVLO_TRY(rc);
        if (n < length) {
            TAVLO_TRY(break_line(state));
            return write_long_word(state, word + n, length - n);
        }
        return Result::ok;
    }
    if (k > W) return write_long_word(state, word, length);
    if (!state.word.per_char && c > 0 && c + k > W && fit_prefix_url(word, length, W - c) > 0) {
        const char *rest = word;
        std::size_t left = length;
        bool fresh = false;  // the line was just broken and holds no text yet
        while (left > 0) {
            const int B = W - landing_column(state);
            if (B < 1) {
                if (fresh) return put_run(state, rest, left);
                TAVLO_TRY(break_line(state));
                fresh = true;
                continue;
            }
            std::size_t n = 0;
            if (fits_width(rest, left, B) || (n = fit_prefix_url(rest, left, B)) == 0) {
                return put_run(state, rest, left);
            }
            TAVLO_TRY(put_run(state, rest, n));
            rest += n;
            left -= n;
            fresh = false;
            if (left > 0) {
                TAVLO_TRY(break_line(state));
                fresh = true;
            }
        }
        return Result::ok;
    }
    return put_run_split(state, word, length, plain_word_split(word, length), view.facts.printable);
}

// Writes a word with no space owed before it as StraightWords does, when it
// may go that way and fits; `written` tells whether it did.
Result put_word_straight(RenderState &state, const WordView &view, bool &written);

// Resolves the owed space or breaks the line before the word, then writes
// the word (steps 3 to 8 of committing a word).
Result lay_out_word(RenderState &state, const WordView &view, int reserve, const char *closing) {
    const int W = state.settings.wrap_limit;
    const int c = state.line.column;
    const int64_t k = view.columns;
    bool space = false;
    bool fits_after_space = false;
    const bool plain = state.line.pending_space_plain;
    // A word with a styled head is written whole or cut by width as a whole
    // line's word; only a plain URL-like word is cut at its break points.
    const bool split_styled = state.word.style != nullptr && state.word.style_split;
    if (W <= 0 || c <= 0) {
        space = state.line.pending_space;
        state.line.pending_space = false;
        state.line.pending_space_plain = false;
    } else if (!state.line.pending_space) {
        if (c + k + reserve > W && c != content_column(state)) {
            TAVLO_TRY(break_line(state));
        }
    } else {
        state.line.pending_space = false;
        state.line.pending_space_plain = false;
        if (c + 1 + reserve + k <= W) {
            space = true;
            fits_after_space = true;
        } else if (c + 1 == content_column(state) && W > c + 1) {
            // The line holds only a marker and the space after it: the word
            // starts here, cut if it must be, rather than leave the marker
            // alone on its line (unless the prefix leaves no room at all).
            space = true;
        } else if (!split_styled && is_url_like(view.data, view.length) &&
                   std::memchr(view.data, '<', view.length) == nullptr && W - c - 1 > 0 &&
                   url_break_within(view.data, view.length, W - c - 1)) {
            space = true;
        } else if (failed(break_line(state))) {
            return Result::failed;
        }
    }
    if (fits_after_space && space_joins_word(state, closing)) {
        // Common path: the space and the word that fits go out as one write.
        state.word.per_char = view.facts.high;
        return put_run_after_space(state, view.data, view.length, plain_word_split(view.data, view.length),
                                   view.facts.printable);
    }
    if (space && failed(write_owed_space(state, plain))) return Result::failed;
    if (state.block.in_heading() && state.block.heading_span_ended && !state.settings.boring) {
        state.carry.reset_needed = true;
        state.block.heading_restyle = true;
        state.block.heading_span_ended = false;
    }
    state.word.per_char = view.facts.high;
    // A plain word on a line just broken for it mostly goes the straight way.
    if (!space && closing == nullptr) {
        bool written = false;
        TAVLO_TRY(put_word_straight(state, view, written));
        if (written) return Result::ok;
    }
    return write_word(state, view, closing);
}

// A word with break opportunities inside it (ideographs, kana): as many of
// its pieces as fit go on the line together, the next piece starts the next
// line. The first piece takes the owed space, the last the reserve.
Result lay_out_breakable(RenderState &state, const WordView &word, int reserve) {
    const int W = state.settings.wrap_limit;
    std::size_t pos = 0;
    while (pos < word.length) {
        const int at = landing_column(state);
        const int space = state.line.pending_space && state.line.column > 0 ? 1 : 0;
        const int64_t room = static_cast<int64_t>(W) - at - space;
        std::size_t end = pos;
        int64_t used = 0;
        for (std::size_t next = next_break(word.data, word.length, pos);;
             next = next_break(word.data, word.length, end)) {
            const int64_t width = text_width(word.data + end, next - end);
            if (used + width > room) break;
            used += width;
            end = next;
            if (end == word.length) break;
        }
        // Nothing fits after the text on the line: the first piece is laid
        // out as a word of its own (moved down, or cut when it is wider
        // than a line).
        if (end == pos) end = next_break(word.data, word.length, pos);
        const char *bytes = word.data + pos;
        const std::size_t length = end - pos;
        const scan::AsciiFacts facts = scan::ascii_facts(bytes, length, length);
        const WordView piece{bytes, length, text_width(bytes, length), facts};
        TAVLO_TRY(lay_out_word(state, piece, end == word.length ? reserve : 0, nullptr));
        pos = end;
    }
    return Result::ok;
}

}  // namespace

// An owed space against the next `next_columns` columns: written, or replaced
// by a line break when they would not fit.
Result resolve_owed_space(RenderState &state, int next_columns) {
    if (!state.line.pending_space) return Result::ok;
    const bool plain = state.line.pending_space_plain;
    state.line.pending_space = false;
    state.line.pending_space_plain = false;
    if (state.block.in_code_block()) return write_plain_space(state);
    if (state.settings.wrap_limit > 0 && state.line.column > 0 &&
        state.settings.wrap_limit < state.line.column + next_columns + 1) {
        return break_line(state);
    }
    if (plain) {
        TAVLO_TRY(write_margin(state));
        return write_plain_space(state);
    }
    return put_char(state, ' ');
}

bool is_url_like(const char *bytes, std::size_t length) {
    if (length <= 2) return false;
    if (has_scheme_separator(bytes, length)) return true;
    const std::size_t body = length - 1;  // the last byte is not examined
    return std::memchr(bytes, '/', body) != nullptr && std::memchr(bytes, '.', body) != nullptr;
}

namespace {

// Room in the gathered word for `extra` more bytes and its terminating NUL.
Result reserve_word(RenderState &state, std::size_t extra) {
    ByteBuffer &word = state.word.bytes;
    if (word.length + extra + 1 <= word.capacity ||
        buffer_reserve(word, state.emitter.pool_view, word.length + extra + 1, kWordFirstCapacity)) {
        return Result::ok;
    }
    return record_out_of_memory(state.emitter);
}

}  // namespace

Result gather_byte(RenderState &state, uint8_t byte) {
    TAVLO_TRY(reserve_word(state, 1));
    state.word.bytes.data[state.word.bytes.length++] = static_cast<char>(byte);
    state.word.bytes.data[state.word.bytes.length] = '\0';
    if (!is_continuation_byte(byte)) state.word.chars += 1;
    state.line.last_byte = byte;
    return Result::ok;
}

Result gather_word_text(RenderState &state, const char *bytes, std::size_t length) {
    if (length == 0) return Result::ok;
    TAVLO_TRY(reserve_word(state, length));
    ByteBuffer &word = state.word.bytes;
    copy_bytes(word.data + word.length, bytes, length);
    word.length += length;
    word.data[word.length] = '\0';
    state.word.chars += length;
    state.line.last_byte = static_cast<uint8_t>(bytes[length - 1]);
    return Result::ok;
}

Result put_space(RenderState &state) {
    TAVLO_TRY(commit_word(state, 0));
    if (state.carry.reset_needed) {
        // After a span the space is owed, styled or not, so both modes
        // break the line at the same place.
        if (state.settings.boring) {
            state.carry.reset_needed = false;
            state.carry.closing_style = nullptr;
        }
        state.line.pending_space = true;
        state.line.pending_space_plain = false;
        return Result::ok;
    }
    if (state.line.column == 0 || (state.line.last_byte == ' ' && !state.line.pending_space)) {
        if (!state.word.per_char && !state.block.in_code_block() && state.settings.wrap_limit > 0 &&
            state.line.column > state.settings.wrap_limit) {
            TAVLO_TRY(break_line(state));
        }
        return put_char(state, ' ');
    }
    state.line.pending_space = true;
    state.line.pending_space_plain = false;
    return Result::ok;
}

namespace {

// Text written now needs nothing before it: no style piece (a reset, a
// restyled heading, a pending or closing style) and no left margin.
bool nothing_owed_before_text(const RenderState &state) {
    const CarriedStyle &carry = state.carry;
    return carry.closing_style == nullptr && !carry.reset_needed && carry.pending_style == nullptr &&
           !state.block.heading_restyle && !margin_owed(state);
}

}  // namespace

Result put_spaces(RenderState &state, std::size_t count) {
    const int width = state.settings.wrap_limit;
    while (count > 0) {
        TAVLO_TRY(put_space(state));
        --count;
        // Spaces written as they come (at a line's start, or after a space
        // written) go out together while nothing is owed before them and
        // the column has not passed the width, where put_space breaks.
        const LineCursor &line = state.line;
        const bool wrapping = width > 0;
        if (count == 0 || line.last_byte != ' ' || line.pending_space || (wrapping && line.column > width) ||
            state.word.per_char || state.block.in_code_block() || state.emitter.trace.emit != nullptr ||
            !nothing_owed_before_text(state)) {
            continue;
        }
        // Without wrapping no width limits the run.
        constexpr std::size_t kRunLimit = 1 << 16;
        const std::size_t room = wrapping ? static_cast<std::size_t>(width - line.column) + 1 : kRunLimit;
        const auto written = std::min(count, room);
        TAVLO_TRY(write_spaces(state, static_cast<int>(written)));
        count -= written;
    }
    return Result::ok;
}

namespace {

// Words written without the word layer's decisions: running text with no
// style owed, the margin written and no space owed at the line's start.
// Each word that fits goes out as lay_out_word writes it: the owed space,
// the quote_text style inside a quote, the word (without wrapping, as for
// the page, not inside a styled quote: its words go out a character at a
// time). Several words share one write unless a trace shows the writes;
// then with wrapping each write is the word layer's.
class StraightWords {
public:
    static bool line_allows(const RenderState &state) {
        const LineCursor &line = state.line;
        return nothing_owed_before_text(state) && (line.column > 0 || !line.pending_space) &&
               !(state.block.in_heading() && state.block.heading_span_ended) &&
               (state.settings.wrap_limit > 0 || quote_text_style_in_force(state) == nullptr);
    }

    explicit StraightWords(RenderState &state) : StraightWords(state, quote_text_style_in_force(state)) {}

    // With the quote_text style in force already known.
    StraightWords(RenderState &state, const char *quote_style)
        : state_(state),
          quote_style_(quote_style),
          style_length_(quote_style_ != nullptr ? std::strlen(quote_style_) : 0),
          limit_(piece_limit(state.emitter)),
          wrapping_(state.settings.wrap_limit > 0),
          traced_(state.emitter.trace.emit != nullptr) {
        scratch_clear(state.emitter);
    }

    // A word of printable ASCII, one column a byte, that plain_word_split
    // leaves whole. `fits` is false, and nothing written, when it does not
    // fit on the line or in one write.
    Result add(const char *word, std::size_t length, bool &fits) {
        LineCursor &line = state_.line;
        const std::size_t space = line.pending_space ? 1 : 0;
        const std::size_t piece = space + style_length_ + length;
        fits = !wrapping_ || line.column + static_cast<int64_t>(space + length) <= state_.settings.wrap_limit;
        if (!fits) return Result::ok;
        if (scratch_piece_length(state_.emitter) + piece > limit_) {
            TAVLO_TRY(scratch_flush(state_.emitter));
            fits = piece <= limit_;
            if (!fits) return Result::ok;
        }
        Result rc = scratch_append(state_.emitter, " ", space);
        if (style_length_ > 0) rc |= scratch_append(state_.emitter, quote_style_, style_length_);
        rc |= scratch_append(state_.emitter, word, length);
        TAVLO_TRY(rc);
        line.column = add_width(line.column, space + length);
        line.last_byte = static_cast<uint8_t>(word[length - 1]);
        line.pending_space = false;
        line.pending_space_plain = false;
        if (quote_style_ != nullptr) state_.quote.quote_text_on = true;
        return traced_ ? scratch_flush(state_.emitter) : Result::ok;
    }

    // The words of a run (each followed by its space) go out as one piece
    // when no style goes before each word and the piece fits in one write.
    bool takes_run(std::size_t length) const {
        const std::size_t space = state_.line.pending_space ? 1 : 0;
        return quote_style_ == nullptr && !traced_ && space + length - 1 <= limit_;
    }

    // The run after takes_run: it ends owing its last space.
    Result add_run(const char *bytes, std::size_t length) {
        LineCursor &line = state_.line;
        const std::size_t space = line.pending_space ? 1 : 0;
        TAVLO_TRY(scratch_append(state_.emitter, " ", space));
        TAVLO_TRY(scratch_append(state_.emitter, bytes, length - 1));
        line.column = add_width(line.column, space + length - 1);
        line.last_byte = static_cast<uint8_t>(bytes[length - 2]);
        line.pending_space = true;
        line.pending_space_plain = false;
        return Result::ok;
    }

    Result finish() { return scratch_flush(state_.emitter); }

private:
    RenderState &state_;
    const char *quote_style_;
    std::size_t style_length_;
    std::size_t limit_;
    bool wrapping_;
    bool traced_;
};

// A word without a style of its own can go straight to the line
// (StraightWords) when it is all visible ASCII (`visible`). `quote_style` is
// set to the quote_text style in force when it can.
bool goes_straight(const RenderState &state, const char *word, std::size_t length, bool visible,
                   const char *&quote_style) {
    if (!visible || state.word.style != nullptr || state.carry.span_ends_with_word ||
        !StraightWords::line_allows(state)) {
        return false;
    }
    // A word wider than the line is cut by the word layer.
    if (state.settings.wrap_limit > 0 && length > static_cast<std::size_t>(state.settings.wrap_limit)) return false;
    // The word layer would write a word that plain_word_split cuts as two
    // runs. Their bytes are those of one run unless a trace shows the runs
    // or the quote_text style goes before each of them.
    quote_style = quote_text_style_in_force(state);
    if (state.emitter.trace.emit == nullptr && quote_style == nullptr) return true;
    return plain_word_split(word, length) == 0;
}

// The gathered word, whose bytes have `facts`, can go straight to the line.
bool word_goes_straight(const RenderState &state, int reserve, scan::AsciiFacts facts, const char *&quote_style) {
    return reserve == 0 &&
           goes_straight(state, state.word.bytes.data, state.word.bytes.length, facts.visible, quote_style);
}

Result put_word_straight(RenderState &state, const WordView &view, bool &written) {
    written = false;
    const char *quote_style = nullptr;
    if (!goes_straight(state, view.data, view.length, view.facts.visible, quote_style)) return Result::ok;
    StraightWords straight(state, quote_style);
    TAVLO_TRY(straight.add(view.data, view.length, written));
    return written ? straight.finish() : Result::ok;
}

}  // namespace

std::size_t straight_room(const RenderState &state) {
    if (state.emitter.trace.emit != nullptr || !StraightWords::line_allows(state)) return 0;
    const LineCursor &line = state.line;
    const int width = state.settings.wrap_limit;
    if (width <= 0) return SIZE_MAX;
    const int64_t room = static_cast<int64_t>(width) - line.column - (line.pending_space ? 1 : 0);
    return room > 0 ? static_cast<std::size_t>(room) : 0;
}

Result put_straight_words(RenderState &state, const char *bytes, std::size_t length, std::size_t &taken) {
    StraightWords straight(state);
    if (straight.takes_run(length)) {
        TAVLO_TRY(straight.add_run(bytes, length));
        taken = length;
        return straight.finish();
    }
    std::size_t pos = 0;
    while (pos < length) {
        const auto *space = static_cast<const char *>(std::memchr(bytes + pos, ' ', length - pos));
        if (space == nullptr) break;
        const auto word = static_cast<std::size_t>(space - (bytes + pos));
        bool fits = false;
        TAVLO_TRY(straight.add(bytes + pos, word, fits));
        if (!fits) break;
        // Its space owes the next word, as put_space leaves it.
        state.line.pending_space = true;
        pos += word + 1;
    }
    taken = pos;
    return straight.finish();
}

namespace {

// After a committed word was laid out (`laid_out`): the word is gone, and a
// span that ended with it, or the word's own style, is switched off.
Result settle_committed_word(RenderState &state, Result laid_out, bool had_word_style) {
    if (failed(laid_out)) {
        state.word.per_char = false;
        return Result::failed;
    }
    state.word.clear();
    if (state.carry.span_ends_with_word || had_word_style) {
        state.carry.span_ends_with_word = false;
        state.carry.switch_to(nullptr);
    }
    return Result::ok;
}

// commit_word with something to write: held output or a gathered word.
[[gnu::noinline]] Result commit_gathered(RenderState &state, int reserve) {
    if (state.held_output.bytes.length > 0) TAVLO_TRY(flush_held_output(state));
    if (state.word.bytes.length == 0) return Result::ok;
    const scan::AsciiFacts facts = gathered_word_facts(state);
    const char *quote_style = nullptr;
    if (word_goes_straight(state, reserve, facts, quote_style)) {
        StraightWords straight(state, quote_style);
        bool fits = false;
        TAVLO_TRY(straight.add(state.word.bytes.data, state.word.bytes.length, fits));
        if (fits) {
            state.word.clear();
            return straight.finish();
        }
    }

    const bool had_word_style = state.word.style != nullptr;
    if (state.word.style != nullptr && !state.word.style_split) {
        const char *style = state.word.style;
        state.word.style = nullptr;
        state.word.style_end = 0;
        if (!state.settings.boring && style != state.carry.active_style && style != state.carry.pending_style) {
            state.carry.closing_style = style;
        }
    }
    // Writing the owed space may pass through put_run, which forgets the
    // closing style; the word below still owes it.
    const char *closing = state.carry.closing_style;

    const WordView word = gathered_word(state, facts);
    const bool breakable = closing == nullptr && state.word.style == nullptr &&
                           state.settings.wrap_limit > 0 && facts.high &&
                           next_break(word.data, word.length, 0) < word.length;
    const Result rc = breakable ? lay_out_breakable(state, word, reserve)
                             : lay_out_word(state, word, reserve, closing);
    return settle_committed_word(state, rc, had_word_style);
}

}  // namespace

Result commit_unfitting_word(RenderState &state, const char *bytes, std::size_t length) {
    // The word goes to the word layer's decisions as gathered: nothing else
    // waits with it and it does not fit where it would go straight (which
    // would then write nothing). Otherwise it is gathered and committed.
    const LineCursor &line = state.line;
    const int width = state.settings.wrap_limit;
    const bool fits = width <= 0 || line.column + (line.pending_space ? 1 : 0) + static_cast<int64_t>(length) <= width;
    if (length == 0 || fits || state.held_output.bytes.length > 0 || state.word.bytes.length > 0 ||
        state.word.style != nullptr) {
        TAVLO_TRY(gather_word_text(state, bytes, length));
        return commit_word(state, 0);
    }
    state.line.last_byte = static_cast<uint8_t>(bytes[length - 1]);
    const WordView word{bytes, length, static_cast<int64_t>(length), {false, true, true}};
    return settle_committed_word(state, lay_out_word(state, word, 0, state.carry.closing_style), false);
}

Result commit_word(RenderState &state, int reserve) {
    // Often there is nothing to commit (a space after a space or a span).
    if (state.held_output.bytes.length == 0 && state.word.bytes.length == 0) return Result::ok;
    return commit_gathered(state, reserve);
}

Result commit_and_owe_space(RenderState &state, int next_columns) {
    TAVLO_TRY(commit_word(state, 0));
    return resolve_owed_space(state, next_columns);
}

Result put_text_char(RenderState &state, uint8_t byte) {
    if (state.item.skip_item_spaces) {
        if (byte == ' ' || byte == '\t') return Result::ok;
        state.item.skip_item_spaces = false;
    }
    if (state.block.in_code_block()) {
        if (byte == '\n') return break_line(state);
        return put_char(state, byte);
    }
    if (byte == '\n') return commit_and_end_line(state);
    if (byte == ' ') return put_space(state);
    return gather_byte(state, byte);
}

Result write_chars(RenderState &state, const char *bytes, std::size_t length) {
    // Character by character: an ASCII byte is first checked against the
    // right edge (a line that already overflowed is broken before it), other
    // characters are written without the check. Runs that need no check in
    // between are written as one piece; the bytes are the same unless the
    // quote_text style is written before every run, which keeps the runs
    // single characters.
    const bool single = quote_text_style_in_force(state) != nullptr;
    std::size_t i = 0;
    while (i < length) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        if (b >= 0x80) {
            std::size_t end = i;
            do {
                end += next_cluster(bytes + end, length - end).length;
            } while (!single && end < length && static_cast<uint8_t>(bytes[end]) >= 0x80);
            TAVLO_TRY(put_run(state, bytes + i, end - i));
            i = end;
            continue;
        }
        const bool checked = !state.word.per_char && !state.block.in_code_block() && state.settings.wrap_limit > 0;
        if (checked && state.line.column > state.settings.wrap_limit) {
            TAVLO_TRY(break_line(state));
        }
        std::size_t end = i + 1;
        if (!single && b >= 0x20 && b < 0x7F) {
            // Printable ASCII advances one column each: the run may go on
            // while the column stays within the limit.
            std::size_t room = length - i;
            if (checked) room = static_cast<std::size_t>(std::max(state.settings.wrap_limit - state.line.column, 0)) + 1;
            while (end < length && end - i < room) {
                const auto c = static_cast<uint8_t>(bytes[end]);
                if (c < 0x20 || c >= 0x7F) break;
                ++end;
            }
        }
        TAVLO_TRY(put_run(state, bytes + i, end - i));
        i = end;
    }
    return Result::ok;
}

Result write_long_word(RenderState &state, const char *bytes, std::size_t length) {
    const int A = available_width(state);
    if (A == 0) return write_chars(state, bytes, length);
    const bool url = is_url_like_long(bytes, length);
    while (length > 0) {
        // The first piece may follow text already on the line.
        const int room = line_room(state);
        if (room < 1) {
            TAVLO_TRY(break_line(state));
            continue;
        }
        if (fits_width(bytes, length, room)) {
            if (!url) return write_chars(state, bytes, length);
            return put_run_split(state, bytes, length, split_after_question(bytes, length));
        }
        std::size_t n = url ? fit_prefix_url(bytes, length, room) : 0;
        if (n == 0) n = fit_prefix(bytes, length, room);
        if (n == 0 && room < A) {
            // Not even one character fits after the text on the line.
            TAVLO_TRY(break_line(state));
            continue;
        }
        if (url) {
            if (n == 0) return put_run(state, bytes, length);
            TAVLO_TRY(put_run(state, bytes, n));
        } else {
            if (n == 0) return write_chars(state, bytes, length);
            const bool saved = state.word.per_char;
            state.word.per_char = true;
            const Result rc = write_chars(state, bytes, n);
            state.word.per_char = saved;
            TAVLO_TRY(rc);
        }
        bytes += n;
        length -= n;
        if (length == 0) break;
        TAVLO_TRY(break_line(state));
    }
    return Result::ok;
}

Result write_long_styled(RenderState &state, const char *style, const char *bytes,
                         std::size_t length) {
    const int A = available_width(state);
    if (A == 0) {
        TAVLO_TRY(switch_style(state, style));
        return write_chars(state, bytes, length);
    }
    const bool styled = !is_empty(style) && !state.settings.boring;
    const int line_start = (state.settings.skip_margin ? 0 : state.settings.margin_left) + prefix_column(state);
    int written = std::max(landing_column(state) - line_start, 0);
    std::size_t i = 0;
    while (i < length) {
        const Cluster d = next_cluster(bytes + i, length - i);
        const int w = d.width;
        if (written + w > A && written > 0) {
            TAVLO_TRY(write_reset(state));
            TAVLO_TRY(break_line(state));
            written = std::max(landing_column(state) - line_start, 0);
        }
        const Result rc = styled ? put_styled_run(state, style, bytes + i, d.length)
                              : put_run(state, bytes + i, d.length);
        TAVLO_TRY(rc);
        written += w;
        i += d.length;
    }
    return Result::ok;
}

}  // namespace tavlo
