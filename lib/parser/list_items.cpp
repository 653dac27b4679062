// List markers, the list stack, item numbering and task boxes.
#include <cstring>

#include "parser/block_parser_helpers.h"

namespace tavlo {

// Reads a possible list marker starting at head index `h`. It gives pending when the head ends
// before the marker is settled, for example "-" or "12" or "12." at the end of the head. "- x"
// gives bullet. "12) x" gives ordered with 2 digits and delimiter ')'. Anything else gives none.
MarkerTest test_marker(const LineState &line, std::size_t h) {
    MarkerTest result{MarkerKind::none, 0, 0};
    const std::size_t length = line.head_len;
    if (h >= length) return result;
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(line.head[i]); };
    if (is_bullet_char(at(h))) {
        // A bullet followed by anything but a space, as in "-x", is no marker.
        if (h + 1 == length) {
            result.kind = MarkerKind::pending;
        } else if (at(h + 1) == ' ') {
            result.kind = MarkerKind::bullet;
        }
        return result;
    }
    if (!is_digit(at(h))) return result;
    std::size_t n = 0;
    while (h + n < length && is_digit(at(h + n))) ++n;
    // Indentation, digits and delimiter together stay below 32 bytes.
    if (n > kOrderedDigitsMax || h + n + 1 >= kMarkerSize) return result;
    if (h + n == length) {
        result.kind = MarkerKind::pending;
        return result;
    }
    const unsigned char delimiter = at(h + n);
    if (delimiter != '.' && delimiter != ')') return result;
    if (h + n + 1 == length) {
        result.kind = MarkerKind::pending;
        return result;
    }
    if (at(h + n + 1) != ' ') return result;
    result.kind = MarkerKind::ordered;
    result.digits = n;
    result.delimiter = static_cast<char>(delimiter);
    return result;
}

// Pops stack entries whose column lies right of `column`. It reuses the level of an entry at
// exactly that column; otherwise it pushes a level two deeper than the top, or 0 at column 0. For
// example, with [col 0, level 0], column 4 pushes level 2. A later column 2 pops column 4 and
// pushes level 2. A full stack still returns the level without recording it.
uint64_t list_level(BlockState &block, uint64_t column) {
    while (block.list_depth > 0 && block.list_stack[block.list_depth - 1].column > column) {
        --block.list_depth;
    }
    if (block.list_depth > 0 && block.list_stack[block.list_depth - 1].column == column) {
        return block.list_stack[block.list_depth - 1].level;
    }
    uint64_t level = 0;
    if (column != 0) level = block.list_depth > 0 ? block.list_stack[block.list_depth - 1].level + 2 : 2;
    if (block.list_depth < kListStackSize) block.list_stack[block.list_depth++] = ListLevel{column, level, 0};
    return level;
}

// The stack entry gets the content column only when it belongs to the same marker column, so an
// unrecorded level leaves the stack unchanged.
void set_item_content_col(BlockState &block, uint64_t marker_column, uint64_t content) {
    block.item_content_col = content;
    if (block.list_depth > 0 && block.list_stack[block.list_depth - 1].column == marker_column) {
        block.list_stack[block.list_depth - 1].content = content;
    }
}

// Prefers the current item's content column if it is not right of `indent`, then searches the
// stack innermost first. A content column of 0 counts as unset, and 0 is also the result when
// nothing fits.
uint64_t enclosing_content_col(const BlockState &block, uint64_t indent) {
    if (block.item_content_col != 0 && block.item_content_col <= indent) return block.item_content_col;
    for (uint32_t i = block.list_depth; i > 0; --i) {
        const uint64_t content = block.list_stack[i - 1].content;
        if (content != 0 && content <= indent) return content;
    }
    return 0;
}

namespace {

// Strips leading zeros but keeps one digit: "007" becomes "7" and "0" stays "0".
ItemNumber number_from_digits(const char *digits, std::size_t count) {
    while (count > 1 && digits[0] == '0') {
        ++digits;
        --count;
    }
    ItemNumber number{};
    std::memcpy(number.digits, digits, count);
    number.length = static_cast<uint8_t>(count);
    return number;
}

// Increments the decimal digit string in place with carry, so "19" becomes "20". An all-nines
// number such as "99" grows to "100" while it is shorter than kMarkerSize.
ItemNumber next_number(const ItemNumber &number) {
    ItemNumber next = number;
    std::size_t i = next.length;
    while (i > 0) {
        --i;
        if (next.digits[i] != '9') {
            ++next.digits[i];
            return next;
        }
        next.digits[i] = '0';
    }
    // All nines: one more digit (a number that long never forms a marker).
    if (next.length < kMarkerSize) {
        std::memmove(next.digits + 1, next.digits, next.length);
        next.digits[0] = '1';
        ++next.length;
    }
    return next;
}

// A list item interrupts a paragraph, quoted or not.
Status end_paragraph_before_item(BlockParser &p) {
    LineState &ls = p.line;
    BlockState &bs = *p.block;
    // A quoted paragraph is ended only when this line or the previous one is quoted.
    if (bs.quote_paragraph && (ls.quote_open > 0 || ls.quote_marks > 0 || bs.prev_quote_depth > 0)) {
        bs.quote_paragraph = false;
        if (Status s = emit_mark(p, TOKEN_PARAGRAPH_END)) return s;
    }
    if (ls.soft_break_pending) {
        ls.soft_break_pending = false;
        if (Status s = emit_mark(p, TOKEN_PARAGRAPH_END)) return s;
    }
    return STATUS_OK;
}

// Reads four bytes and matches "[ ] ", "[x] " or "[X] ". It is only reached once the item head is
// full.
constexpr bool is_task_box(const char *head) {
    return head[0] == '[' && (head[1] == 'x' || head[1] == 'X' || head[1] == ' ') && head[2] == ']' &&
           head[3] == ' ';
}

}  // namespace

// Quote depth for the item token, in order of precedence: levels open on this line, then markers
// seen on it, then the previous line's depth. Without any of these, it is 1 when the marker
// followed a quote marker.
int32_t bullet_item_param(const LineState &line, const BlockState &block) {
    if (line.quote_open > 0) return line.quote_open;
    if (line.quote_marks > 0) return line.quote_marks;
    if (block.prev_quote_depth > 0) return block.prev_quote_depth;
    return line.marker_after_quote ? 1 : 0;
}

// Nested means an item is open and this marker sits at or right of its content column. The level
// is then raised to the parent's `item_indent` so the child's marker is indented under the
// parent's text.
Status start_bullet_item(BlockParser &p, std::size_t h, bool &held) {
    LineState &ls = p.line;
    BlockState &bs = *p.block;
    const uint64_t column = h;
    const bool nested = bs.item_open && column >= bs.item_content_col;
    uint64_t level = list_level(bs, column);
    if (nested && level < bs.item_indent) {
        if (bs.list_depth > 0 && bs.list_stack[bs.list_depth - 1].column == column) {
            bs.list_stack[bs.list_depth - 1].level = bs.item_indent;
        }
        level = bs.item_indent;
    }
    // A marker longer than the marker buffer sets `held` and changes nothing else.
    if (level + 1 > kMarkerMaxLength) {
        held = true;
        return STATUS_OK;
    }
    // The marker is rewritten as spaces then "-": level 2 gives "  -" with length 3.
    std::memset(ls.marker, ' ', level);
    ls.marker[level] = '-';
    ls.marker_len = level + 1;

    const bool was_ordered = bs.last_was_ordered;
    set_item_content_col(bs, column, column + 2);
    bs.item_indent = level + 2;
    bs.end_numbering();
    // A nested bullet keeps the parent item open and separates with a line break, or two after an
    // ordered item, instead of closing it.
    if (nested) {
        bs.item_open = false;
        if (Status s = emit_mark(p, TOKEN_LINE_BREAK)) return s;
        if (was_ordered) {
            if (Status s = emit_mark(p, TOKEN_LINE_BREAK)) return s;
        }
    } else if (Status s = close_open_item(p)) {
        return s;
    }
    if (Status s = end_paragraph_before_item(p)) return s;
    bs.list_blank = false;
    ls.head_len = 0;
    ls.streaming = true;
    ls.line_kind = LineKind::list_item;
    // Waits: the first content bytes may still be a task box.
    ls.item_head_pending = true;
    ls.item_token_pending = true;
    ls.item_head_count = 0;
    return STATUS_OK;
}

// Numbering continues from the previous ordered item at the same column, and otherwise starts from
// the source digits. So "1. a" followed by "1. b" renders the second as "2.". The content column
// uses the source digit count, not the rendered one.
Status start_ordered_item(BlockParser &p, std::size_t h, const MarkerTest &marker, bool &held) {
    LineState &ls = p.line;
    BlockState &bs = *p.block;
    const uint64_t column = h;
    const uint64_t level = list_level(bs, column);
    const ItemNumber number = bs.last_was_ordered && column == bs.ordered_col
                                  ? bs.ordered_next
                                  : number_from_digits(ls.head + h, marker.digits);
    const uint64_t length = level + number.length + 1;
    if (length > kMarkerMaxLength) {
        held = true;
        return STATUS_OK;
    }
    std::memset(ls.marker, ' ', level);
    std::memcpy(ls.marker + level, number.digits, number.length);
    ls.marker[level + number.length] = marker.delimiter;
    ls.marker_len = length;

    bs.ordered_next = next_number(number);
    bs.ordered_col = column;
    set_item_content_col(bs, column, column + marker.digits + 2);
    bs.last_was_ordered = true;
    // Item text hangs one column past the rendered marker: "2." at level 0 gives item_indent 3.
    bs.item_indent = ls.marker_len + 1;
    if (Status s = close_open_item(p)) return s;
    if (Status s = end_paragraph_before_item(p)) return s;
    bs.list_blank = false;
    ls.head_len = 0;
    ls.streaming = true;
    ls.line_kind = LineKind::list_item;
    int32_t param = ls.quote_open;
    if (param <= 0) param = ls.quote_marks;
    if (param <= 0) param = bs.prev_quote_depth;
    return emit(p, TOKEN_LIST_ITEM, ls.marker, ls.marker_len, param);
}

// A fence right after the bullet: the item opens with a code block, whose
// lines are indented to the item's content.
Status fence_on_item_line(BlockParser &p) {
    LineState &ls = p.line;
    BlockState &bs = *p.block;
    // A fence rules out a task box, so the item token is emitted at once. The fence opens at the
    // item's content column with the fence character seen.
    ls.item_head_pending = false;
    ls.item_token_pending = false;
    const int32_t param = bullet_item_param(ls, bs);
    if (Status s = emit(p, TOKEN_LIST_ITEM, ls.marker, ls.marker_len, param)) return s;
    ls.marker_after_quote = false;
    bs.item_open = true;
    bs.quote_paragraph = false;
    open_fence_line(p, bs.item_content_col, ls.item_head[0]);
    return STATUS_OK;
}

// Gathers the item's first bytes one at a time. Spaces before any other byte widen the item's
// content column, and the top stack entry's too when it matched. For example, "-   x" moves the
// content column two past column + 2.
Status collect_item_head(BlockParser &p, unsigned char byte) {
    LineState &ls = p.line;
    BlockState &bs = *p.block;
    bool only_spaces = true;
    for (uint8_t i = 0; i < ls.item_head_count; ++i) only_spaces = only_spaces && ls.item_head[i] == ' ';
    ls.item_head[ls.item_head_count++] = static_cast<char>(byte);
    if (byte == ' ') {
        if (only_spaces && bs.list_depth > 0) {
            ListLevel &top = bs.list_stack[bs.list_depth - 1];
            if (top.content == bs.item_content_col) ++top.content;
        }
        if (only_spaces) ++bs.item_content_col;
        ++ls.trailing_spaces;
    } else {
        ls.trailing_spaces = 0;
    }
    // "~~~" opens a fence only in extended mode; "```" always does.
    if (ls.item_head_count == 3 &&
        (std::memcmp(ls.item_head, "```", 3) == 0 || (p.extended && std::memcmp(ls.item_head, "~~~", 3) == 0))) {
        return fence_on_item_line(p);
    }
    if (ls.item_head_count < kItemHeadSize) return STATUS_OK;
    return finish_item_head(p);
}

Status collect_item_head_run(BlockParser &p, const char *bytes, std::size_t length, std::size_t &taken) {
    LineState &ls = p.line;
    const char first = bytes[0];
    // The byte-at-a-time path is taken for a partly filled head, a short read, or a leading space
    // or fence character, since those can move the column or open a fence.
    if (ls.item_head_count != 0 || length < kItemHeadSize || first == ' ' || first == '`' || first == '~') {
        taken = 1;
        return collect_item_head(p, static_cast<unsigned char>(first));
    }
    // Led by a byte that is no space and no fence character, the four bytes
    // move no content column and open no fence: only their trailing spaces
    // count.
    std::memcpy(ls.item_head, bytes, kItemHeadSize);
    ls.item_head_count = kItemHeadSize;
    // The first byte is no space, so the loop stops at index 0 at the latest: "ab  " gives 2.
    uint64_t trailing = 0;
    while (bytes[kItemHeadSize - 1 - trailing] == ' ') ++trailing;
    ls.trailing_spaces = trailing;
    taken = kItemHeadSize;
    return finish_item_head(p);
}

Status open_item_text(BlockParser &p) {
    LineState &ls = p.line;
    ls.item_head_pending = false;
    // `item_token_pending` makes the list item token go out at most once per item line.
    if (ls.item_token_pending) {
        ls.item_token_pending = false;
        const int32_t param = bullet_item_param(ls, *p.block);
        if (Status s = emit(p, TOKEN_LIST_ITEM, ls.marker, ls.marker_len, param)) return s;
    }
    ls.marker_after_quote = false;
    return STATUS_OK;
}

// Without a task box the four head bytes become ordinary text. With one, continuation text is
// indented four more and the box becomes an open or done token carrying 'x' or 'X'.
Status finish_item_head(BlockParser &p) {
    LineState &ls = p.line;
    BlockState &bs = *p.block;
    if (Status s = open_item_text(p)) return s;
    if (!is_task_box(ls.item_head)) return emit(p, TOKEN_TEXT, ls.item_head, kItemHeadSize, 0);
    // The box is the first thing in the item's content: lines indented to
    // the content column still belong to the item, while the renderer hangs
    // the text under the words after the box.
    bs.item_indent += 4;
    ls.space_pending = true;
    if (ls.item_head[1] == ' ') return emit_mark(p, TOKEN_TASK_OPEN);
    return emit(p, TOKEN_TASK_DONE, &ls.item_head[1], 1, 0);
}

// Used when the head is not yet full, for example at line end. It emits the token and whatever
// bytes were gathered, with no task box test.
Status flush_item_head(BlockParser &p) {
    LineState &ls = p.line;
    if (Status s = open_item_text(p)) return s;
    if (ls.item_head_count == 0) return STATUS_OK;
    return emit(p, TOKEN_TEXT, ls.item_head, ls.item_head_count, 0);
}

}  // namespace tavlo
