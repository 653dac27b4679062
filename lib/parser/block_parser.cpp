// Per-byte entry, head step, streaming step and line end of the block parser.
#include "parser/block_parser.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "core/saturating.h"
#include "parser/block_parser_helpers.h"

namespace tavlo {

// ---- Small helpers over the line head -----------------------------------

std::size_t first_non_blank(const LineState &line) {
    std::size_t i = 0;
    while (i < line.head_len && is_blank(static_cast<unsigned char>(line.head[i]))) ++i;
    return i;
}

uint64_t tab_column(const LineState &line, std::size_t index) {
    uint64_t column = 0;
    for (std::size_t i = 0; i < index && i < line.head_len; ++i) {
        column = line.head[i] == '\t' ? (column / 4 + 1) * 4 : column + 1;
    }
    return column;
}

void drop_head_front(LineState &line, std::size_t count) {
    if (count == 0) return;
    if (count >= line.head_len) {
        line.head_len = 0;
        return;
    }
    std::memmove(line.head, line.head + count, line.head_len - count);
    line.head_len -= count;
}

std::size_t index_at_column(const LineState &line, uint64_t column) {
    uint64_t at = 0;
    std::size_t i = 0;
    while (i < line.head_len && at < column && is_blank(static_cast<unsigned char>(line.head[i]))) {
        at = line.head[i] == '\t' ? (at / 4 + 1) * 4 : at + 1;
        ++i;
    }
    return i;
}

// Puts spaces in front of a head whose text starts at `column`, so that it
// starts at `indent` (as far as the head has room).
void indent_head_to(LineState &line, uint64_t column, uint64_t indent) {
    if (column >= indent) return;
    uint64_t add = indent - column;
    const uint64_t room = line.head_len < kLineHeadSize - 1 ? (kLineHeadSize - 1) - line.head_len : 0;
    if (add > room) add = room;
    std::memmove(line.head + add, line.head, line.head_len);
    std::memset(line.head, ' ', add);
    line.head_len += add;
}

namespace {

uint64_t count_trailing_spaces(const char *bytes, std::size_t length) {
    uint64_t count = 0;
    while (count < length && bytes[length - 1 - count] == ' ') ++count;
    return count;
}

}  // namespace

Status flush_head(BlockParser &p) {
    LineState &ls = p.line;
    if (ls.soft_break_pending) {
        ls.soft_break_pending = false;
        if (ls.head_len == 0 && p.byte_run != nullptr) {
            // Nothing held: the line's first word comes next, and its run
            // takes the soft break's space along (see leading_space_run).
            ls.space_pending = true;
        } else if (Status s = emit(p, TOKEN_SPACE, " ", 1, 0)) {
            return s;
        }
    }
    ls.streaming = true;
    if (ls.head_len == 0) return STATUS_OK;
    ls.trailing_spaces = count_trailing_spaces(ls.head, ls.head_len);
    const uint64_t length = ls.head_len;
    ls.head_len = 0;
    return emit(p, TOKEN_TEXT, ls.head, length, 0);
}

Status open_pending_quotes(BlockParser &p) {
    LineState &ls = p.line;
    while (ls.quote_open < ls.quote_marks) {
        ++ls.quote_open;
        if (Status s = emit_mark(p, TOKEN_QUOTE_START, 0)) return s;
    }
    ls.quote_marks = 0;
    return STATUS_OK;
}

Status close_open_item(BlockParser &p) {
    if (!p.block->close_item()) return STATUS_OK;
    return emit_mark(p, TOKEN_ITEM_END);
}

Status end_item(BlockParser &p) {
    p.block->end_item();
    return emit_mark(p, TOKEN_ITEM_END);
}

Status emit_item_indent_text(BlockParser &p, uint64_t count, std::size_t h) {
    if (count > h) count = h;
    if (count == 0) return STATUS_OK;
    return emit(p, TOKEN_TEXT, p.line.head, count, 0);
}

Status consume_quote_marker(BlockParser &p, std::size_t h) {
    LineState &ls = p.line;
    BlockState &bs = *p.block;
    if (bs.list_blank && bs.item_indent > 0 && tab_column(ls, h) >= bs.item_content_col) {
        static constexpr char kSpaces[] = "                                ";
        static_assert(sizeof(kSpaces) == 33);
        uint64_t left = bs.item_indent;
        while (left > 0) {
            const uint64_t piece = left < 32 ? left : 32;
            if (Status s = emit(p, TOKEN_TEXT, kSpaces, piece, 0)) return s;
            left -= piece;
        }
        bs.list_blank = false;
    }
    bs.end_numbering();
    ls.quote_marks = (ls.quote_marks > 0 ? ls.quote_marks : ls.quote_open) + 1;
    ls.head_len = 0;
    return STATUS_OK;
}

Status start_indented_code(BlockParser &p, std::size_t from) {
    LineState &ls = p.line;
    BlockState &bs = *p.block;
    if (!bs.in_indented_code) {
        bs.in_indented_code = true;
        if (Status s = emit_mark(p, TOKEN_CODE_START)) return s;
    }
    ls.streaming = true;
    ls.line_kind = LineKind::code;
    const uint64_t length = from < ls.head_len ? ls.head_len - from : 0;
    ls.head_len = 0;
    if (length == 0) return STATUS_OK;
    return emit(p, TOKEN_CODE_TEXT, ls.head + from, length, 0);
}

void reset_line(LineState &line) {
    const bool soft_break = line.soft_break_pending;
    static_cast<LineMarks &>(line) = LineMarks{};
    line.soft_break_pending = soft_break;
    line.rule_candidate = true;
}

void finish_line(BlockParser &p) {
    p.block->prev_hard_break = p.line.hard_break;
    reset_line(p.line);
}

namespace {

Status through_write_token(Renderer *renderer, const token &tok, const Sink *sink) {
    return renderer->write_token(renderer, &tok, sink);
}

}  // namespace

void use_direct_writers(BlockParser &parser, DirectWriters direct) {
    parser.byte_run = direct.byte_run;
    parser.token = direct.token != nullptr ? direct.token : through_write_token;
}

void block_parser_begin(BlockParser &parser, BlockState &block, Renderer *renderer,
                        DirectWriters direct, const Sink *sink, AllocatorHooks *hooks,
                        char *last_error) {
    reset_line(parser.line);
    parser.line.soft_break_pending = false;
    parser.block = &block;
    parser.renderer = renderer;
    use_direct_writers(parser, direct);
    parser.sink = sink;
    parser.hooks = hooks;
    parser.last_error = last_error;
    parser.pass_fence_info = false;
}

// ---- Streaming step ---------------------------------------------------------

namespace {

Status emit_held_blanks(BlockParser &p) {
    LineState &ls = p.line;
    for (uint8_t i = 0; i < ls.ws_count; ++i) {
        if (Status s = emit(p, TOKEN_SPACE, &ls.ws_buf[i], 1, 0)) return s;
    }
    ls.ws_count = 0;
    return STATUS_OK;
}

// The kind of one-byte token that streaming_step makes of every byte of a
// run (see run_end) without any other effect, or -1. Text qualifies once
// held blanks and an owed space have gone out.
int32_t run_token_kind(const BlockParser &p) {
    const LineState &ls = p.line;
    if (!ls.streaming || ls.line_kind >= LineKind::ignored || ls.item_head_pending) return -1;
    if (p.block->in_fence || ls.line_kind == LineKind::code) return TOKEN_CODE_TEXT;
    if (ls.space_pending || ls.ws_count > 0) return -1;
    return TOKEN_TEXT;
}

// Blanks held before a word, or a space owed to it, are all that keeps
// the word from going out as a run of text (see run_token_kind).
bool blanks_before_word(const BlockParser &p, unsigned char byte) {
    const LineState &ls = p.line;
    return (ls.space_pending || ls.ws_count > 0) && ls.streaming && ls.line_kind < LineKind::ignored &&
           !ls.item_head_pending && !p.block->in_fence && ls.line_kind != LineKind::code &&
           !is_blank(byte) && byte != '\n' && byte != '\r';
}

// Bytes of a text run copied behind an owed space, so that both go to the
// renderer in one run.
constexpr std::size_t kSpacedRunSize = 256;

// A word with only the owed space before it (no held blanks): the space and
// the text run of `length` bytes from the word (at most kSpacedRunSize - 1
// of them) go out as one run, which stands for the TOKEN_SPACE and the
// text tokens release_blanks and the run would send. Returns the bytes of
// the input taken in `taken`.
Status leading_space_run(BlockParser &p, const char *bytes, std::size_t length, std::size_t &taken) {
    LineState &ls = p.line;
    char spaced[kSpacedRunSize];
    taken = std::min(length, kSpacedRunSize - 1);
    spaced[0] = ' ';
    std::memcpy(spaced + 1, bytes, taken);
    ls.space_pending = false;
    ls.trailing_spaces = 0;
    return p.byte_run(p.renderer, TOKEN_TEXT, spaced, taken + 1, p.sink);
}

// Sends the owed space and the held blanks as streaming_step does before
// the first byte of a word.
Status release_blanks(BlockParser &p) {
    LineState &ls = p.line;
    if (ls.space_pending) {
        ls.space_pending = false;
        if (Status s = emit(p, TOKEN_SPACE, " ", 1, 0)) return s;
    }
    return emit_held_blanks(p);
}

Status streaming_step(BlockParser &p, unsigned char byte) {
    LineState &ls = p.line;
    if (ls.line_kind >= LineKind::ignored) return fence_stream_byte(p, byte);
    if (ls.item_head_pending) return collect_item_head(p, byte);
    const char c = static_cast<char>(byte);
    if (p.block->in_fence || ls.line_kind == LineKind::code) return emit(p, TOKEN_CODE_TEXT, &c, 1, 0);
    if (ls.space_pending) {
        ls.space_pending = false;
        if (Status s = emit(p, TOKEN_SPACE, " ", 1, 0)) return s;
    }
    if (is_blank(byte)) {
        ls.trailing_spaces = byte == ' ' ? ls.trailing_spaces + 1 : 0;
        if (ls.ws_count < kHeldBlankLimit) {
            // Waits: trailing blanks are dropped; a blank goes out once a non-blank follows.
            ls.ws_buf[ls.ws_count++] = c;
            return STATUS_OK;
        }
        if (Status s = emit_held_blanks(p)) return s;
        return emit(p, TOKEN_SPACE, &c, 1, 0);
    }
    if (ls.ws_count > 0) {
        if (Status s = emit_held_blanks(p)) return s;
    }
    ls.trailing_spaces = 0;
    return emit(p, TOKEN_TEXT, &c, 1, 0);
}

// ---- Head step ------------------------------------------------------------

Status settle_code_blank_lines(BlockParser &p, std::optional<std::size_t> first_text);

// Re-opens the quote levels owed by an earlier line (an empty quote line, or
// a blank line that ended a list item inside a quote).
Status reopen_quote(BlockParser &p, int32_t &field, std::size_t h, bool &hold) {
    LineState &ls = p.line;
    BlockState &bs = *p.block;
    if (ls.head[h] == '>' && h + 1 == ls.head_len) {
        hold = true;
        return STATUS_OK;
    }
    if (ls.head[h] == '>' && ls.head[h + 1] == ' ') {
        const int32_t depth = field;
        field = 0;
        while (ls.quote_open < depth) {
            ++ls.quote_open;
            if (Status s = emit_mark(p, TOKEN_QUOTE_START, 1)) return s;
        }
        bs.prev_quote_depth = ls.quote_open;
        const int32_t open = ls.quote_open;
        ls.quote_open = 0;
        return emit_repeated(p, TOKEN_QUOTE_END, open);
    }
    field = 0;
    bs.prev_quote_depth = 0;
    return emit_mark(p, TOKEN_LINE_BREAK);
}

constexpr bool is_marker(const MarkerTest &m) {
    return m.kind == MarkerKind::bullet || m.kind == MarkerKind::ordered;
}

// A line of indented code: the next line of the open block, or a block of
// its own, which ends the open item.
Status indented_code_line(BlockParser &p) {
    BlockState &bs = *p.block;
    if (!bs.in_indented_code) {
        if (Status s = close_open_item(p)) return s;
        bs.end_numbering();
        bs.code_indent = 4;
    }
    return start_indented_code(p, index_at_column(p.line, bs.code_indent));
}

// Item text: a line indented to the open item's content.
Status item_text_line(BlockParser &p, std::size_t h) {
    LineState &ls = p.line;
    BlockState &bs = *p.block;
    if (bs.list_blank) {
        // A paragraph after a blank line is indented like the item's text,
        // which a task box moves right of the content column.
        if (h > bs.item_indent) drop_head_front(ls, h - bs.item_indent);
        indent_head_to(ls, h, bs.item_indent);
        bs.list_blank = false;
    } else if (bs.item_open && !bs.item_hard_break) {
        ls.soft_break_pending = true;
    }
    bs.item_hard_break = false;
    return flush_head(p);
}

// A quote marker after indentation that reaches into a list item.
Status indented_quote_marker(BlockParser &p, std::size_t h) {
    const BlockState &bs = *p.block;
    if (bs.prev_quote_depth == 0 && bs.item_indent > 0 && bs.item_indent < h) {
        if (Status s = emit_item_indent_text(p, bs.item_indent, h)) return s;
    }
    return consume_quote_marker(p, h);
}

Status text_line(BlockParser &p, std::size_t h) {
    LineState &ls = p.line;
    BlockState &bs = *p.block;
    if (ls.rule_candidate) {
        const char c = ls.head[h];
        if (c == '*' || c == '-' || c == '_' || (p.extended && c == '=')) {
            std::size_t i = h;
            while (i < ls.head_len && ls.head[i] == c) ++i;
            if (i == ls.head_len) {
                ls.rule_byte = c;
                ls.rule_count = static_cast<int32_t>(i - h);
                return STATUS_OK;
            }
        }
        ls.rule_candidate = false;
    }
    ls.streaming = true;
    if (bs.item_open && bs.list_blank && !bs.item_hard_break &&
        enclosing_content_col(bs, tab_column(ls, h)) != 0) {
        // After a blank line, indented to an outer item's content: a
        // paragraph of that item; the list goes on.
        return item_text_line(p, h);
    }
    if (bs.item_open) {
        if (bs.list_blank && !bs.item_hard_break) {
            if (Status s = end_item(p)) return s;
        } else if (bs.item_hard_break) {
            // The line after a hard break keeps the item's indentation.
            indent_head_to(ls, tab_column(ls, h), bs.item_indent);
            ls.soft_break_pending = false;
            bs.item_hard_break = false;
        } else {
            ls.soft_break_pending = true;
        }
    } else {
        bs.end_numbering();
        bs.list_blank = false;
    }
    if (h >= 1 && h <= 3 && bs.item_content_col == 0 && bs.prev_quote_depth == 0 &&
        ls.quote_marks == 0 && ls.quote_open == 0) {
        drop_head_front(ls, h);
    }
    return flush_head(p);
}

// Skips spaces and quote markers (">" with one optional space) from the
// start of the head. Returns the index after them.
struct FencePrefix {
    std::size_t rest;        // index after the skipped prefix
    std::size_t indent;      // spaces before anything else
    std::size_t last_indent; // spaces after the last quote marker
    bool saw_quote;
};

FencePrefix fence_prefix(const LineState &ls) {
    FencePrefix f{0, 0, 0, false};
    std::size_t i = 0;
    for (;;) {
        const std::size_t from = i;
        while (i < ls.head_len && ls.head[i] == ' ') ++i;
        if (from == 0) f.indent = i;
        f.last_indent = i - from;
        if (i < ls.head_len && ls.head[i] == '>') {
            f.saw_quote = true;
            ++i;
            if (i < ls.head_len && ls.head[i] == ' ') ++i;
            continue;
        }
        break;
    }
    f.rest = i;
    return f;
}

Status heading_line(BlockParser &p, int32_t level) {
    LineState &ls = p.line;
    if (Status s = close_open_item(p)) return s;
    p.block->end_numbering();
    ls.head_len = 0;
    ls.heading_level = level;
    ls.streaming = true;
    ls.line_kind = LineKind::heading;
    return emit_mark(p, TOKEN_HEADING_START, level);
}

// ---- Line tests -------------------------------------------------------------
//
// What the head read so far says about the line, in the manner of md4c's
// md_is_*_line tests: it is of the kind, it is not, or more bytes must come
// before that can be told.

enum class HeadTest : uint8_t { no, wait, yes };

// ">" followed by a space at head index h.
HeadTest is_quote_marker_at(const LineState &ls, std::size_t h) {
    if (ls.head[h] != '>') return HeadTest::no;
    if (h + 1 == ls.head_len) return HeadTest::wait;
    return ls.head[h + 1] == ' ' ? HeadTest::yes : HeadTest::no;
}

// An ATX heading opening at h: one to six "#" and a space; sets `level`.
HeadTest is_atx_heading_line(const LineState &ls, std::size_t h, int32_t &level) {
    if (ls.head[h] != '#') return HeadTest::no;
    std::size_t n = 0;
    while (h + n < ls.head_len && ls.head[h + n] == '#') ++n;
    if (h + n == ls.head_len) return n <= 6 ? HeadTest::wait : HeadTest::no;
    if (n > 6 || ls.head[h + n] != ' ') return HeadTest::no;
    level = static_cast<int32_t>(n);
    return HeadTest::yes;
}

// A fence character: the backtick, and with the extensions the tilde.
bool is_fence_char(char c, bool extended) { return c == '`' || (extended && c == '~'); }

// A code fence opening: three backticks (or tildes) after blanks and quote
// markers, not indented into code.
HeadTest is_fence_line(const LineState &ls, const BlockState &bs, bool extended) {
    const FencePrefix fence = fence_prefix(ls);
    const std::size_t ticks_left = ls.head_len - fence.rest;
    if (ticks_left == 0 || !is_fence_char(ls.head[fence.rest], extended)) return HeadTest::no;
    const char tick = ls.head[fence.rest];
    bool all_ticks = true;
    for (std::size_t i = fence.rest; i < ls.head_len && all_ticks; ++i) all_ticks = ls.head[i] == tick;
    if (all_ticks && ticks_left <= 2) return HeadTest::wait;
    if (ticks_left < 3 || ls.head[fence.rest + 1] != tick || ls.head[fence.rest + 2] != tick) {
        return HeadTest::no;
    }
    const bool indented_out = fence.indent >= 4 && !fence.saw_quote && bs.item_content_col == 0 &&
                              bs.prev_quote_depth == 0 && ls.quote_marks == 0 &&
                              ls.quote_open == 0;
    return indented_out ? HeadTest::no : HeadTest::yes;
}

// ---- Head steps ---------------------------------------------------------------
//
// The steps of head_step, in order. A step with `done` either decides the
// line (done set; the line may also be left waiting for more bytes) or
// leaves it to the next step.

Status pay_owed_breaks(BlockParser &p) {
    BlockState &bs = *p.block;
    if (bs.pending_breaks <= 0) return STATUS_OK;
    const int32_t breaks = bs.pending_breaks;
    bs.pending_breaks = 0;
    return emit_repeated(p, TOKEN_LINE_BREAK, breaks);
}

// Quotes that a blank line or an item end interrupted open again.
Status reopen_interrupted_quotes(BlockParser &p, std::size_t h, bool &done) {
    BlockState &bs = *p.block;
    for (int32_t *field : {&bs.quote_reopen_after_blank, &bs.quote_reopen_after_item}) {
        if (*field <= 0) continue;
        if (Status s = reopen_quote(p, *field, h, done)) return s;
        if (done) return STATUS_OK;
    }
    return STATUS_OK;
}

// The rest of the head is text of the open item, after quote markers.
Status quoted_item_text(BlockParser &p, std::size_t h) {
    LineState &ls = p.line;
    if (Status s = open_pending_quotes(p)) return s;
    drop_head_front(ls, h);
    ls.soft_break_pending = false;
    ls.streaming = true;
    ls.trailing_spaces = count_trailing_spaces(ls.head, ls.head_len);
    const uint64_t length = ls.head_len;
    ls.head_len = 0;
    if (length == 0) return STATUS_OK;
    return emit(p, TOKEN_TEXT, ls.head, length, 0);
}

// Quote markers were consumed on this line and content follows them.
Status after_quote_markers(BlockParser &p, std::size_t h, const MarkerTest &marker, bool &done) {
    LineState &ls = p.line;
    BlockState &bs = *p.block;
    if (ls.quote_marks == 0 || ls.head[h] == '>') return STATUS_OK;
    // A quote that starts left of the item's content after a blank line
    // ends the item.
    if (bs.item_open && bs.list_blank) {
        if (Status s = end_item(p)) return s;
    }
    if (bs.item_open) {
        if (marker.kind == MarkerKind::pending) {
            done = true;
            return STATUS_OK;
        }
        if (!is_marker(marker)) {
            done = true;
            return quoted_item_text(p, h);
        }
        if (Status s = close_open_item(p)) return s;
        if (Status s = open_pending_quotes(p)) return s;
        ls.marker_after_quote = true;
    }
    if (bs.quote_paragraph && marker.kind == MarkerKind::pending) {
        done = true;
        return STATUS_OK;
    }
    if (bs.quote_paragraph && marker.kind == MarkerKind::bullet) {
        bs.quote_paragraph = false;
        if (Status s = emit_mark(p, TOKEN_PARAGRAPH_END)) return s;
    }
    if (Status s = open_pending_quotes(p)) return s;
    ls.marker_after_quote = true;
    return STATUS_OK;
}

// A line without markers inside an open quote continues it lazily.
Status lazy_quote_continuation(BlockParser &p, std::size_t h, const MarkerTest &marker,
                               bool &done) {
    LineState &ls = p.line;
    BlockState &bs = *p.block;
    if (bs.prev_quote_depth == 0 || ls.quote_open != 0 || h != 0 || ls.head[0] == '>') {
        return STATUS_OK;
    }
    if (bs.quote_paragraph) {
        if (ls.head_len == 1 && is_bullet_char(static_cast<unsigned char>(ls.head[0]))) {
            done = true;
            return STATUS_OK;
        }
        if (is_marker(marker)) {
            bs.quote_paragraph = false;
            if (Status s = emit_mark(p, TOKEN_PARAGRAPH_END)) return s;
        }
    }
    while (ls.quote_open < bs.prev_quote_depth) {
        ++ls.quote_open;
        if (Status s = emit_mark(p, TOKEN_QUOTE_START, 0)) return s;
    }
    return STATUS_OK;
}

// A line indented less than the open code block's lines ends it.
Status end_indented_code(BlockParser &p, std::size_t h) {
    BlockState &bs = *p.block;
    if (!bs.in_indented_code || tab_column(p.line, h) >= bs.code_indent) return STATUS_OK;
    bs.in_indented_code = false;
    return emit_mark(p, TOKEN_CODE_END);
}

// Leaves the item whose blank line came before a line indented at h.
Status leave_item_after_blank(BlockParser &p, std::size_t h) {
    BlockState &bs = *p.block;
    if (Status s = close_open_item(p)) return s;
    if (Status s = emit_item_indent_text(p, bs.item_indent, h)) return s;
    bs.list_blank = false;
    bs.end_numbering();
    return STATUS_OK;
}

// After a blank line inside an item: a quote or code indented into it.
Status after_item_blank(BlockParser &p, std::size_t h, bool &done) {
    BlockState &bs = *p.block;
    if (!bs.list_blank || bs.item_content_col == 0 || h < bs.item_content_col) return STATUS_OK;
    switch (is_quote_marker_at(p.line, h)) {
    case HeadTest::wait:
        done = true;
        return STATUS_OK;
    case HeadTest::yes:
        done = true;
        if (Status s = leave_item_after_blank(p, h)) return s;
        return consume_quote_marker(p, h);
    case HeadTest::no:
        break;
    }
    if (h < bs.item_content_col + 4) return STATUS_OK;
    // Code indented into the item belongs to it: its lines are indented from
    // the item's content, and the item goes on after it.
    done = true;
    bs.list_blank = false;
    bs.end_numbering();
    bs.code_indent = bs.item_content_col + 4;
    return start_indented_code(p, index_at_column(p.line, bs.code_indent));
}

Status open_fence(BlockParser &p) {
    LineState &ls = p.line;
    BlockState &bs = *p.block;
    if (bs.quote_paragraph && (ls.quote_open > 0 || bs.prev_quote_depth > 0)) {
        bs.quote_paragraph = false;
        if (Status s = emit_mark(p, TOKEN_PARAGRAPH_END)) return s;
    }
    if (ls.soft_break_pending) {
        ls.soft_break_pending = false;
        if (Status s = emit_mark(p, TOKEN_PARAGRAPH_END)) return s;
    }
    const FencePrefix fence = fence_prefix(ls);
    const bool quoted = fence.saw_quote || ls.quote_marks > 0 || ls.quote_open > 0 || bs.prev_quote_depth > 0;
    if (!quoted && bs.item_content_col != 0 && enclosing_content_col(bs, fence.last_indent) == 0) {
        // A fence left of every open item's content ends the list, and
        // stands apart from it like any block after a list.
        const bool separate = bs.item_open && !bs.list_blank;
        if (Status s = close_open_item(p)) return s;
        if (separate) {
            if (Status s = emit_mark(p, TOKEN_LINE_BREAK)) return s;
        }
        bs.leave_lists();
    }
    bs.end_numbering();
    bs.list_blank = false;
    open_fence_line(p, fence.last_indent, ls.head[fence.rest]);
    return STATUS_OK;
}

// Running text goes on into this line: indented code never interrupts a
// paragraph, in a quote or an item or outside both.
bool paragraph_open(const BlockParser &p) {
    const LineState &ls = p.line;
    const BlockState &bs = *p.block;
    if (bs.in_indented_code) return false;
    if (ls.soft_break_pending) return true;
    if (bs.quote_paragraph && ls.quote_open > 0) return true;
    return bs.item_open && !bs.list_blank;
}

// An indented line that continues the open paragraph: its indentation is
// not kept, and what it holds is text, never a rule or a heading.
Status paragraph_continuation_line(BlockParser &p, std::size_t h) {
    drop_head_front(p.line, h);
    p.line.rule_candidate = false;
    return text_line(p, 0);
}

// A line indented by four or more (or into an item's content): a quote
// marker, item text or indented code.
Status indented_line(BlockParser &p, std::size_t h, const MarkerTest &marker, bool &done) {
    const LineState &ls = p.line;
    const BlockState &bs = *p.block;
    if (bs.item_content_col != 0 && h >= bs.item_content_col && !bs.in_indented_code) {
        if (ls.head[h] == '>' && h >= 4) {
            done = true;
            switch (is_quote_marker_at(ls, h)) {
            case HeadTest::wait: return STATUS_OK;
            case HeadTest::yes: return indented_quote_marker(p, h);
            case HeadTest::no: return indented_code_line(p);
            }
        }
        if (marker.kind == MarkerKind::pending) {
            done = true;
            return STATUS_OK;
        }
        if (!is_marker(marker)) {
            done = true;
            return item_text_line(p, h);
        }
        return STATUS_OK;
    }
    // A tab indents to the next multiple of four columns.
    if (tab_column(ls, h) < 4) return STATUS_OK;
    done = true;
    if (paragraph_open(p)) return paragraph_continuation_line(p, h);
    // Indented to the content of an outer item of the list: a paragraph of
    // that item, not code.
    if (!bs.in_indented_code && bs.item_open && ls.head[h] != '>' &&
        enclosing_content_col(bs, tab_column(ls, h)) != 0) {
        return item_text_line(p, h);
    }
    if ((bs.prev_quote_depth > 0 || bs.item_content_col != 0) && ls.head[h] == '>') {
        switch (is_quote_marker_at(ls, h)) {
        case HeadTest::wait: return STATUS_OK;
        case HeadTest::yes: return indented_quote_marker(p, h);
        case HeadTest::no: break;
        }
    }
    return indented_code_line(p);
}

// "<!--" at h opens an HTML comment (with the extensions): like a fence, it
// ends an open paragraph, and everything up to the "-->" is dropped.
HeadTest is_comment_start(const BlockParser &p, std::size_t h) {
    constexpr std::string_view kOpening = "<!--";
    if (!p.extended) return HeadTest::no;
    const std::string_view head(p.line.head + h, p.line.head_len - h);
    if (head.size() < kOpening.size()) return kOpening.starts_with(head) ? HeadTest::wait : HeadTest::no;
    return head.starts_with(kOpening) ? HeadTest::yes : HeadTest::no;
}

Status open_comment(BlockParser &p) {
    LineState &ls = p.line;
    if (ls.soft_break_pending) {
        ls.soft_break_pending = false;
        if (Status s = emit_mark(p, TOKEN_PARAGRAPH_END)) return s;
    }
    p.block->in_comment = true;
    p.block->comment_dashes = 0;
    drop_comment_line(p);
    return STATUS_OK;
}

void drop_colon_after_label(LineState &ls, std::size_t colon) {
    std::memmove(ls.head + colon, ls.head + colon + 1, ls.head_len - colon - 1);
    --ls.head_len;
}

// "[label]:" at h, where no paragraph goes on (with the extensions): a link
// reference definition; sets `label_length`.
HeadTest is_definition_start(const BlockParser &p, std::size_t h, std::size_t &label_length) {
    const LineState &ls = p.line;
    if (!p.extended || ls.head[h] != '[' || paragraph_open(p)) return HeadTest::no;
    for (std::size_t j = h + 1; j < ls.head_len; ++j) {
        const char c = ls.head[j];
        if (c == '\\') {
            ++j;
        } else if (c == '[') {
            return HeadTest::no;
        } else if (c == ']') {
            if (j == h + 1) return HeadTest::no;
            if (j + 1 == ls.head_len) return HeadTest::wait;
            label_length = j - h - 1;
            return ls.head[j + 1] == ':' ? HeadTest::yes : HeadTest::no;
        }
    }
    return HeadTest::wait;
}

// The line's kind by what stands at h: heading, quote, list item or text.
Status classify_line(BlockParser &p, std::size_t h, const MarkerTest &marker) {
    const LineState &ls = p.line;
    switch (is_comment_start(p, h)) {
    case HeadTest::wait: return STATUS_OK;
    case HeadTest::yes: return open_comment(p);
    case HeadTest::no: break;
    }
    std::size_t label_length = 0;
    switch (is_definition_start(p, h, label_length)) {
    case HeadTest::wait: return STATUS_OK;
    case HeadTest::yes:
        if (ls.head[h + 1] != '^') return open_definition(p, h + 1, label_length);
        // A footnote ("[^note]: text"): a line led by the note's mark,
        // without the colon, ending like a line with a hard break so that
        // the next note starts a line of its own.
        drop_colon_after_label(p.line, h + label_length + 2);
        p.line.hard_break = true;
        return text_line(p, h);
    case HeadTest::no: break;
    }
    int32_t level = 0;
    switch (is_atx_heading_line(ls, h, level)) {
    case HeadTest::wait: return STATUS_OK;
    case HeadTest::yes: return heading_line(p, level);
    case HeadTest::no: break;
    }
    switch (is_quote_marker_at(ls, h)) {
    case HeadTest::wait: return STATUS_OK;
    case HeadTest::yes: return consume_quote_marker(p, h);
    case HeadTest::no: break;
    }
    bool held = false;
    switch (marker.kind) {
    case MarkerKind::pending: return STATUS_OK;
    case MarkerKind::bullet: return start_bullet_item(p, h, held);
    case MarkerKind::ordered: return start_ordered_item(p, h, marker, held);
    case MarkerKind::none: break;
    }
    return text_line(p, h);
}

// One byte of a line whose kind is not decided yet: it joins the head, and
// the head is examined again. Only the first bytes of a line come here; it
// stays out of line so that the per-byte loop around streaming_step stays
// small.
[[gnu::noinline]] Status head_step(BlockParser &p, unsigned char byte) {
    LineState &ls = p.line;
    BlockState &bs = *p.block;

    // A full head: the line can only be text now (a line of blanks stays
    // blank however long it is).
    if (ls.head_len == kLineHeadSize) {
        if (bs.chart_open) return chart_head_full(p, byte);
        if (bs.in_fence) return code_fence_head_full(p, byte);
        if (is_blank(byte) && (ls.full_head_blank || first_non_blank(ls) == ls.head_len)) {
            // The head does not change while blanks are dropped: it is
            // looked at once, not once per blank.
            ls.full_head_blank = true;
            return STATUS_OK;
        }
        if (Status s = settle_code_blank_lines(p, first_non_blank(ls))) return s;
        if (Status s = flush_head(p)) return s;
        return streaming_step(p, byte);
    }
    if (bs.in_comment) {
        drop_comment_line(p);
        comment_byte(bs, byte);
        return STATUS_OK;
    }
    // Waits: the next bytes still decide what kind of line this is.
    ls.head[ls.head_len++] = static_cast<char>(byte);

    if (bs.chart_open) return chart_head_step(p);
    if (bs.in_fence) return code_fence_head_step(p);

    if (is_fence_char(ls.head[0], p.extended) && ls.head_len <= 2) return STATUS_OK;
    const std::size_t h = first_non_blank(ls);
    if (h == ls.head_len) return STATUS_OK;

    bool done = false;
    if (Status s = settle_code_blank_lines(p, h)) return s;
    if (Status s = pay_owed_breaks(p)) return s;
    if (Status s = reopen_interrupted_quotes(p, h, done); s || done) return s;
    const MarkerTest marker = test_marker(ls, h);
    if (Status s = after_quote_markers(p, h, marker, done); s || done) return s;
    if (Status s = lazy_quote_continuation(p, h, marker, done); s || done) return s;
    if (Status s = end_indented_code(p, h)) return s;
    if (Status s = after_item_blank(p, h, done); s || done) return s;

    // A marker deep inside a list context is a nested item, not code.
    bool deep_marker = false;
    if (bs.item_content_col != 0 && h >= 4 && !bs.in_indented_code) {
        if (marker.kind == MarkerKind::pending) return STATUS_OK;
        deep_marker = is_marker(marker);
    }
    switch (is_fence_line(ls, bs, p.extended)) {
    case HeadTest::wait: return STATUS_OK;
    case HeadTest::yes: return open_fence(p);
    case HeadTest::no: break;
    }
    if (!deep_marker) {
        if (Status s = indented_line(p, h, marker, done); s || done) return s;
    }
    return classify_line(p, h, marker);
}

// ---- Line end ---------------------------------------------------------------

// What a blank line does to the blocks around it; the line state is left
// for the caller to finish.
Status blank_line_effects(BlockParser &p) {
    LineState &ls = p.line;
    BlockState &bs = *p.block;
    if (bs.in_indented_code) {
        bs.in_indented_code = false;
        if (Status s = emit_mark(p, TOKEN_CODE_END)) return s;
        const int32_t depth = bs.prev_quote_depth;
        bs.prev_quote_depth = 0;
        ls.soft_break_pending = false;
        if (Status s = emit_repeated(p, TOKEN_QUOTE_END, depth)) return s;
    }
    if (bs.item_open && ls.quote_marks == 0) {
        if (bs.prev_quote_depth > 0) {
            bs.leave_lists();
            bs.prev_quote_depth = 0;
            if (Status s = end_item(p)) return s;
            if (Status s = emit_mark(p, TOKEN_LINE_BREAK)) return s;
        } else if (!bs.list_blank) {
            bs.list_blank = true;
            bs.pending_breaks = 2;
        }
        ls.soft_break_pending = false;
        return STATUS_OK;
    }
    if (bs.item_open && ls.quote_marks > 0) {
        bs.quote_reopen_after_item = ls.quote_marks;
        if (Status s = end_item(p)) return s;
    }
    bs.leave_lists();
    ls.soft_break_pending = false;
    if (bs.quote_reopen_after_item == 0) {
        if (ls.quote_marks > 0) {
            const int32_t depth = ls.quote_marks;
            if (Status s = emit_repeated(p, TOKEN_QUOTE_START, depth, 1)) return s;
            bs.prev_quote_depth = depth;
            if (Status s = emit_repeated(p, TOKEN_QUOTE_END, depth)) return s;
        } else if (ls.quote_open > 0) {
            bs.prev_quote_depth = ls.quote_open;
            if (Status s = emit_repeated(p, TOKEN_QUOTE_END, ls.quote_open)) return s;
        } else {
            bs.prev_quote_depth = 0;
            if (Status s = emit_mark(p, bs.prev_hard_break ? TOKEN_LINE_BREAK : TOKEN_PARAGRAPH_END)) {
                return s;
            }
        }
    }
    return STATUS_OK;
}

// Blank lines held inside indented code, once the next line's indentation
// is known (the head index of its first text, or none at the end of input):
// more code keeps them as empty code lines; anything else ends the block
// before them.
Status settle_code_blank_lines(BlockParser &p, std::optional<std::size_t> first_text) {
    BlockState &bs = *p.block;
    if (bs.code_blank_lines == 0) return STATUS_OK;
    const int32_t blanks = bs.code_blank_lines;
    bs.code_blank_lines = 0;
    if (first_text && tab_column(p.line, *first_text) >= bs.code_indent) {
        return emit_repeated(p, TOKEN_LINE_BREAK, blanks);
    }
    const LineState line = p.line;
    for (int32_t i = 0; i < blanks; ++i) {
        reset_line(p.line);
        p.line.soft_break_pending = false;
        if (Status s = blank_line_effects(p)) return s;
        bs.prev_hard_break = false;
    }
    p.line = line;
    return STATUS_OK;
}

Status blank_line(BlockParser &p) {
    BlockState &bs = *p.block;
    const LineState &ls = p.line;
    if (bs.in_indented_code && ls.quote_marks == 0 && ls.quote_open == 0 && bs.prev_quote_depth == 0) {
        // Waits: the next line tells whether the code goes on past the blank
        // lines (they are empty code lines) or ended before them.
        saturating_increment(bs.code_blank_lines);
        finish_line(p);
        return STATUS_OK;
    }
    if (Status s = blank_line_effects(p)) return s;
    finish_line(p);
    return STATUS_OK;
}

// 1 for a line of "=", 2 for one of "-", held as a rule candidate right
// after a paragraph line when the extensions are on; else 0.
int32_t setext_underline(const BlockParser &p) {
    const LineState &ls = p.line;
    if (!p.extended || !ls.soft_break_pending || ls.quote_open > 0 || ls.quote_marks > 0) return 0;
    if (ls.rule_byte == '=') return 1;
    return ls.rule_byte == '-' ? 2 : 0;
}

// A paragraph line outside any quote that ends without a hard break, all of
// it written: line_end would find nothing else to do for it than
// soft_line_end does.
bool ends_soft(const BlockParser &p) {
    const LineState &ls = p.line;
    return ls.streaming && ls.line_kind == LineKind::plain && !ls.hard_break && ls.quote_open == 0 &&
           ls.head_len == 0 && !p.block->in_comment;
}

Status soft_line_end(BlockParser &p) {
    p.line.soft_break_pending = true;
    p.block->prev_quote_depth = 0;
    finish_line(p);
    // The line's last word is complete: its soft break only decides how the
    // next line's first word is placed.
    return emit_mark(p, TOKEN_SOFT_LINE_END);
}

Status line_end(BlockParser &p) {
    LineState &ls = p.line;
    BlockState &bs = *p.block;
    if (ls.line_kind == LineKind::definition) {
        // Shown on a line of its own: it ends like a line with a hard break.
        if (Status s = emit_definition(p)) return s;
        ls.line_kind = LineKind::plain;
        ls.hard_break = true;
    }
    if (ls.line_kind >= LineKind::ignored || (bs.chart_open && !ls.streaming)) return fence_line_end(p);
    if (bs.in_comment) {  // an empty line inside a comment
        finish_line(p);
        return STATUS_OK;
    }

    LineKind kind = ls.line_kind;
    if (ls.streaming) {
        ls.ws_count = 0;
        if (ls.head_len > 0) {
            if (Status s = flush_head(p)) return s;
        }
    } else if (bs.in_fence) {
        // A line still held inside a fenced block: short, blank or empty, it
        // is a code line all the same.
        kind = LineKind::code;
        bool closed = false;
        if (Status s = code_fence_held_line_end(p, closed)) return s;
        if (closed) {
            finish_line(p);
            return STATUS_OK;
        }
    } else {
        const std::size_t h = first_non_blank(ls);
        if (h + 1 == ls.head_len && ls.head[h] == '>') {
            // An empty quote line: rendered when the quote goes on.
            if (Status s = close_open_item(p)) return s;
            ls.soft_break_pending = false;
            // As deep as its markers: the last one and those consumed.
            bs.quote_reopen_after_blank = (ls.quote_marks > 0 ? ls.quote_marks : ls.quote_open) + 1;
            finish_line(p);
            return STATUS_OK;
        }
        // With the extensions, "===" or "---" right under a paragraph line
        // underlines it as a heading of level 1 or 2 (param); "===" under
        // anything else is text.
        const int32_t underline = setext_underline(p);
        if (ls.rule_candidate && ls.rule_count >= 3 && (ls.rule_byte != '=' || underline != 0)) {
            if (Status s = close_open_item(p)) return s;
            ls.soft_break_pending = false;
            if (Status s = emit_mark(p, TOKEN_RULE, underline)) return s;
            // Quote levels opened for this line are closed with it.
            const int32_t open = ls.quote_open;
            bs.prev_quote_depth = 0;
            bs.end_numbering();
            finish_line(p);
            return emit_repeated(p, TOKEN_QUOTE_END, open);
        }
        if (h == ls.head_len) return blank_line(p);
        // Held to its end (a lone "#", "-", "1." ...): a text line like any
        // other, with its place in an open item and its soft break.
        ls.rule_candidate = false;
        if (Status s = text_line(p, h)) return s;
        kind = LineKind::plain;
    }

    switch (kind) {
    case LineKind::code:
        if (Status s = emit_mark(p, TOKEN_LINE_BREAK)) return s;
        break;
    case LineKind::heading:
        if (Status s = emit_mark(p, TOKEN_HEADING_END, ls.heading_level)) return s;
        break;
    case LineKind::list_item:
        bs.quote_paragraph = false;
        bs.item_open = true;
        if (ls.hard_break) bs.item_hard_break = true;
        if (Status s = emit_mark(p, TOKEN_LINE_BREAK, ls.hard_break ? 0 : -1)) return s;
        break;
    default:
        if (ls.quote_open == 0) {
            if (!ls.hard_break) return soft_line_end(p);
            if (Status s = emit_mark(p, TOKEN_LINE_BREAK)) return s;
        } else {
            if (!bs.item_open && bs.item_content_col == 0) bs.quote_paragraph = true;
            if (ls.hard_break) {
                if (Status s = emit_mark(p, TOKEN_LINE_BREAK)) return s;
            }
        }
        break;
    }

    if (ls.quote_open > 0) {
        if (kind == LineKind::list_item && bs.last_was_ordered) {
            if (Status s = close_open_item(p)) return s;
        }
        const int32_t open = ls.quote_open;
        bs.prev_quote_depth = open;
        ls.quote_open = 0;
        if (Status s = emit_repeated(p, TOKEN_QUOTE_END, open)) return s;
    } else {
        bs.prev_quote_depth = 0;
    }
    finish_line(p);
    return STATUS_OK;
}

Status line_feed(BlockParser &p, bool detect_hard_break) {
    LineState &ls = p.line;
    if (detect_hard_break && ls.trailing_spaces >= 2) ls.hard_break = true;
    if (ls.streaming) {
        if (ls.space_pending) {
            ls.space_pending = false;
            if (Status s = emit(p, TOKEN_SPACE, " ", 1, 0)) return s;
        }
        if (ls.item_head_pending) {
            if (Status s = flush_item_head(p)) return s;
        }
    }
    return ends_soft(p) ? soft_line_end(p) : line_end(p);
}

}  // namespace

// ---- Entry points ---------------------------------------------------------

Status feed_byte(BlockParser &parser, unsigned char byte) {
    if (byte == '\r') return STATUS_OK;
    if (byte == '\n') return line_feed(parser, true);
    return parser.line.streaming ? streaming_step(parser, byte) : head_step(parser, byte);
}

namespace {

// Nothing from earlier lines waits for this line's first text (blank lines
// held in indented code, owed line breaks, quote levels to re-open), and no
// fence, chart or comment takes its bytes: quote markers on an empty head
// are then consumed by head_step's rules without any other effect.
bool plain_line_start(const BlockParser &p) {
    const BlockState &bs = *p.block;
    return !bs.in_fence && !bs.chart_open && !bs.in_comment && !bs.in_indented_code &&
           bs.code_blank_lines == 0 && bs.pending_breaks <= 0 && bs.quote_reopen_after_blank <= 0 &&
           bs.quote_reopen_after_item <= 0;
}

// The blanks at the front of `bytes`.
std::size_t blank_run(const char *bytes, std::size_t length) {
    std::size_t k = 0;
    while (k < length && is_blank(static_cast<unsigned char>(bytes[k]))) ++k;
    return k;
}

// A stretch of an undecided line's start that head_step would take byte by
// byte without deciding anything, taken in one step (`taken` bytes; none
// when the next byte needs head_step):
// - blanks while the head holds only blanks: they wait in the head (or,
//   past a full head, are dropped as head_step drops them);
// - quote markers (">" and a space) on an empty head: each is consumed as
//   head_step consumes it, with nothing else owed or open that could decide
//   differently.
Status head_run(BlockParser &p, const char *bytes, std::size_t length, std::size_t &taken) {
    LineState &ls = p.line;
    const BlockState &bs = *p.block;
    taken = 0;
    if (is_blank(static_cast<unsigned char>(bytes[0]))) {
        if (ls.head_len == kLineHeadSize) {
            if (bs.chart_open || bs.in_fence) return STATUS_OK;
            if (!ls.full_head_blank && first_non_blank(ls) != ls.head_len) return STATUS_OK;
            ls.full_head_blank = true;
            taken = blank_run(bytes, length);
            return STATUS_OK;
        }
        if (bs.chart_open || bs.in_fence || bs.in_comment || first_non_blank(ls) != ls.head_len) {
            return STATUS_OK;
        }
        taken = blank_run(bytes, std::min<std::size_t>(length, kLineHeadSize - ls.head_len));
        std::memcpy(ls.head + ls.head_len, bytes, taken);
        ls.head_len += taken;
        return STATUS_OK;
    }
    if (ls.head_len != 0 || length < 2 || bytes[0] != '>' || bytes[1] != ' ' || !plain_line_start(p)) {
        return STATUS_OK;
    }
    while (taken + 1 < length && bytes[taken] == '>' && bytes[taken + 1] == ' ') {
        if (Status s = consume_quote_marker(p, 0)) return s;
        taken += 2;
    }
    return STATUS_OK;
}

// A line start with nothing from earlier lines waiting for it but owed line
// breaks, and no quote level, fence or code block that could take it
// otherwise: its first bytes decide it the way head_step's chain would,
// without the chain (the breaks are paid first, as the chain pays them).
bool fresh_line_start(const BlockParser &p) {
    const LineState &ls = p.line;
    const BlockState &bs = *p.block;
    return ls.head_len == 0 && ls.quote_marks == 0 && ls.quote_open == 0 && bs.prev_quote_depth == 0 &&
           !bs.in_fence && !bs.chart_open && !bs.in_comment && !bs.in_indented_code && bs.code_blank_lines == 0 &&
           bs.quote_reopen_after_blank <= 0 && bs.quote_reopen_after_item <= 0;
}

// A byte that starts no block at a line's start: no blank, quote marker,
// heading, list marker, fence, rule or line end, and with the extensions no
// comment, definition or "=" underline.
constexpr bool opens_no_block(unsigned char c, bool extended) {
    switch (c) {
    case ' ': case '\t': case '\n': case '\r': case '>': case '#': case '-': case '*': case '+':
    case '`': case '_':
        return false;
    case '~': case '<': case '[': case '=':
        return !extended;
    default:
        return !is_digit(c);
    }
}

// A fresh line led by a byte that opens no block, outside the line after
// an item's hard break: a text line however it goes on. head_step would
// hold the byte alone and flush it; deciding before it lets it lead the
// line's text run instead.
bool starts_text_line(const BlockParser &p, unsigned char first) {
    return opens_no_block(first, p.extended) && !p.block->item_hard_break && fresh_line_start(p);
}

// A fresh line led by a bullet and a space: head_step, given them one at a
// time, waits on the bullet and starts the item at the space.
bool starts_bullet_item(const BlockParser &p, const char *bytes, std::size_t length) {
    return length >= 2 && is_bullet_char(static_cast<unsigned char>(bytes[0])) && bytes[1] == ' ' &&
           fresh_line_start(p);
}

Status bullet_item_line(BlockParser &p, const char *bytes) {
    if (Status s = pay_owed_breaks(p)) return s;
    std::memcpy(p.line.head, bytes, 2);
    p.line.head_len = 2;
    bool held = false;  // the marker too long to write: the head stays held
    return start_bullet_item(p, 0, held);
}

// The level of an ATX heading opening at the front of `bytes` (one to six
// "#" and a space), or 0.
int32_t heading_opening(const char *bytes, std::size_t length) {
    std::size_t n = 0;
    while (n < length && n <= 6 && bytes[n] == '#') ++n;
    return n >= 1 && n <= 6 && n < length && bytes[n] == ' ' ? static_cast<int32_t>(n) : 0;
}

// Three fence characters opening a fresh line: head_step holds the first
// two and opens the fence at the third.
bool starts_fence(const BlockParser &p, const char *bytes, std::size_t length) {
    return length >= 3 && is_fence_char(bytes[0], p.extended) && bytes[1] == bytes[0] &&
           bytes[2] == bytes[0] && fresh_line_start(p);
}

Status fence_opening_line(BlockParser &p, const char *bytes) {
    if (Status s = pay_owed_breaks(p)) return s;
    std::memcpy(p.line.head, bytes, 3);
    p.line.head_len = 3;
    return open_fence(p);
}

// Inside a code fence, a line start of nothing but the fence character up
// to where the line's bytes stop (`length` of them): code_fence_head_step
// holds each of them, since the run may close the block (or, in a quoted
// fence, may still be the code line the line end decides), so they join
// the head at once.
bool holds_fence_run(const BlockParser &p, const char *bytes, std::size_t length) {
    const LineState &ls = p.line;
    const BlockState &bs = *p.block;
    if (!bs.in_fence || bs.chart_open || bs.in_comment || ls.head_len != 0 ||
        ls.quote_marks != 0 || length == 0 || length > kLineHeadSize) {
        return false;
    }
    return std::all_of(bytes, bytes + length, [&](char c) { return c == bs.fence_char; });
}

// A line start in an open chart that can be neither its closing fence nor
// a quote marker or indentation: a body line, as chart_head_step decides at
// its first byte.
bool starts_chart_body_line(const BlockParser &p, unsigned char first) {
    const BlockState &bs = *p.block;
    return bs.chart_open && !bs.in_comment && p.line.head_len == 0 && p.line.quote_marks == 0 && first != ' ' &&
           first != '>' && first != static_cast<unsigned char>(bs.fence_char) && first != '\n' && first != '\r';
}

// The end of the run from `start` (see ByteRunWriter), on a line whose
// bytes stop at `stop` (a carriage return is dropped byte by byte). Code goes
// on to the line end. Text starts at a word (a blank goes on byte by byte) and ends
// after the last word before the line end: the blanks after it wait, since
// the line may end after them (trailing blanks are dropped) or they may come
// before a word of the next read.
std::size_t run_end(int32_t kind, const char *bytes, std::size_t start, std::size_t stop) {
    if (kind == TOKEN_TEXT && is_blank(static_cast<unsigned char>(bytes[start]))) return start;
    std::size_t end = stop;
    if (kind != TOKEN_TEXT) return end;
    while (end > start && is_blank(static_cast<unsigned char>(bytes[end - 1]))) --end;
    return end;
}

// An item head that finish_item_head would send as one TOKEN_TEXT of its
// four bytes, where the line's text run from the head's first byte holds
// them all: led by no fence character and no task box's bracket, and a run
// (which starts at a word: a blank there would be a space) reaching past
// them. Its bytes then give the renderer what the TOKEN_TEXT gives it, one
// token per byte.
bool item_head_leads_run(const BlockParser &p, const char *bytes, std::size_t start, std::size_t stop) {
    if (p.line.item_head_count != 0 || stop - start < kItemHeadSize) return false;
    const char first = bytes[start];
    if (first == '`' || first == '~' || first == '[') return false;
    return run_end(TOKEN_TEXT, bytes, start, stop) >= start + kItemHeadSize;
}

}  // namespace

Status feed_bytes(BlockParser &parser, const char *bytes, std::size_t length) {
    return feed_bytes(parser, bytes, length, line_stop(bytes, 0, length));
}

Status feed_bytes(BlockParser &parser, const char *bytes, std::size_t length, std::size_t stop) {
    std::size_t i = 0;
    while (i < length) {
        // Where the current line's bytes stop: found once per line.
        if (stop < i) stop = line_stop(bytes, i, length);
        if (i == stop) {
            // The line's end (a carriage return is dropped), as feed_byte takes it.
            if (bytes[i] == '\n') {
                if (Status s = line_feed(parser, true)) return s;
            }
            ++i;
            continue;
        }
        if (parser.line.streaming && parser.line.line_kind == LineKind::chart_body) {
            // A chart's body is kept as it comes, up to the line end.
            const std::size_t end = stop;
            if (end > i) {
                if (Status s = body_append(parser, parser.block->chart_body, bytes + i, end - i)) return s;
                i = end;
                continue;
            }
        }
        if (!parser.line.streaming) {
            // Line starts that can be decided, or taken, a run at a time.
            const unsigned char first = static_cast<unsigned char>(bytes[i]);
            if (starts_chart_body_line(parser, first)) {
                if (Status s = start_chart_body_line(parser)) return s;
                continue;  // the body takes the line's bytes from here
            }
            // (Only for a renderer taking runs: to one taking tokens the head
            // goes as one token, and a run would come as a token per byte.)
            const std::optional<std::size_t> indent =
                parser.byte_run != nullptr && parser.block->in_fence
                    ? fence_code_line_indent(parser, bytes + i, length - i)
                    : std::nullopt;
            if (indent) {
                if (Status s = start_fence_code_text(parser)) return s;
                i += *indent;  // the code text starts after the dropped indentation
                continue;
            }
            if (holds_fence_run(parser, bytes + i, stop - i)) {
                std::memcpy(parser.line.head, bytes + i, stop - i);
                parser.line.head_len = stop - i;
                i = stop;
                continue;
            }
            if (starts_fence(parser, bytes + i, length - i)) {
                if (Status s = fence_opening_line(parser, bytes + i)) return s;
                i += 3;
                continue;
            }
            if (starts_bullet_item(parser, bytes + i, length - i)) {
                if (Status s = bullet_item_line(parser, bytes + i)) return s;
                i += 2;
                continue;
            }
            if (first == '#' && fresh_line_start(parser)) {
                // An ATX heading opening, decided as head_step decides it
                // at its space.
                if (const int32_t level = heading_opening(bytes + i, length - i); level > 0) {
                    if (Status s = pay_owed_breaks(parser)) return s;
                    if (Status s = heading_line(parser, level)) return s;
                    i += static_cast<std::size_t>(level) + 1;
                    continue;
                }
            }
            if (starts_text_line(parser, first)) {
                parser.line.rule_candidate = false;
                if (Status s = pay_owed_breaks(parser)) return s;
                if (Status s = text_line(parser, 0)) return s;
                continue;  // the byte starts the line's text
            }
            if (is_blank(first) || first == '>') {
                std::size_t taken = 0;
                if (Status s = head_run(parser, bytes + i, length - i, taken)) return s;
                if (taken > 0) {
                    i += taken;
                    continue;
                }
            }
        }
        if (parser.line.item_head_pending && parser.line.streaming &&
            parser.line.line_kind == LineKind::list_item) {
            if (parser.byte_run != nullptr && item_head_leads_run(parser, bytes, i, stop)) {
                // The item head's bytes go out as the start of the line's
                // text run rather than as a token of their own.
                if (Status s = open_item_text(parser)) return s;
                continue;
            }
            // An item's first content bytes, up to the line's end: each is
            // collected as streaming_step collects it.
            while (i < stop && parser.line.item_head_pending) {
                std::size_t taken = 0;
                if (Status s = collect_item_head_run(parser, bytes + i, stop - i, taken)) return s;
                i += taken;
            }
            continue;
        }
        if (parser.byte_run == nullptr) {
            if (Status s = feed_byte(parser, static_cast<unsigned char>(bytes[i]))) return s;
            ++i;
            continue;
        }
        if (blanks_before_word(parser, static_cast<unsigned char>(bytes[i]))) {
            if (parser.line.ws_count == 0) {
                // Only the owed space: it leads the word's run.
                std::size_t taken = 0;
                const std::size_t end = run_end(TOKEN_TEXT, bytes, i, stop);
                if (Status s = leading_space_run(parser, bytes + i, end - i, taken)) return s;
                i += taken;
                continue;
            }
            // The word goes out as a run once its blanks have gone before it.
            if (Status s = release_blanks(parser)) return s;
        }
        const int32_t kind = run_token_kind(parser);
        if (kind >= 0) {
            const std::size_t end = run_end(kind, bytes, i, stop);
            if (end > i) {
                if (kind == TOKEN_TEXT) parser.line.trailing_spaces = 0;
                if (Status s = parser.byte_run(parser.renderer, kind, bytes + i, end - i, parser.sink)) {
                    return s;
                }
                i = end;
                continue;
            }
        }
        if (Status s = feed_byte(parser, static_cast<unsigned char>(bytes[i]))) return s;
        ++i;
    }
    return STATUS_OK;
}

Status feed_line(BlockParser &parser, const char *bytes, std::size_t length) {
    if (Status s = feed_bytes(parser, bytes, length)) return s;
    return feed_byte(parser, '\n');
}

bool line_in_progress(const BlockParser &parser) {
    const LineState &ls = parser.line;
    return ls.head_len > 0 || ls.streaming || ls.quote_marks > 0;
}

Status end_last_line(BlockParser &parser) { return line_feed(parser, false); }

Status end_blocks(BlockParser &parser) {
    BlockState &bs = *parser.block;
    if (Status s = settle_code_blank_lines(parser, std::nullopt)) return s;
    if (bs.quote_reopen_after_item > 0) {
        bs.quote_reopen_after_item = 0;
        bs.prev_quote_depth = 0;
        if (Status s = emit_mark(parser, TOKEN_LINE_BREAK)) return s;
    }
    bs.quote_reopen_after_blank = 0;
    if (Status s = close_open_item(parser)) return s;
    if (bs.chart_open) return emit_open_chart(parser);
    return STATUS_OK;
}

Status close_blocks_before_table(BlockParser &parser, bool quoted) {
    BlockState &bs = *parser.block;
    if (Status s = settle_code_blank_lines(parser, std::nullopt)) return s;
    if (bs.pending_breaks > 0) {
        const int32_t breaks = bs.pending_breaks;
        bs.pending_breaks = 0;
        if (Status s = emit_repeated(parser, TOKEN_LINE_BREAK, breaks)) return s;
    }
    if (bs.quote_reopen_after_blank > 0) {
        const int32_t depth = bs.quote_reopen_after_blank;
        bs.quote_reopen_after_blank = 0;
        if (quoted) {
            if (Status s = emit_repeated(parser, TOKEN_QUOTE_START, depth, 1)) return s;
            bs.prev_quote_depth = depth;
            if (Status s = emit_repeated(parser, TOKEN_QUOTE_END, depth)) return s;
        } else {
            bs.prev_quote_depth = 0;
            if (Status s = emit_mark(parser, TOKEN_LINE_BREAK)) return s;
        }
    }
    return close_open_item(parser);
}

}  // namespace tavlo
