// Writing styled text across line ends: the end of a span inside a word, a
// styled phrase wrapped at its spaces, a sequence of styled pieces broken
// into lines, and link text.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/display_width.h"
#include "core/emitter.h"
#include "core/saturating.h"
#include "terminal/inline/inline_internal.h"
#include "terminal/line_output.h"
#include "terminal/render_state.h"
#include "terminal/text_writer.h"
#include "terminal/word_wrap.h"

namespace tavlo::inl {
namespace {

// The style string a word is written with: empty when boring, or when the
// style is already open on the line and nothing waits to re-open it.
const char *word_write_style(const RenderState &state, const char *style) {
    if (state.settings.boring) return "";
    // The style is already open on the line and nothing waits to re-open it, so writing its escape
    // again would only repeat it; the word goes out with an empty style.
    if (style == state.carry.active_style && state.carry.pending_style == nullptr) return "";
    return style;
}

bool style_underlines(const char *style) {
    // Looks for the terminal underline sequence anywhere in the style string; write_cut_unit uses
    // this to decide whether an over-wide unit is cut per character with its style kept.
    return style != nullptr && std::strstr(style, "\x1b[4m") != nullptr;
}

// A line already exceeded by the column is ended before more text.
Result break_if_overflowed(RenderState &state) {
    // Checks only when wrapping applies: not per-character output, not inside a code block, and a
    // positive wrap limit. The column must be strictly past the limit; a line exactly full is left
    // alone.
    if (!state.word.per_char && !state.block.in_code_block() && state.settings.wrap_limit > 0 &&
        state.line.column > state.settings.wrap_limit) {
        return break_line(state);
    }
    return Result::ok;
}

// Writes one word of a phrase; `first` writes the style in front of it.
Result phrase_word(RenderState &state, const char *style, const char *word,
                   std::size_t length, bool first, bool fill_lines) {
    const int width = text_width(word, length);
    const int limit = state.settings.wrap_limit;
    // The room is taken as at least one column, so a one-column word still goes on a line with no
    // room left; with no wrap limit every word takes this path.
    if (limit <= 0 || width <= std::max(line_room(state), 1)) {
        // The style is written in front of the first word, or again when pending_style says it
        // must be re-opened; clearing pending_style marks that re-opening as done.
        if (first || state.carry.pending_style != nullptr) {
            state.carry.pending_style = nullptr;
            return put_styled_run(state, state.settings.boring ? "" : style, word, length);
        }
        return put_run(state, word, length);
    }
    // Outside link text a word wider than the room is handed whole to write_long_styled.
    if (!fill_lines) return write_long_styled(state, state.settings.boring ? "" : style, word, length);
    // Link text: the first piece takes what is left of the line, every
    // further piece a whole line, the style re-opened on each.
    std::size_t pos = 0;
    bool styled_first = true;
    while (pos < length) {
        // With no room left, the line is ended first; the budget is then at least one column, so
        // the loop always makes progress.
        int budget = line_room(state);
        if (budget < 1) {
            TAVLO_TRY(break_line(state));
            budget = std::max(1, line_room(state));
        }
        std::size_t n = fit_prefix(word + pos, length - pos, budget);
        // Not even the first character fits the budget. Away from the line start the line is
        // broken and the piece retried; at the line start one whole character is forced out.
        if (n == 0) {
            if (state.line.column > content_start(state)) {
                TAVLO_TRY(break_line(state));
                continue;
            }
            n = next_cluster(word + pos, length - pos).length;
        }
        if (styled_first || state.carry.pending_style != nullptr) {
            state.carry.pending_style = nullptr;
            TAVLO_TRY(put_styled_run(state, state.settings.boring ? "" : style, word + pos, n));
            styled_first = false;
        } else if (failed(put_run(state, word + pos, n))) {
            return Result::failed;
        }
        pos += n;
        // Lines are broken only between pieces, never after the last one, so text that follows can
        // continue on the same line.
        if (pos < length && failed(break_line(state))) return Result::failed;
    }
    return Result::ok;
}

Result write_phrase(RenderState &state, const char *style, const char *text,
                    std::size_t length, bool fill_lines) {
    // Records the style as open on the line, so word_write_style and later writers know it needs
    // no re-opening.
    if (!state.settings.boring && !is_empty_style(style)) state.carry.active_style = style;
    std::size_t pos = 0;
    bool first = true;
    while (pos < length) {
        while (pos < length && text[pos] == ' ') ++pos;
        if (pos >= length) break;
        std::size_t end = pos;
        while (end < length && text[end] != ' ') ++end;
        const char *word = text + pos;
        const std::size_t word_length = end - pos;
        bool styled = first;
        // Link text holding "://" may break after its colon.
        std::size_t head = word_length;
        if (fill_lines && state.settings.wrap_limit > 0) {
            const std::string_view w(word, word_length);
            const std::size_t scheme = w.find("://");
            if (scheme != std::string_view::npos && scheme > 0 &&
                text_width(word + scheme + 1, word_length - scheme - 1) <= state.settings.wrap_limit) {
                head = scheme + 1;
            }
        }
        if (!first) {
            const int width = text_width(word, head);
            // The next word plus its separating space would pass the limit, so the line is broken
            // instead of writing the space, and the word on the new line carries its style again.
            if (state.settings.wrap_limit >= 1 && state.line.column >= 1 &&
                landing_column(state) + 1 + width > state.settings.wrap_limit) {
                TAVLO_TRY(break_line(state));
                styled = true;
            } else {
                TAVLO_TRY(break_if_overflowed(state));
                TAVLO_TRY(put_char(state, ' '));
            }
        }
        TAVLO_TRY(phrase_word(state, style, word, head, styled, fill_lines));
        // Recorded again after each word, so the style still counts as open for the next word.
        if (!state.settings.boring && !is_empty_style(style)) state.carry.active_style = style;
        if (head < word_length) {
            const char *tail = word + head;
            const std::size_t tail_length = word_length - head;
            bool restyle = false;
            // The tail moves to a new line only when it would overflow and the line already holds
            // text; that break also re-opens the style.
            if (state.line.column > content_start(state) &&
                state.line.column + text_width(tail, tail_length) > state.settings.wrap_limit) {
                TAVLO_TRY(break_line(state));
                restyle = true;
            }
            TAVLO_TRY(phrase_word(state, style, tail, tail_length, restyle, fill_lines));
            if (!state.settings.boring && !is_empty_style(style)) state.carry.active_style = style;
        }
        first = false;
        pos = end;
    }
    return Result::ok;
}

// Writes the gathered word with its first `head` bytes in the span's
// style: as one word, or, wider than a whole line, cut by width with only
// the span's text styled.
Result write_head_styled_word(RenderState &state, const char *style, std::size_t head) {
    // The width counts the whole gathered word, the plain rest included. The limit compared is the
    // larger of what is left from the landing column and the available width.
    const int width = text_width(state.word.bytes.data, state.word.bytes.length);
    if (state.settings.wrap_limit > 0 &&
        width > std::max(state.settings.wrap_limit - landing_column(state), available_width(state))) {
        TAVLO_TRY(write_long_styled(state, state.settings.boring ? "" : style, state.word.bytes.data, head));
        // Setting reset_needed closes the span's style before the unstyled rest is written.
        if (!state.settings.boring && head > 0) state.carry.reset_needed = true;
        return write_long_styled(state, "", state.word.bytes.data + head,
                                 state.word.bytes.length - head);
    }
    return put_split_styled_word(state, word_write_style(state, style), state.word.bytes.data,
                                 head, state.word.bytes.length);
}

}  // namespace

// consumed tells the caller whether the byte was taken here. Nothing happens unless a span's style
// was left open on the word being gathered.
Result word_style_check(RenderState &state, uint8_t c, bool &consumed) {
    consumed = false;
    const char *style = state.word.style;
    if (style == nullptr) return Result::ok;
    if (!state.word.style_split) {
        // A space, line end, letter or digit right after the span commits the held word alone,
        // then clears every carried style so nothing leaks into what follows.
        if (c == ' ' || c == '\n' || is_alnum(c)) {
            state.word.clear_style();
            // closing_style is set only when the span's style is neither the open nor the pending
            // one.
            if (!state.settings.boring && style != state.carry.active_style && style != state.carry.pending_style) {
                state.carry.closing_style = style;
            }
            TAVLO_TRY(commit_word(state, 0));
            if (!state.settings.boring) state.carry.reset_needed = true;
            state.carry.active_style = nullptr;
            state.carry.pending_style = nullptr;
            if (state.block.in_heading() && !state.settings.boring) state.block.heading_span_ended = true;
            return Result::ok;
        }
        if (is_clinging_punct(c)) {
            // The fit test counts the held characters plus one column for the punctuation byte
            // that joins the word.
            const int chars = width_of_count(state.word.chars);
            if (!state.line.pending_space) {
                if (state.settings.wrap_limit >= 1 && state.line.column >= 1 &&
                    state.line.column + chars + 1 > state.settings.wrap_limit &&
                    state.line.column != content_start(state)) {
                    TAVLO_TRY(break_line(state));
                }
            } else if (failed(resolve_owed_space(state, chars + 1))) {
                return Result::failed;
            }
            TAVLO_TRY(flush_held_output(state));
            // The styled length is taken before the punctuation is gathered, so only the span's
            // bytes get the style and the punctuation follows plain.
            const std::size_t styled = state.word.bytes.length;
            TAVLO_TRY(gather_byte(state, c));
            TAVLO_TRY(write_head_styled_word(state, style, styled));
            state.word.clear_style();
            state.word.clear();
            state.carry.active_style = nullptr;
            state.carry.pending_style = nullptr;
            if (state.block.in_heading() && !state.settings.boring) state.block.heading_span_ended = true;
            consumed = true;
            return Result::ok;
        }
        // Any other byte splits the word: style_end marks where the styled head ends, and the byte
        // starts the plain rest.
        state.word.style_split = true;
        state.em.joined_word = false;
        state.word.style_end = state.word.bytes.length;
        TAVLO_TRY(gather_byte(state, c));
        consumed = true;
        return Result::ok;
    }
    // Once split, every byte except a space, NUL or line end keeps extending the plain rest of the
    // word.
    if (c != ' ' && c != '\0' && c != '\n') {
        TAVLO_TRY(gather_byte(state, c));
        consumed = true;
        return Result::ok;
    }
    if (state.em.joined_word) return write_joined_word(state);
    // commit_word writes the split word (styled head, plain rest).
    if (state.word.style_end > state.word.bytes.length) {
        state.word.style_end = state.word.bytes.length;
    }
    return commit_word(state, 0);
}

Result write_joined_word(RenderState &state) {
    // The flag is cleared before the checks, so this writes at most once per joined word and
    // otherwise returns without output.
    const bool joined = state.em.joined_word;
    state.em.joined_word = false;
    if (!joined || state.word.style == nullptr || !state.word.style_split) return Result::ok;
    if (state.word.style_end > state.word.bytes.length) {
        state.word.style_end = state.word.bytes.length;
    }
    const int width = text_width(state.word.bytes.data, state.word.bytes.length);
    TAVLO_TRY(flush_held_output(state));
    // The fit test counts display columns, as for the held word alone.
    if (state.line.pending_space) {
        TAVLO_TRY(resolve_owed_space(state, width));
    } else if (state.settings.wrap_limit >= 1 && state.line.column >= 1 &&
               state.line.column + width > state.settings.wrap_limit && state.line.column != content_start(state)) {
        TAVLO_TRY(break_line(state));
    }
    TAVLO_TRY(write_head_styled_word(state, state.word.style, state.word.style_end));
    state.word.clear_style();
    state.word.clear();
    if (!state.settings.boring) state.carry.reset_needed = true;
    state.carry.active_style = nullptr;
    state.carry.pending_style = nullptr;
    if (state.block.in_heading() && !state.settings.boring) state.block.heading_span_ended = true;
    return Result::ok;
}

Result write_styled_phrase(RenderState &state, const char *style,
                           const char *text, std::size_t length) {
    // Ordinary styled phrases never take the piece-by-piece line filling or the break after a
    // scheme's colon.
    return write_phrase(state, style, text, length, false);
}

Result write_link_body(RenderState &state, const char *style, const char *text,
                       std::size_t length) {
    // Link text fills lines: over-wide words are cut into pieces, and a word holding "://" may
    // break after its colon.
    return write_phrase(state, style, text, length, true);
}

namespace {

struct UnitPart {
    // A byte range [start, end) of one piece; a unit made of several pieces keeps one entry per
    // piece, each with its own style.
    const Piece *piece;
    std::size_t start;
    std::size_t end;
};

bool is_quote_at(const char *bytes, std::size_t length) {
    if (length == 0) return false;
    // Straight quotes are tested on the first byte; otherwise the decoded codepoint is matched
    // against the curly single and double quotation marks.
    if (is_straight_quote(static_cast<uint8_t>(bytes[0]))) return true;
    const Decoded d = decode_utf8(bytes, length);
    return d.codepoint == 0x2018 || d.codepoint == 0x2019 || d.codepoint == 0x201C ||
           d.codepoint == 0x201D;
}

Result write_part(RenderState &state, const UnitPart &part) {
    const char *bytes = part.piece->text + part.start;
    const std::size_t length = part.end - part.start;
    if (length == 0) return Result::ok;
    // After a styled part reset_needed is set, so the style is closed before whatever is written
    // next.
    if (!state.settings.boring && !is_empty_style(part.piece->style)) {
        TAVLO_TRY(put_styled_run(state, part.piece->style, bytes, length));
        state.carry.reset_needed = true;
        return Result::ok;
    }
    return put_run(state, bytes, length);
}

// A unit wider than a whole line: cut by width without its style, or, for an
// underlining style, character by character with the style re-opened after
// every break.
Result write_cut_unit(RenderState &state, const UnitPart *parts, int count) {
    bool underline = false;
    for (int i = 0; i < count; ++i) {
        // One underlining part is enough to send the whole unit down the per-character path.
        if (!state.settings.boring && style_underlines(parts[i].piece->style)) underline = true;
    }
    if (underline) {
        for (int i = 0; i < count; ++i) {
            const char *style = state.settings.boring ? "" : parts[i].piece->style;
            const char *bytes = parts[i].piece->text;
            std::size_t pos = parts[i].start;
            bool open = false;
            while (pos < parts[i].end) {
                const std::size_t n = next_cluster(bytes + pos, parts[i].end - pos).length;
                // The line is broken once the column reaches the limit; open goes false, so the
                // next character re-opens the style.
                if (state.settings.wrap_limit > 0 && state.line.column >= state.settings.wrap_limit) {
                    TAVLO_TRY(break_line(state));
                    open = false;
                }
                if (!open && !is_empty_style(style)) {
                    TAVLO_TRY(put_styled_run(state, style, bytes + pos, n));
                    state.carry.reset_needed = true;
                    open = true;
                } else if (!open) {
                    TAVLO_TRY(put_run(state, bytes + pos, n));
                } else {
                    // The style is open: write the character without re-opening it.
                    const bool saved = state.carry.reset_needed;
                    // reset_needed is saved and cleared around the write so the open style is not
                    // closed between characters, then restored.
                    state.carry.reset_needed = false;
                    TAVLO_TRY(put_run(state, bytes + pos, n));
                    state.carry.reset_needed = saved;
                }
                pos += n;
            }
        }
        return Result::ok;
    }
    // Without underline, all parts are gathered into one buffer and written unstyled, cut by
    // width.
    ByteBuffer &text = state.link.segment_text;
    text.length = 0;
    for (int i = 0; i < count; ++i) {
        TAVLO_TRY(append_text_to(state, text, parts[i].piece->text + parts[i].start,
                                 parts[i].end - parts[i].start));
    }
    std::size_t pos = 0;
    while (pos < text.length) {
        int budget = state.settings.wrap_limit - landing_column(state);
        // With no wrap limit the budget is the byte count, large enough for the rest of the text
        // to fit at once.
        if (state.settings.wrap_limit <= 0) budget = width_of_count(text.length);
        std::size_t n = budget > 0 ? fit_prefix(text.data + pos, text.length - pos, budget) : 0;
        if (n == 0) {
            if (state.line.column > content_start(state)) {
                TAVLO_TRY(break_line(state));
                continue;
            }
            n = next_cluster(text.data + pos, text.length - pos).length;
        }
        TAVLO_TRY(put_run(state, text.data + pos, n));
        pos += n;
        if (pos < text.length && failed(break_line(state))) return Result::failed;
    }
    return Result::ok;
}

// Writes a unit; a blank that ends it is owed to the next unit, so a line
// never ends in it.
Result write_unit(RenderState &state, UnitPart *parts, int count, bool &blank_owed) {
    // The trailing blank is one byte; it is trimmed from the last part and owed to the next unit
    // rather than written at a line end.
    const bool trailing_blank = parts[count - 1].end > parts[count - 1].start &&
                                is_white(static_cast<uint8_t>(parts[count - 1].piece->text[parts[count - 1].end - 1]));
    if (trailing_blank) parts[count - 1].end -= 1;
    int width = 0;
    for (int i = 0; i < count; ++i) {
        width += text_width(parts[i].piece->text + parts[i].start, parts[i].end - parts[i].start);
    }
    if (width == 0) {
        // A unit with no width writes nothing but keeps any owed blank and passes its own on.
        blank_owed = blank_owed || trailing_blank;
        return Result::ok;
    }
    const int space = blank_owed ? 1 : 0;
    blank_owed = false;
    // Example: limit 20, landing column 15, an owed space and width 6 gives 22, so the line
    // breaks; at the line start the owed space is written instead.
    if (state.settings.wrap_limit > 0 && landing_column(state) + space + width > state.settings.wrap_limit) {
        if (state.line.column > content_start(state)) {
            TAVLO_TRY(break_line(state));
        } else if (space > 0 && failed(put_run(state, " ", 1))) {
            return Result::failed;
        }
        const int room = state.settings.wrap_limit - landing_column(state);
        // Still wider than the room left after the break: the unit is cut by write_cut_unit.
        if (width > room) {
            TAVLO_TRY(write_cut_unit(state, parts, count));
            blank_owed = trailing_blank;
            return Result::ok;
        }
    } else if (space > 0 && failed(put_run(state, " ", 1))) {
        return Result::failed;
    }
    for (int i = 0; i < count; ++i) {
        TAVLO_TRY(write_part(state, parts[i]));
    }
    blank_owed = trailing_blank;
    return Result::ok;
}

}  // namespace

Result write_segments(RenderState &state, const Piece *pieces, int count) {
    // The margin goes out first and the carried styles are cleared, so the first styled part opens
    // its own style.
    TAVLO_TRY(write_margin(state));
    state.carry.active_style = nullptr;
    state.carry.pending_style = nullptr;
    constexpr int kMaxParts = 8;
    UnitPart parts[kMaxParts];
    int part_count = 0;
    bool blank_owed = false;
    for (int p = 0; p < count; ++p) {
        const Piece &piece = pieces[p];
        std::size_t pos = 0;
        std::size_t start = 0;
        while (pos < piece.length) {
            const auto c = static_cast<uint8_t>(piece.text[pos]);
            const std::size_t n = decode_utf8(piece.text + pos, piece.length - pos).length;
            pos += n;
            // What follows this character (possibly in the next piece).
            const char *next = nullptr;
            std::size_t next_length = 0;
            if (pos < piece.length) {
                next = piece.text + pos;
                next_length = piece.length - pos;
            } else {
                for (int q = p + 1; q < count; ++q) {
                    if (pieces[q].length > 0) {
                        next = pieces[q].text;
                        next_length = pieces[q].length;
                        break;
                    }
                }
            }
            bool cut = false;
            if (c == ' ' || c == '\t') {
                cut = true;
            } else if (c == '!' || c == ',' || c == ':' || c == ';' || c == '?') {
                cut = next != nullptr && !is_quote_at(next, next_length);
            } else if (c == '.') {
                cut = next != nullptr && next[0] >= 'A' && next[0] <= 'Z';
            }
            if (cut) {
                parts[part_count++] = {&piece, start, pos};
                TAVLO_TRY(write_unit(state, parts, part_count, blank_owed));
                part_count = 0;
                start = pos;
            }
        }
        if (pos > start) {
            // A unit with more than eight parts is written early, in groups of eight.
            if (part_count == kMaxParts) {
                TAVLO_TRY(write_unit(state, parts, part_count, blank_owed));
                part_count = 0;
            }
            parts[part_count++] = {&piece, start, pos};
        }
    }
    if (part_count > 0 && failed(write_unit(state, parts, part_count, blank_owed))) return Result::failed;
    // A blank still owed when all pieces are done is written as a single space.
    if (blank_owed) return put_run(state, " ", 1);
    return Result::ok;
}

}  // namespace tavlo::inl
