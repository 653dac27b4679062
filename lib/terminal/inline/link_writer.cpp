// Links, autolinks and their destinations on the line: OSC 8 hyperlinks, the
// parenthesised destination suffix (held, deferred, on its own line or cut
// into pieces), and punctuation glued to held output.
#include "terminal/inline/link_writer.h"

#include <cstring>
#include <string_view>

#include "core/display_width.h"
#include "core/emitter.h"
#include "terminal/inline/inline_internal.h"
#include "terminal/line_output.h"
#include "terminal/render_state.h"
#include "terminal/text_writer.h"
#include "terminal/word_wrap.h"
#include "themes/themes.h"

namespace tavlo::inl {
namespace {

constexpr char kEllipsis[] = "\xE2\x80\xA6";

// Gives an empty view for a buffer that was never allocated, so callers can measure or search it
// without a null check.
std::string_view view(const ByteBuffer &b) {
    return {b.data == nullptr ? "" : b.data, b.length};
}

// Yields an empty style in boring mode, so callers can strlen it or pass it on without a check.
const char *url_style(RenderState &state) {
    return state.settings.boring ? "" : style_link_url(state.theme);
}

// Column accounting for bytes holding escape sequences: only text counts.
void advance_visible(RenderState &state, const char *bytes, std::size_t length) {
    // Escape sequences are skipped without moving the column. A CSI ("ESC [") runs to its final
    // byte in 0x40–0x7e, an OSC ("ESC ]") runs to the "ESC \" terminator, and any other escape
    // takes two bytes. Text between them goes to advance_column. Example: ESC "[1m" "ab" ESC "[0m"
    // advances the column by 2.
    std::size_t i = 0;
    while (i < length) {
        if (bytes[i] == '\x1b' && i + 1 < length) {
            std::size_t j = i + 2;
            if (bytes[i + 1] == '[') {
                while (j < length && !(bytes[j] >= 0x40 && bytes[j] <= 0x7e)) ++j;
                // The final byte belongs to the sequence, so scanning resumes after it; an
                // unterminated sequence ends the loop.
                i = j + 1;
            } else if (bytes[i + 1] == ']') {
                while (j < length && !(bytes[j] == '\x1b' && j + 1 < length && bytes[j + 1] == '\\')) ++j;
                // Steps over both bytes of the terminator.
                i = j + 2;
            } else {
                i += 2;
            }
            continue;
        }
        std::size_t j = i;
        while (j < length && bytes[j] != '\x1b') ++j;
        advance_column(state, bytes + i, j - i);
        i = j;
    }
}

// Writes preformatted bytes as one piece, so the wrapper never splits them. The margin goes first
// because the column count starts after it.
Result emit_piece(RenderState &state, const char *bytes, std::size_t length) {
    TAVLO_TRY(write_margin(state));
    TAVLO_TRY(write_raw(state, bytes, length));
    advance_visible(state, bytes, length);
    return Result::ok;
}

// "(" + link_url style + destination + "\e[0m" + `close` assembled in the
// formatter's piece buffer.
Result assemble_suffix(RenderState &state, std::string_view dest, std::string_view close,
                       bool styled) {
    // The link's segment_text buffer is scratch space, shared with write_autolink and emptied
    // here. Any piece built in it earlier must already be written.
    ByteBuffer &piece = state.link.segment_text;
    piece.length = 0;
    // Failures are OR-ed together, so every append runs and a single failed result is returned at
    // the end.
    Result rc = append(state, piece, "(", 1);
    // An empty destination gets no style pair. Example: dest "a.b" with close ")." gives "(", the
    // url style, "a.b", the reset, then ").".
    styled = styled && !dest.empty();
    if (styled && !state.settings.boring) {
        const char *style = url_style(state);
        rc |= append(state, piece, style, std::strlen(style));
    }
    rc |= append_text_to(state, piece, dest.data(), dest.size());
    if (styled && !state.settings.boring) rc |= append(state, piece, kStyleReset, kStyleResetLength);
    rc |= append(state, piece, close.data(), close.size());
    return rc;
}

// The suffix is held rather than written, so that a following "." or ")" can be glued to it on the
// same line.
Result hold_suffix(RenderState &state, std::string_view dest) {
    TAVLO_TRY(assemble_suffix(state, dest, ")", true));
    TAVLO_TRY(write_margin(state));
    // Taken after the margin, so held_start_column marks where the held text will appear. The glue
    // and make-room code measure the held width from it.
    const int start = state.line.column;
    TAVLO_TRY(hold_output(state, state.link.segment_text.data, state.link.segment_text.length));
    // Waits: a following "." or ")" joins the destination.
    state.link.held_is_suffix = true;
    state.link.held_start_column = start;
    // The held bytes are not written yet, but the column already counts their visible width (both
    // parentheses plus the destination). Later fit checks therefore see them as on the line.
    advance_column(state, "(", 1);
    advance_column(state, dest.data(), dest.size());
    advance_column(state, ")", 1);
    return Result::ok;
}

Result suffix_segments(RenderState &state, std::string_view dest, bool leading_space, bool styled) {
    // Kind 2 marks the parentheses as punctuation and kind 1 the destination. The optional blank
    // rides inside the opening piece, so it is never separated from the "(".
    const Piece pieces[3] = {
        {leading_space ? " (" : "(", leading_space ? 2u : 1u, "", 2},
        {dest.data(), dest.size(), styled ? url_style(state) : "", 1},
        {")", 1, "", 2},
    };
    return write_segments(state, pieces, 3);
}

// When a reset is owed, the reset and the blank go out in one write so the blank carries no style.
// The column and last byte are then updated by hand.
Result write_suffix_space(RenderState &state) {
    TAVLO_TRY(write_margin(state));
    if (!state.settings.boring && state.carry.reset_needed) {
        TAVLO_TRY(emit_bytes(state.emitter, "\x1b[0m ", 5));
        state.line.column += 1;
        state.line.last_byte = ' ';
    } else if (failed(write_plain_space(state))) {
        return Result::failed;
    }
    state.carry.reset_needed = false;
    return Result::ok;
}

Result show_url_suffix(RenderState &state, std::string_view dest) {
    // Two columns are added for the parentheses. Example: a destination 10 wide gives u = 12. With
    // wrap 40 at column 30, 30 + 1 + 12 = 43 > 40, so the line breaks and the suffix is deferred.
    const int u = text_width(dest.data(), dest.size()) + 2;
    const int w = state.settings.wrap_limit;
    // Set before any branch, so the preceding link text's style is closed before whatever follows.
    if (!state.settings.boring) state.carry.reset_needed = true;
    // After the break the destination is only stored; offer_url_suffix or resolve_url_suffix
    // writes it once the next byte is known.
    if (w > 0 && state.line.column > 0 && state.line.column + 1 + u > w && u <= w) {
        TAVLO_TRY(break_line(state));
        state.link.url_suffix.length = 0;
        TAVLO_TRY(append(state, state.link.url_suffix, dest.data(), dest.size()));
        // Waits: a following "." or ")" joins the destination.
        state.link.url_suffix_pending = true;
        return Result::ok;
    }
    // Mid-line, wider than the wrap limit, or with no wrapping, the suffix goes out as segments
    // with a leading blank.
    if (state.line.column > content_start(state) || u > w || w <= 0) {
        return suffix_segments(state, dest, true, true);
    }
    // At the start of the line the suffix is held whole; a suffix already held is written out
    // first.
    if (state.held_output.bytes.length > 0 && state.link.held_is_suffix &&
        failed(release_held_output(state))) {
        return Result::failed;
    }
    TAVLO_TRY(hold_suffix(state, dest));
    state.carry.reset_needed = false;
    return Result::ok;
}

// Link text: emphasis markers around it become a style, and the style is
// composed with the surrounding emphasis.
struct LinkText {
    const char *text;
    std::size_t length;
    const char *style;
};

// Matching emphasis markers around the label are stripped and turned into a style. Examples:
// "**bold**" (n = 8) becomes "bold" with the strong style, and "*a*" becomes "a" with emphasis.
// "****" and labels of two bytes or fewer stay literal.
LinkText prepare_link_text(RenderState &state, const char *surrounding) {
    LinkText t{state.construct.link_label.data == nullptr ? "" : state.construct.link_label.data,
               state.construct.link_label.length, nullptr};
    const char *extra = nullptr;
    const std::size_t n = t.length;
    if (n > 2 && (t.text[0] == '*' || t.text[0] == '_') && t.text[n - 1] == t.text[0]) {
        const char d = t.text[0];
        const bool all = n == 4 && t.text[1] == d && t.text[2] == d;
        if (!all) {
            // Double markers need more than four bytes, so that something remains between them.
            if (n > 4 && t.text[1] == d && t.text[n - 2] == d) {
                t.text += 2;
                t.length -= 4;
                extra = style_strong(state.theme);
            } else {
                t.text += 1;
                t.length -= 2;
                extra = style_emphasis(state.theme);
            }
        }
    }
    if (state.settings.boring) {
        t.style = "";
        return t;
    }
    const char *base = style_link_text(state.theme);
    // The composed style is the surrounding emphasis, then the link text style, then the label's
    // own emphasis, copied into link_style.
    const std::size_t a = surrounding == nullptr ? 0 : std::strlen(surrounding);
    const std::size_t b = std::strlen(base);
    const std::size_t c = extra == nullptr ? 0 : std::strlen(extra);
    // When the three do not fit kLinkStyleSize with the terminator, only the base link style is
    // used and both emphasis styles are dropped.
    if (a + b + c > kLinkStyleSize - 1) {
        t.style = base;
        return t;
    }
    char *out = state.link.link_style;
    if (a > 0) std::memcpy(out, surrounding, a);
    std::memcpy(out + a, base, b);
    if (c > 0) std::memcpy(out + a + b, extra, c);
    out[a + b + c] = '\0';
    t.style = out;
    return t;
}

// The style that continues after a link: the surrounding emphasis, or none.
void after_link(RenderState &state, const char *surrounding) {
    // In boring mode no styles are tracked, so there is nothing to close or restore.
    if (state.settings.boring) return;
    // The link's style ends, so a reset is owed. The surrounding emphasis, if any, is queued to
    // resume with the next text.
    state.carry.active_style = nullptr;
    state.carry.reset_needed = true;
    if (surrounding != nullptr && surrounding[0] != '\0') state.carry.pending_style = surrounding;
}

// The styled, wrapped link text; an owed parenthesis goes right before it.
Result write_link_text(RenderState &state, const LinkText &t, bool paren) {
    // The margin is written before the parenthesis, so the "(" lands after it.
    if (paren) {
        TAVLO_TRY(write_margin(state));
        TAVLO_TRY(put_run(state, "(", 1));
    }
    return write_link_body(state, t.style, t.text, t.length);
}

// The held autolink ends at the right edge and punctuation follows: a
// shortened address gives up its last character before the "…"; a whole one
// moves to the next line when it fits there with the punctuation.
Result make_room_for_punctuation(RenderState &state) {
    ByteBuffer &held = state.held_output.bytes;
    // For a shortened address, the held bytes are style sequences, the visible prefix, then the
    // ellipsis. The last prefix character is removed, walking back over UTF-8 continuation bytes
    // to its lead byte. Its width is taken off the column and the ellipsis is appended again.
    const std::size_t ellipsis = std::strlen(kEllipsis);
    if (state.link.held_is_shortened && held.length > ellipsis + 1) {
        const std::size_t end = held.length - ellipsis;
        // The address starts after the style sequences in front of it.
        const std::string_view bytes(held.data, end);
        const std::size_t escape = bytes.rfind('\x1b');
        // text_start is just after the "m" that ends the last style sequence before the ellipsis,
        // or 0 when there is none.
        const std::size_t text_start = escape == std::string_view::npos ? 0 : bytes.find('m', escape) + 1;
        std::size_t start = end - 1;
        while (start > text_start && is_continuation_byte(static_cast<uint8_t>(held.data[start]))) --start;
        if (start <= text_start || text_start > end) return Result::ok;  // one character left: it stays
        state.line.column -= text_width(held.data + start, end - start);
        held.length = start;
        return append(state, held, kEllipsis, ellipsis);
    }
    // The width of the whole held autolink, measured from where it started on the line.
    const int width = state.line.column - state.link.held_start_column;
    // It moves only when it did not already start the line and it fits the available width
    // together with the punctuation. Otherwise nothing changes.
    if (state.link.held_is_shortened || state.link.held_start_column <= content_start(state) ||
        width + 1 > available_width(state)) {
        return Result::ok;
    }
    TAVLO_TRY(break_line(state));
    TAVLO_TRY(write_margin(state));
    state.link.held_start_column = state.line.column;
    // The held bytes are still unwritten, so only the column moves to where they will end on the
    // new line.
    state.line.column += width;
    // The held style is still open: it closes before the punctuation.
    state.carry.reset_needed = state.settings.boring ? 0 : 1;
    return Result::ok;
}

}  // namespace

// Only one piece is held at a time, and an earlier one is written out before it is replaced. The
// kind flags are cleared here, so callers set them and held_start_column after this returns.
Result hold_output(RenderState &state, const char *bytes, std::size_t length) {
    if (state.held_output.bytes.length > 0 && failed(release_held_output(state))) return Result::failed;
    HeldOutput &held = state.held_output;
    held.bytes.length = 0;
    TAVLO_TRY(append(state, held.bytes, bytes, length));
    state.link.held_is_suffix = false;
    state.link.held_is_autolink = false;
    state.link.held_is_shortened = false;
    return Result::ok;
}

Result release_held_output(RenderState &state) {
    // The kind flags are cleared before the flush, so no later byte is glued to output that has
    // already gone out.
    state.link.held_is_suffix = false;
    state.link.held_is_autolink = false;
    return flush_held_output(state);
}

// Appends punctuation to the held output (closing an owed style first when
// asked) and writes the whole out: the punctuation stays on the held piece's
// line.
Result glue_and_release(RenderState &state, uint8_t c, bool close_style) {
    HeldOutput &held = state.held_output;
    const char punct = static_cast<char>(c);
    // The reset goes in before the punctuation, so the punctuation does not take the link or code
    // style.
    if (close_style && !state.settings.boring && state.carry.reset_needed) {
        TAVLO_TRY(append(state, held.bytes, kStyleReset, kStyleResetLength));
        state.carry.reset_needed = false;
    }
    TAVLO_TRY(append_text_to(state, held.bytes, &punct, 1));
    // The punctuation's column is counted here because it leaves as part of the held bytes, not
    // through the text path.
    state.line.column += 1;
    state.line.last_byte = c;
    return release_held_output(state);
}

// A byte that does not belong to the held piece releases it and leaves consumed false, so the
// caller handles the byte as usual. A suffix takes only "." or ")"; an autolink or code span takes
// any trailing punctuation.
Result glue_held_output(RenderState &state, uint8_t c, bool &consumed) {
    consumed = false;
    HeldOutput &held = state.held_output;
    if (held.bytes.length == 0) return Result::ok;
    if (state.link.held_is_suffix) {
        if (c != '.' && c != ')') return release_held_output(state);
        consumed = true;
        const int w = state.settings.wrap_limit;
        const int width = state.line.column - state.link.held_start_column;
        // Example: wrap 40, a suffix held from column 28 to 40 (width 12). A "." would reach
        // column 41, so when 13 columns are available the suffix moves down and ends at margin +
        // 12, and then the "." is glued.
        if (w > 0 && state.line.column + 1 > w && state.link.held_start_column > content_start(state) &&
            width + 1 <= available_width(state)) {
            // The punctuation does not fit after the destination: both move
            // to the next line.
            TAVLO_TRY(break_line(state));
            TAVLO_TRY(write_margin(state));
            state.link.held_start_column = state.line.column;
            state.line.column += width;
        }
        return glue_and_release(state, c, false);
    }
    if (state.link.held_is_autolink) {
        if (!is_trailing_punct(c)) return release_held_output(state);
        consumed = true;
        // Room is made only when the punctuation would pass the wrap limit.
        if (state.settings.wrap_limit > 0 && state.line.column + 1 > state.settings.wrap_limit &&
            failed(make_room_for_punctuation(state))) {
            return Result::failed;
        }
        return glue_and_release(state, c, true);
    }
    if (!is_trailing_punct(c)) return release_held_output(state);
    // A code span: the punctuation stays on the span's line.
    consumed = true;
    // The remaining held kind is a code span, measured from its start column.
    const int width = state.line.column - state.link.held_start_column;
    const int w = state.settings.wrap_limit;
    if (w <= 0 || state.line.column + 1 <= w) return glue_and_release(state, c, true);
    const std::string_view bytes = view(held.bytes);
    const bool has_blank = bytes.find(' ') != std::string_view::npos ||
                           bytes.find('\n') != std::string_view::npos;
    // The span moves down with the punctuation only when all of these hold: it is wider than seven
    // columns, it has no blank or line feed, it did not start the line, and it fits the next line
    // with the punctuation.
    if (width > 7 && !has_blank && state.link.held_start_column > content_start(state) &&
        width + 1 <= available_width(state)) {
        // Move the span down together with the punctuation.
        state.carry.reset_needed = false;
        TAVLO_TRY(break_line(state));
        TAVLO_TRY(write_margin(state));
        state.link.held_start_column = state.line.column;
        advance_visible(state, held.bytes.data, held.bytes.length);
        if (!state.settings.boring && failed(append(state, held.bytes, kStyleReset, kStyleResetLength))) {
            return Result::failed;
        }
        const char punct = static_cast<char>(c);
        TAVLO_TRY(append_text_to(state, held.bytes, &punct, 1));
        state.line.column += 1;
        state.line.last_byte = c;
        return release_held_output(state);
    }
    // Otherwise the span stays where it is, and the punctuation alone starts the next line.
    TAVLO_TRY(release_held_output(state));
    TAVLO_TRY(break_line(state));
    return put_char(state, c);
}

// Acts only while a deferred destination waits at the start of a line. Example: a destination 10
// wide followed by "."; if 13 columns fit, "(dest)." goes out as one piece and the byte is
// consumed.
Result offer_url_suffix(RenderState &state, uint8_t c, bool &consumed) {
    consumed = false;
    if (!state.link.url_suffix_pending) return Result::ok;
    const std::string_view dest = view(state.link.url_suffix);
    const int w = state.settings.wrap_limit;
    // Three extra columns: two parentheses and the punctuation.
    if ((c == '.' || c == ')') &&
        (w <= 0 || text_width(dest.data(), dest.size()) + 3 <= available_width(state))) {
        const char close[3] = {')', static_cast<char>(c), '\0'};
        TAVLO_TRY(assemble_suffix(state, dest, close, true));
        state.link.url_suffix_pending = false;
        consumed = true;
        return emit_piece(state, state.link.segment_text.data, state.link.segment_text.length);
    }
    return resolve_url_suffix(state, c);
}

// next is negative when no byte follows; any next byte other than "." writes the suffix alone.
Result resolve_url_suffix(RenderState &state, int next) {
    if (!state.link.url_suffix_pending) return Result::ok;
    state.link.url_suffix_pending = false;
    const std::string_view dest = view(state.link.url_suffix);
    const int u = text_width(dest.data(), dest.size()) + 2;
    const int a = available_width(state);
    if (next != '.') {
        // With a non-empty url style and enough room, the suffix is written unbroken as one piece.
        // Otherwise it goes out as segments.
        if (!is_empty_style(style_link_url(state.theme)) && a > 0 && u <= a) {
            TAVLO_TRY(assemble_suffix(state, dest, ")", true));
            return emit_piece(state, state.link.segment_text.data, state.link.segment_text.length);
        }
        return suffix_segments(state, dest, false, true);
    }
    // Before a ".", the destination is written as unstyled segments.
    return suffix_segments(state, dest, false, false);
}

// The closed emphasis waiting before the link is written first, so it comes before the link text.
// The width of the first word, plus any owed "(", goes to commit_and_owe_space before the link is
// written.
Result write_link(RenderState &state, const char *surrounding, bool has_destination) {
    TAVLO_TRY(write_closed_emphasis(state));
    const LinkText t = prepare_link_text(state, surrounding);
    const std::string_view dest = view(state.construct.link_dest);
    const bool paren = state.construct.paren_owed;
    const int first = leading_word_width(t.text, t.length) + (paren ? 1 : 0);
    TAVLO_TRY(commit_and_owe_space(state, first));
    const int w = state.settings.wrap_limit;
    // A null hyperlink_allowed callback permits every destination.
    const bool osc8 = has_destination && (state.settings.osc8 || state.settings.always_hyperlink) &&
                      (state.settings.hyperlink_allowed == nullptr || state.settings.hyperlink_allowed(dest));
    // With a hyperlink or no destination there is no suffix to carry the owed "(". It is therefore
    // put as text and committed with the first word.
    if ((osc8 || !has_destination) && paren) {
        state.construct.paren_owed = false;
        if (tavlo::failed(put_text_char(state, '('))) return Result::failed;
        TAVLO_TRY(commit_word(state, first));
    }
    // Text glued to the link leaves no space to break at: the link text
    // starts a new line when its first word does not fit.
    if (w > 0 && state.line.column > content_start(state) && state.line.column + first > w) {
        TAVLO_TRY(break_line(state));
    }
    if (osc8 || !has_destination) {
        // An empty label opens no hyperlink, so no end sequence is written either.
        const bool started = osc8 && t.length > 0;
        if (started) {
            TAVLO_TRY(write_hyperlink_start(state, "", dest));
            state.link.hyperlink_open = true;
            state.link.hyperlink_scheme = "";
        }
        // The surrounding emphasis is switched off for the link text because prepare_link_text
        // folds it into the link style.
        if (surrounding != nullptr && !state.settings.boring) state.carry.switch_to(nullptr);
        TAVLO_TRY(write_link_text(state, t, false));
        state.link.hyperlink_open = false;
        if (started && failed(emit_bytes(state.emitter, kLinkEnd, std::strlen(kLinkEnd)))) return Result::failed;
        after_link(state, surrounding);
        return Result::ok;
    }
    state.construct.paren_owed = false;
    if (surrounding != nullptr && !state.settings.boring) state.carry.switch_to(nullptr);
    TAVLO_TRY(write_link_text(state, t, paren));
    // The destination suffix.
    state.carry.active_style = nullptr;
    if (!state.settings.boring) state.carry.reset_needed = true;
    const int c = state.line.column;
    // Two columns for the parentheses, as in show_url_suffix.
    const int u = text_width(dest.data(), dest.size()) + 2;
    bool fits_here = w <= 0 || c + 1 + u <= w;
    bool leading_space = true;
    // With an owed "(", the suffix must also carry the outer closing ")", hence one more column.
    if (paren) {
        if (w <= 0 || c + 1 + u + 1 <= w) {
            fits_here = true;
        } else {
            TAVLO_TRY(break_line(state));
            // After the break, when "(dest))" fits from the landing column it is written whole,
            // and skip_close_paren is set because the outer ")" is already in that piece.
            if (u + 1 <= w - landing_column(state)) {
                TAVLO_TRY(assemble_suffix(state, dest, "))", true));
                TAVLO_TRY(emit_piece(state, state.link.segment_text.data, state.link.segment_text.length));
                state.construct.skip_close_paren = true;
                after_link(state, surrounding);
                if (surrounding == nullptr) state.carry.reset_needed = false;
                return Result::ok;
            }
            fits_here = false;
        }
    } else if (!dest.empty() && dest[0] == '#') {
        // A fragment destination ("#...") that does not fit moves to its own line without a
        // leading blank; if it is still too wide there, it is cut into segments.
        if (!fits_here) {
            TAVLO_TRY(break_line(state));
            // On its own line; cut below when even that is too narrow.
            fits_here = u <= w - landing_column(state);
            leading_space = false;
        }
    } else if (!fits_here && c > 0 && u <= w) {
        // Any other destination that does not fit here but fits a line of its own moves down.
        // Without surrounding emphasis it is deferred, so the next byte can join it.
        TAVLO_TRY(break_line(state));
        if (surrounding != nullptr) {
            TAVLO_TRY(show_url_suffix(state, dest));
        } else {
            state.link.url_suffix.length = 0;
            TAVLO_TRY(append(state, state.link.url_suffix, dest.data(), dest.size()));
            // Waits: a following "." or ")" joins the destination.
            state.link.url_suffix_pending = true;
        }
        after_link(state, surrounding);
        if (surrounding == nullptr) state.carry.reset_needed = false;
        return Result::ok;
    }
    // A fitting suffix is held after a blank, or after the owed reset when it opens its line, so a
    // trailing "." or ")" can glue to it.
    if (fits_here) {
        if (leading_space) {
            TAVLO_TRY(write_suffix_space(state));
        } else if (!state.settings.boring && state.carry.reset_needed) {
            TAVLO_TRY(write_reset(state));
        }
        state.carry.reset_needed = false;
        TAVLO_TRY(hold_suffix(state, dest));
    } else {
        // The link style is closed before a suffix that starts a new line or is cut.
        if (!state.settings.boring && state.carry.reset_needed) {
            if (failed(write_margin(state)) || failed(write_reset(state))) return Result::failed;
        }
        state.carry.reset_needed = false;
        const bool line_start = state.line.column == content_start(state);
        // At the start of the line, when narrow enough, the suffix is still held whole. Otherwise
        // it goes out in segments, with a blank when mid-line.
        if (line_start && (w <= 0 || u <= w - landing_column(state))) {
            TAVLO_TRY(hold_suffix(state, dest));
        } else if (failed(suffix_segments(state, dest, !line_start, true))) {
            return Result::failed;
        }
    }
    if (surrounding != nullptr) {
        after_link(state, surrounding);
    } else if (!state.link.held_is_suffix || state.held_output.bytes.length == 0) {
        // Segments leave their own reset to the style carry.
    }
    return Result::ok;
}

Result write_autolink(RenderState &state, bool in_emphasis) {
    TAVLO_TRY(write_closed_emphasis(state));
    const std::string_view a = view(state.construct.link_dest);
    // Example: an address 30 wide with 25 available. If the part after "://" is 22 wide, it is
    // shown alone. If that part is 27 wide, the address is cut to a 24-column prefix plus the
    // ellipsis, 25 in all. An address without "://" can only be cut.
    const int avail = available_width(state);
    const int width = text_width(a.data(), a.size());
    const std::size_t scheme = a.find("://");
    const bool url = scheme != std::string_view::npos;
    std::string_view shown = a;
    bool shortened = false;
    if (avail > 0 && width > avail) {
        const std::string_view tail = url ? a.substr(scheme + 3) : std::string_view{};
        if (url && text_width(tail.data(), tail.size()) <= avail) {
            shown = tail;
        } else {
            // With one column or less available, the prefix is empty and only the ellipsis
            // remains.
            shown = a.substr(0, avail > 1 ? fit_prefix(a.data(), a.size(), avail - 1) : 0);
            shortened = true;
        }
    }
    // The ellipsis counts as one column.
    const int shown_width =
        text_width(shown.data(), shown.size()) + (shortened ? 1 : 0);
    const bool osc8 = state.settings.osc8 || state.settings.always_hyperlink;
    TAVLO_TRY(commit_and_owe_space(state, shown_width));
    const int w = state.settings.wrap_limit;
    if (w > 0 && state.line.column > content_start(state) && state.line.column + shown_width > w) {
        TAVLO_TRY(break_line(state));
    }
    const char *style = state.settings.boring ? "" : style_link_text(state.theme);
    if (osc8) {
        // An address without "://" gets the mailto: scheme in the hyperlink, while the shown text
        // stays without it.
        TAVLO_TRY(write_hyperlink_start(state, url ? "" : "mailto:", a));
        state.link.hyperlink_open = true;
        state.link.hyperlink_scheme = url ? "" : "mailto:";
    }
    // Without a hyperlink, a whole or cut URL is held so that trailing punctuation can join it on
    // its line. A tail-only display is streamed like other text.
    if (!osc8 && url && (shown.size() == a.size() || shortened)) {
        ByteBuffer &piece = state.link.segment_text;
        piece.length = 0;
        Result rc = Result::ok;
        // An owed reset or open quote text style is closed inside the held piece, before the link
        // style begins.
        if (!state.settings.boring && (state.carry.reset_needed || state.quote.quote_text_on)) {
            rc |= append(state, piece, kStyleReset, kStyleResetLength);
            state.quote.quote_text_on = false;
        }
        rc |= append(state, piece, style, std::strlen(style));
        rc |= append_text_to(state, piece, shown.data(), shown.size());
        if (shortened) rc |= append(state, piece, kEllipsis, std::strlen(kEllipsis));
        TAVLO_TRY(rc);
        TAVLO_TRY(write_margin(state));
        const int start = state.line.column;
        TAVLO_TRY(hold_output(state, piece.data, piece.length));
        // Waits: trailing punctuation right after it stays on its line.
        state.link.held_is_autolink = true;
        state.link.held_is_shortened = shortened;
        state.link.held_start_column = start;
        // The column counts the held text and the ellipsis, though they are not written yet.
        advance_column(state, shown.data(), shown.size());
        if (shortened) advance_column(state, kEllipsis, std::strlen(kEllipsis));
        state.carry.active_style = nullptr;
        state.carry.pending_style = nullptr;
        // The held piece leaves its link style open, so a reset is owed for whatever follows.
        state.carry.reset_needed = state.settings.boring ? 0 : 1;
    } else {
        state.carry.active_style = nullptr;
        state.carry.pending_style = nullptr;
        // The hyperlink end is emitted after the ellipsis, so the ellipsis lies inside the
        // hyperlink.
        TAVLO_TRY(put_styled_run(state, style, shown.data(), shown.size()));
        if (shortened) {
            TAVLO_TRY(put_run(state, kEllipsis, std::strlen(kEllipsis)));
        }
        state.link.hyperlink_open = false;
        if (osc8 && failed(emit_bytes(state.emitter, kLinkEnd, std::strlen(kLinkEnd)))) return Result::failed;
        if (!state.settings.boring) state.carry.reset_needed = true;
    }
    (void)in_emphasis;  // the span's style is restored by the scanner
    return Result::ok;
}

}  // namespace tavlo::inl
