// The line-oriented block parser: bytes in, tokens out.
//
// Every line starts in head mode, where its first bytes are held in the line
// head until the block kind of the line is known; from then on the line is
// streaming and each further byte becomes a token at once. The line end
// closes the line and updates what carries over to the next one (open list
// item, quote depth, code block, pending soft break).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/byte_buffer.h"
#include "core/inline_string.h"
#include "tavlo.h"

namespace tavlo {

constexpr std::size_t kLineHeadSize = 256;    // held start of a line
constexpr std::size_t kHeldBlankLimit = 64;   // blanks held back while streaming
constexpr std::size_t kMarkerSize = 32;       // list marker, at most 31 bytes used
constexpr std::size_t kMarkerMaxLength = 31;
constexpr std::size_t kItemHeadSize = 4;      // first content bytes of a bullet item
constexpr std::size_t kListStackSize = 16;
constexpr std::size_t kFenceInfoSize = 64;    // at most 63 bytes kept
constexpr std::size_t kOrderedDigitsMax = 30;

// What the rest of a line is, once its start decided it. The kinds from
// `ignored` on are no text: their bytes go to fence_stream_byte.
enum class LineKind : uint8_t {
    plain,
    heading,
    code,
    list_item,
    ignored,     // rest of the line is dropped (closing fence)
    fence_info,  // the opening line of a fence
    chart_body,  // a chart body line being copied
    comment,     // a line inside an HTML comment: dropped
    definition,  // a link reference definition being read
};

// What a line has decided so far: all of it starts afresh with every line.
struct LineMarks {
    uint64_t head_len;
    bool streaming;
    LineKind line_kind;
    int32_t heading_level;
    bool rule_candidate;
    char rule_byte;
    int32_t rule_count;
    bool item_head_pending;
    bool item_token_pending;
    uint8_t item_head_count;
    bool space_pending;
    bool soft_break_pending;  // survives the line end
    bool hard_break;
    uint64_t trailing_spaces;
    uint8_t ws_count;
    uint64_t marker_len;
    bool marker_after_quote;
    int32_t quote_open;
    int32_t quote_marks;
    bool full_head_blank;  // the head is full and holds only blanks
};

// The line's marks and the bytes it holds. Only the first head_len,
// item_head_count, ws_count and marker_len bytes of the buffers mean
// anything, so a new line resets the marks alone.
struct LineState : LineMarks {
    char head[kLineHeadSize];
    char item_head[kItemHeadSize];
    char ws_buf[kHeldBlankLimit];
    char marker[kMarkerSize];
};

struct ListLevel {
    uint64_t column;   // source column of the marker
    uint64_t level;    // normalised indentation of the marker
    uint64_t content;  // source column where the item's content starts
};

// A list item number kept as decimal digits: ordered markers may carry up
// to 30 digits, more than 64 bits hold.
struct ItemNumber {
    char digits[kMarkerSize];
    uint8_t length;
};

struct BlockState {
    bool in_fence;
    bool in_indented_code;
    uint64_t code_indent;       // column the open indented code block's lines start at
    int32_t code_blank_lines;   // blank lines inside it, not decided yet
    uint64_t item_content_col;
    uint64_t item_indent;
    ListLevel list_stack[kListStackSize];
    uint32_t list_depth;
    uint64_t ordered_col;
    ItemNumber ordered_next;
    bool last_was_ordered;
    bool item_open;
    bool list_blank;
    int32_t pending_breaks;
    bool item_hard_break;
    int32_t quote_reopen_after_item;
    int32_t quote_reopen_after_blank;
    int32_t prev_quote_depth;
    bool quote_paragraph;
    bool prev_hard_break;

    // Fences.
    bool fence_info_pending;
    InlineString<kFenceInfoSize> fence_info;
    // The container a code fence opened in: its quote levels (their markers
    // start every line of the block and are not code), the item content
    // column a closing fence is indented from, and the opening fence's own
    // indentation, which the code lines lose up to that many spaces.
    int32_t fence_quote_depth;
    bool fence_quotes_open;  // the opening line's quote levels are still open
    uint64_t fence_container_col;
    uint64_t fence_indent;
    uint64_t fence_length;  // backticks (or tildes) of the opening fence
    char fence_char;        // '`', or '~' with the extensions
    // An HTML comment (with the extensions) that has not ended yet, and the
    // dashes just read in it: "-->" ends it with the line.
    bool in_comment;
    uint8_t comment_dashes;

    // A link reference definition line being read (with the extensions):
    // its label, then its destination and what follows.
    ByteBuffer definition;
    uint64_t definition_label;  // bytes of the label at its start

    bool chart_open;
    int32_t chart_kind;
    int32_t chart_quote_depth;
    ByteBuffer chart_body;

    // Transitions of the list context. The tokens that go with them are the
    // parser's to emit (close_open_item, end_item).

    // Closes the open item; true when there was one (its TOKEN_ITEM_END is
    // then owed).
    bool close_item() {
        const bool was_open = item_open;
        item_open = false;
        return was_open;
    }
    // The item ends with nothing of it pending: no blank line held in it,
    // and a later ordered item numbers anew.
    void end_item() {
        item_open = false;
        list_blank = false;
        end_numbering();
    }
    // Anything between two ordered items ends their numbering.
    void end_numbering() { last_was_ordered = false; }
    // Leaves every list level: no item content column or indentation holds.
    void leave_lists() {
        list_depth = 0;
        item_content_col = 0;
        item_indent = 0;
    }
};

// Takes `length` bytes in one call, with exactly the effect of that many
// one-byte tokens of `kind` (TOKEN_TEXT or TOKEN_CODE_TEXT) given to
// `write_token` one after the other, except that a blank inside a text run
// stands for the one-byte TOKEN_SPACE the parser sends between words. A
// text run starts and ends with a word, so each of its blanks follows text
// of the same line. A renderer that offers it spares the parser a call per
// byte or word on the runs that make up most of the input.
using ByteRunWriter = Status (*)(Renderer *renderer, int32_t kind, const char *bytes,
                                 std::size_t length, const Sink *sink);

// Gives one token to the renderer, with the effect of its write_token.
using TokenWriter = Status (*)(Renderer *renderer, const token &tok, const Sink *sink);

// What a renderer offers the parsers that drive it in place of its public
// write_token: runs of bytes (see ByteRunWriter), and tokens without the
// argument checks, which the parser's own tokens always pass. Null members
// are not offered: every token then goes through write_token.
struct DirectWriters {
    ByteRunWriter byte_run;
    TokenWriter token;
};

// Everything the per-byte path needs for one parse.
struct BlockParser {
    LineState line;
    BlockState *block;
    Renderer *renderer;
    ByteRunWriter byte_run;  // may be null: one token per byte
    TokenWriter token;       // never null: write_token unless a direct one is offered
    const Sink *sink;
    AllocatorHooks *hooks;  // the chart body's memory
    char *last_error;       // receives "out of memory"; may be null
    bool extended;          // the opt-in constructs are recognised
    // A code fence's TOKEN_CODE_START carries its info string as text (for a
    // renderer that colours code by language); otherwise it has none.
    bool pass_fence_info;
};

// Prepares a fresh line state over `block`.
void block_parser_begin(BlockParser &parser, BlockState &block, Renderer *renderer,
                        DirectWriters direct, const Sink *sink, AllocatorHooks *hooks,
                        char *last_error);
// Takes what the renderer offers from now on.
void use_direct_writers(BlockParser &parser, DirectWriters direct);

// The end of a line's bytes from `start`: the first line feed or carriage
// return, or `length`.
inline std::size_t line_stop(const char *bytes, std::size_t start, std::size_t length) {
    if (start >= length) return length;
    const void *feed = std::memchr(bytes + start, '\n', length - start);
    const std::size_t line_end = feed != nullptr ? static_cast<const char *>(feed) - bytes : length;
    const void *carriage = std::memchr(bytes + start, '\r', line_end - start);
    return carriage != nullptr ? static_cast<const char *>(carriage) - bytes : line_end;
}

// Each returns 0, 2 (out of memory) or the first non-zero renderer status.
Status feed_byte(BlockParser &parser, unsigned char byte);
Status feed_bytes(BlockParser &parser, const char *bytes, std::size_t length);
// feed_bytes for a caller that has found where the first line's bytes stop:
// `stop` is line_stop(bytes, 0, length).
Status feed_bytes(BlockParser &parser, const char *bytes, std::size_t length, std::size_t stop);
Status feed_line(BlockParser &parser, const char *bytes, std::size_t length);
// Closes a last line that has no line feed (no hard break is detected).
Status end_last_line(BlockParser &parser);
// True when the current line has seen any byte.
bool line_in_progress(const BlockParser &parser);
// End of input after the last line: a pending quote re-open, the open list
// item and an open chart fence are closed.
Status end_blocks(BlockParser &parser);

// Before a table is drawn in place of lines: emits the owed line breaks,
// resolves a pending empty quote line (re-opened and closed for a quoted
// table, else a TOKEN_LINE_BREAK) and closes the open list item.
Status close_blocks_before_table(BlockParser &parser, bool quoted);

// Releases the chart body.
void release_block_state(BlockState &block, AllocatorHooks &hooks);

// Chart descriptor of a fence info string; 0 for an ordinary code fence.
int32_t classify_fence_info(const char *bytes, std::size_t length);

}  // namespace tavlo
