// Helpers shared by the block parser's files: token emission, the line head,
// quote levels, list items and fences.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/char_class.h"
#include "parser/block_parser.h"

namespace tavlo {

inline Status emit(BlockParser &p, int32_t kind, const char *text, uint64_t length,
                   int32_t param) {
    return p.token(p.renderer, token{kind, text, length, param}, p.sink);
}

inline Status emit_mark(BlockParser &p, int32_t kind, int32_t param = 0) {
    return emit(p, kind, nullptr, 0, param);
}

inline Status emit_repeated(BlockParser &p, int32_t kind, int32_t count, int32_t param = 0) {
    for (int32_t i = 0; i < count; ++i) {
        if (Status s = emit_mark(p, kind, param)) return s;
    }
    return STATUS_OK;
}

using chars::is_blank;
constexpr bool is_bullet_char(unsigned char c) { return c == '-' || c == '*' || c == '+'; }
using chars::is_digit;

// Index of the first non-blank byte of the head, or head_len when none.
std::size_t first_non_blank(const LineState &line);
// Column of head index `index` with tabs advancing to the next multiple of 4.
uint64_t tab_column(const LineState &line, std::size_t index);
// Drops the first `count` bytes of the head.
void drop_head_front(LineState &line, std::size_t count);
// Puts spaces in front of a head whose text starts at `column`, up to `indent`.
void indent_head_to(LineState &line, uint64_t column, uint64_t indent);
// Index of the first head byte at or past `column`, skipping only blanks.
std::size_t index_at_column(const LineState &line, uint64_t column);

// Emits a pending soft break, then the head as one TOKEN_TEXT; the line
// becomes streaming.
Status flush_head(BlockParser &p);
// Emits TOKEN_QUOTE_START (param 0) up to the consumed quote markers.
Status open_pending_quotes(BlockParser &p);
// Emits TOKEN_ITEM_END for an open item.
Status close_open_item(BlockParser &p);
// Ends the open item (BlockState::end_item) with its TOKEN_ITEM_END.
Status end_item(BlockParser &p);
// Emits the first `count` head bytes (never past the blanks before `h`) as
// TOKEN_TEXT: the indentation of a block inside a list item.
Status emit_item_indent_text(BlockParser &p, uint64_t count, std::size_t h);
// Consumes a quote marker at h: the head is emptied and further markers and
// the content are examined afresh.
Status consume_quote_marker(BlockParser &p, std::size_t h);
// Starts an indented code line whose code text begins at head index `from`.
Status start_indented_code(BlockParser &p, std::size_t from);
// Resets the line state for the next line.
void reset_line(LineState &line);
// Records the hard break for the next line and resets the line state.
void finish_line(BlockParser &p);

// ---- Lists -------------------------------------------------------------

enum class MarkerKind : uint8_t { none, bullet, ordered, pending };

struct MarkerTest {
    MarkerKind kind;
    std::size_t digits;     // ordered: number of digits
    char delimiter;         // ordered: '.' or ')'
};

MarkerTest test_marker(const LineState &line, std::size_t h);
// Level of the list-stack entry for marker column `column`, pushing a new
// entry when there is none.
uint64_t list_level(BlockState &block, uint64_t column);
// Sets the open item's content column, and its list level's.
void set_item_content_col(BlockState &block, uint64_t marker_column, uint64_t content);
// The content column of the innermost open item whose content starts at or
// before `indent`; 0 when the indentation reaches into no item.
uint64_t enclosing_content_col(const BlockState &block, uint64_t indent);
// A bullet or ordered item at head index h. Sets `held` when the marker
// cannot be written within 31 bytes (the line then stays held).
Status start_bullet_item(BlockParser &p, std::size_t h, bool &held);
Status start_ordered_item(BlockParser &p, std::size_t h, const MarkerTest &marker, bool &held);
// The param of a bullet item's TOKEN_LIST_ITEM.
int32_t bullet_item_param(const LineState &line, const BlockState &block);
// Item head collection in the streaming step.
Status collect_item_head(BlockParser &p, unsigned char byte);
// The item head's next bytes from a line's `length` bytes at `bytes` (at
// least one): `taken` of them are collected as collect_item_head collects
// them one at a time.
Status collect_item_head_run(BlockParser &p, const char *bytes, std::size_t length, std::size_t &taken);
// The item head is complete: the owed TOKEN_LIST_ITEM, then its bytes as
// text or as a task box.
Status finish_item_head(BlockParser &p);
// The item head's bytes are text that goes on in the line's text run:
// only the owed TOKEN_LIST_ITEM goes before them.
Status open_item_text(BlockParser &p);
// At a line feed: the owed TOKEN_LIST_ITEM and the collected item head.
Status flush_item_head(BlockParser &p);

// ---- Fences ------------------------------------------------------------

// The fence opening decided by the head step, its backticks `indent` spaces
// in: the head is discarded and the rest of the line is the info string.
void open_fence_line(BlockParser &p, std::size_t indent, char fence_char);
// Appends to a growable body (a chart's, a definition line's); records
// "out of memory" when it cannot grow.
Status body_append(BlockParser &p, ByteBuffer &body, const char *bytes, std::size_t length);
// A link reference definition line: opened with the label at head
// [from, from + length) and the head after the colon, its bytes, its end
// (the TOKEN_LINK_DEFINITION).
Status open_definition(BlockParser &p, std::size_t label_from, std::size_t label_length);
Status definition_byte(BlockParser &p, unsigned char byte);
Status emit_definition(BlockParser &p);
// A byte inside an HTML comment: follows the "-->" that ends it.
void comment_byte(BlockState &bs, unsigned char byte);
// The rest of the current line belongs to an HTML comment and is dropped.
void drop_comment_line(BlockParser &p);
// Head step inside a fenced code block and inside a chart fence.
Status code_fence_head_step(BlockParser &p);
// A line inside a code fence outside any quote whose first bytes, spaces
// and the byte after them, decide it as code before any of them joins the
// head: that byte is no fence character (which might close the block) and
// the line goes on. The indentation the line loses, or none when the line
// must be read byte by byte.
std::optional<std::size_t> fence_code_line_indent(const BlockParser &p, const char *bytes,
                                                  std::size_t length);
// Starts that line as code; its text follows as code text.
Status start_fence_code_text(BlockParser &p);
// A code fence line whose head is full becomes a code line; `byte` follows.
Status code_fence_head_full(BlockParser &p, unsigned char byte);
// Line end of a held line inside a code fence: an empty or short code line.
Status code_fence_held_line_end(BlockParser &p, bool &closed);
Status chart_head_step(BlockParser &p);
// The line is a chart body line: its head (quote markers and indentation
// dropped) goes to the body, and its other bytes follow as they come.
Status start_chart_body_line(BlockParser &p);
// A chart line whose head is full becomes a body line; `byte` follows it.
Status chart_head_full(BlockParser &p, unsigned char byte);
// Streaming bytes of line kinds 6, 7 and 8.
Status fence_stream_byte(BlockParser &p, unsigned char byte);
// Line end for line kinds 6, 7, 8 and for held lines of an open chart.
Status fence_line_end(BlockParser &p);
// Emits the open chart and its quote ends (end of input).
Status emit_open_chart(BlockParser &p);

}  // namespace tavlo
