// Greedy wrapping of one rendered cell with the style carry.
#include "tables/cell_lines.h"

#include <algorithm>

#include "core/char_class.h"
#include "tables/styled_text.h"

namespace tavlo {
namespace {

constexpr std::string_view kLinkClose = "\x1b]8;;\x1b\\";
constexpr std::string_view kStyleClose = "\x1b[0m";

bool is_visible(UnitKind kind) { return kind == UnitKind::character || kind == UnitKind::tab; }

void note_sequence(StyleCarry &carry, std::string_view text, Piece piece) {
    const std::string_view sequence = text.substr(piece.offset, piece.length);
    bool opens = false;
    if (is_hyperlink(sequence, opens)) {
        carry.link = piece;
        carry.link_open = opens;
    } else if (is_sgr_reset(sequence)) {
        carry.style_count = 0;
    } else if (is_sgr(sequence)) {
        if (carry.style_count == kCarriedStyles) {
            std::copy(carry.styles + 1, carry.styles + kCarriedStyles, carry.styles);
            --carry.style_count;
        }
        carry.styles[carry.style_count++] = piece;
    }
}

// The end of the line when the next word does not fit on an empty line: as
// many units as fit, at least one character.
std::size_t cut_position(std::string_view text, std::size_t from, std::size_t to,
                         uint64_t width, uint64_t &used) {
    std::size_t at = from;
    while (at < to) {
        const std::size_t run = chars::visible_ascii_run(text.data() + at, to - at);
        if (run > 0) {
            // Characters of one column each: the first always, then while
            // the line has room.
            std::size_t take = used < width ? std::min<uint64_t>(run, width - used) : 0;
            if (take == 0 && used == 0) take = 1;
            if (take == 0) break;
            used += take;
            at += take;
            continue;
        }
        const TextUnit unit = text_unit(text, at);
        const auto columns = static_cast<uint64_t>(unit.width);
        if (columns > 0 && used > 0 && used + columns > width) break;
        used += columns;
        at += unit.length;
    }
    return at;
}

// Takes the words that fit into the rest of a line of `width` at once when
// the text up to one byte past the rest is printable ASCII, one column a
// byte: they end at the last word end within the rest. Leaves `at` and
// `used` alone when no word fits that way.
void take_plain_words(std::string_view text, uint64_t width, std::size_t &at, uint64_t &used) {
    if (used >= width) return;
    const uint64_t rest = width - used;
    const std::size_t window = static_cast<std::size_t>(std::min<uint64_t>(text.size() - at, rest + 1));
    if (chars::printable_ascii_run(text.data() + at, window) < window) return;
    std::size_t end = at + static_cast<std::size_t>(std::min<uint64_t>(rest, text.size() - at));
    auto word_ends_at = [&](std::size_t e) {
        return text[e - 1] != ' ' && (e == text.size() || text[e] == ' ');
    };
    while (end > at && !word_ends_at(end)) --end;
    used += end - at;
    at = end;
}

}  // namespace

void cursor_start(CellCursor &cursor, std::string_view text) {
    cursor.text = text;
    cursor.position = 0;
    cursor.carry = StyleCarry{};
}

bool cursor_has_more(const CellCursor &cursor) {
    for (std::size_t at = cursor.position; at < cursor.text.size();) {
        if (chars::is_visible_ascii(static_cast<unsigned char>(cursor.text[at]))) return true;
        const TextUnit unit = text_unit(cursor.text, at);
        if (is_visible(unit.kind)) return true;
        at += unit.length;
    }
    return false;
}

CellLine next_line(const CellCursor &cursor, uint64_t width) {
    const std::string_view text = cursor.text;
    const std::size_t begin = cursor.position;
    std::size_t at = begin;
    uint64_t used = 0;
    take_plain_words(text, width, at, used);
    for (;;) {
        std::size_t word = at;
        while (word < text.size() && text[word] == ' ') ++word;
        if (word == text.size()) return {begin, at, word, used};
        if (text[word] == '\n') return {begin, at, word + 1, used};
        const uint64_t spaces = word - at;
        // The word is measured only as far as the line could hold it.
        const uint64_t room = width > used + spaces ? width - used - spaces : 0;
        std::size_t word_end = word;
        uint64_t word_width = 0;
        while (word_end < text.size() && word_width <= room) {
            const std::size_t run = chars::visible_ascii_run(text.data() + word_end, text.size() - word_end);
            if (run > 0) {
                // One column a character, taken no further than one past
                // the room.
                const auto take = static_cast<std::size_t>(std::min<uint64_t>(run, room + 1 - word_width));
                word_width += take;
                word_end += take;
                continue;
            }
            if (text[word_end] == ' ' || text[word_end] == '\n') break;
            const TextUnit unit = text_unit(text, word_end);
            if (unit.kind == UnitKind::space || unit.kind == UnitKind::line_feed) break;
            word_width += static_cast<uint64_t>(unit.width);
            word_end += unit.length;
        }
        if (used + spaces + word_width <= width) {
            used += spaces + word_width;
            at = word_end;
            continue;
        }
        if (used > 0) return {begin, at, word, used};
        const std::size_t cut = cut_position(text, at, word_end, width, used);
        return {begin, cut, cut, used};
    }
}

Result write_line(CellCursor &cursor, const CellLine &line, const LineBytes &out) {
    const std::string_view text = cursor.text;
    StyleCarry &carry = cursor.carry;
    if (carry.link_open) {
        TAVLO_TRY(out.append(out.user, text.substr(carry.link.offset, carry.link.length)));
    }
    for (std::size_t i = 0; i < carry.style_count; ++i) {
        const Piece style = carry.styles[i];
        TAVLO_TRY(out.append(out.user, text.substr(style.offset, style.length)));
    }
    TAVLO_TRY(out.append(out.user, text.substr(line.begin, line.end - line.begin)));
    // Only the line's own bytes are searched: the rest of a long cell is
    // read once, by the lines that hold it.
    const std::string_view bytes = text.substr(0, line.end);
    for (std::size_t at = bytes.find('\x1b', line.begin); at != std::string_view::npos;
         at = bytes.find('\x1b', at)) {
        const TextUnit unit = text_unit(text, at);
        note_sequence(carry, text, Piece{at, unit.length});
        at += unit.length;
    }
    if (carry.link_open) TAVLO_TRY(out.append(out.user, kLinkClose));
    if (carry.style_count > 0) TAVLO_TRY(out.append(out.user, kStyleClose));
    cursor.position = line.next;
    return Result::ok;
}

}  // namespace tavlo
