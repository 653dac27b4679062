// The per-document parts of the terminal renderer: the block context, the
// list item, the line cursor, the style carry, the gathered word and the
// code line. Each clears itself.
//
// Counts and columns are signed 32-bit. Everything here is per document
// (cleared by terminal_reset_document) except the allocated buffers, which
// keep their capacity until terminal_release.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/byte_buffer.h"
#include "core/text_sanitize.h"
#include "terminal/quote_context.h"

namespace tavlo {
struct CodeHighlighter;

constexpr std::size_t kMarkerTextSize = 64;      // at most 63 bytes used
constexpr std::size_t kCodeLeadWordSize = 15;
constexpr std::size_t kWordFirstCapacity = 64;
constexpr std::size_t kCodeLineFirstCapacity = 64;

// Empties a buffer that keeps its memory for the next use.
inline void empty_buffer(ByteBuffer &buffer) {
    buffer.length = 0;
    if (buffer.data != nullptr) buffer.data[0] = '\0';
}

// Makes a part as new, except that the named buffers keep their memory,
// emptied.
template <typename Part, typename... Buffers>
void clear_keeping_buffers(Part &part, Buffers Part::*...buffers) {
    const ByteBuffer kept[] = {part.*buffers...};
    part = Part{};
    std::size_t index = 0;
    ((part.*buffers = kept[index++], empty_buffer(part.*buffers)), ...);
}

// The word being gathered before it is laid out: its bytes, the styled
// span that covers it, where a nested span's text starts in it and the
// delimiters an abandoned nested run left at its end.
//
// Invariants: `bytes` is NUL-terminated after its length once allocated;
// `chars` counts its bytes that are not UTF-8 continuation bytes;
// `style_end`, `nested_start` and `stray_end` are offsets into `bytes`, no
// larger than its length when they were set.
struct GatheredWord {
    ByteBuffer bytes;
    uint64_t chars;
    // The word goes out character by character (it holds non-ASCII bytes):
    // a line already past the width is not broken before its space.
    bool per_char;

    const char *style;    // a styled span covers the word
    bool style_split;     // the span ended inside the word ...
    uint64_t style_end;   // ... at this byte offset

    uint64_t nested_start;  // where the nested span's text starts
    int32_t stray_delims;   // delimiters an abandoned nested run left at the end
    uint64_t stray_end;     // the word length right after them

    // Empties the word once it is written or dropped; the buffer keeps its
    // memory. Positions kept inside it go with it: the next word starts
    // afresh. The style is not the word's to drop (clear_style).
    void clear() {
        empty_buffer(bytes);
        chars = 0;
        per_char = false;
        nested_start = 0;
        stray_delims = 0;
        stray_end = 0;
    }
    // The span no longer covers the word.
    void clear_style() {
        style = nullptr;
        style_split = false;
        style_end = 0;
    }
};

// Already formatted bytes that the sink has not received yet (filled by the
// inline formatter, written as one piece by flush_held_output).
struct HeldOutput {
    ByteBuffer bytes;
};

// What the renderer keeps of a block between the tokens that make it:
// which text block it is in and what it owes the block that follows.
enum class TextBlock : uint8_t {
    running,     // paragraphs, list items, quotes: text that wraps
    heading,     // between a heading's start and its end
    code_block,  // between a code block's start and its end
};

struct BlockContext {
    TextBlock text_block;
    // Running text was written outside headings, list items, quotes and code
    // blocks since the last paragraph end.
    bool paragraph_has_text;
    int32_t heading_level;
    bool heading_span_ended;
    bool heading_restyle;
    int32_t pending_breaks;  // line ends owed before the next block's text
    bool block_style_open;

    bool in_heading() const { return text_block == TextBlock::heading; }
    bool in_code_block() const { return text_block == TextBlock::code_block; }
    void clear() { *this = BlockContext{}; }
};

// The list item being written: its marker until the item's first text, and
// the spaces and blank lines the item decides on.
struct ListItem {
    bool in_list_item;
    bool item_blank_line;
    bool drop_next_space;
    bool skip_item_spaces;
    bool marker_pending;
    bool marker_in_quote;
    char marker_text[kMarkerTextSize];
    uint64_t marker_length;  // below kMarkerTextSize

    void clear() { *this = ListItem{}; }
};

// Where the output line stands: its column, the margin and hang it owes and
// the space waiting before the next word. `column` counts terminal columns
// from the line start, margin included.
struct LineCursor {
    int32_t column;
    bool margin_guard;
    bool margin_pending;   // the left margin is owed before the line's first byte
    int32_t hang_indent;   // continuation lines start at this column
    bool hang_after_quote;
    bool pending_space;
    bool pending_space_plain;
    uint8_t last_byte;     // the last byte written on the line; 0 at its start

    // After a line end: column 0, margin owed, nothing waiting. The hang
    // and the margin guard belong to the block and stay.
    void start_new_line() {
        column = 0;
        margin_pending = true;
        pending_space = false;
        pending_space_plain = false;
        last_byte = 0;
    }
    void clear() {
        *this = LineCursor{};
        margin_pending = true;
    }
};

// The inline style as it is carried from word to word and across line
// ends. Styles are theme strings; nullptr is no style.
struct CarriedStyle {
    const char *closing_style;  // style owed to the word that follows
    bool span_ends_with_word;   // the span closes with this word
    const char *active_style;   // inline style in force on the line
    const char *pending_style;  // style to write again before the next text
    bool reset_needed;          // a reset is owed before the next text

    // The style in force ends: `next` (nullptr: none) is written, after a
    // reset, before the next text.
    void switch_to(const char *next) {
        pending_style = next;
        active_style = nullptr;
        reset_needed = true;
    }
    void clear() { *this = CarriedStyle{}; }
};

// How far the lead-word analysis of the current code line has come.
enum class CodeLeadState : uint8_t {
    leading_blanks,  // only blanks so far
    first_word,      // inside the line's first word
    done,            // the first word has ended, or a wrap used its hang
};

// The code line being gathered, the lead-word analysis that decides its
// hang, and its colouring.
//
// Invariant: `kinds`, when colouring, holds one kind per byte of `line`.
struct CodeLine {
    ByteBuffer line;
    CodeLeadState lead_state;
    int32_t lead_blanks;
    char lead_word[kCodeLeadWordSize + 1];
    int32_t lead_length;
    int32_t hang;
    int32_t text_columns;  // columns of code text on the line, for tab stops
    // The colouring of the open code block (nullptr: not coloured), the kind
    // of each byte of the gathered line, and the kind whose style is on the
    // output line (a CodeKind; plain once the code_block style is).
    CodeHighlighter *highlighter;
    ByteBuffer kinds;
    uint8_t kind_open;
    // Since the last code line ended, no token but code text and line ends
    // came and no text reached the inline formatter: the inline text and the
    // word layer hold nothing the next line end would have to settle.
    bool line_end_settled;
    // Columns of the gathered line.
    int32_t line_columns;

    // A new line's lead-word analysis.
    void restart_lead() {
        lead_state = CodeLeadState::leading_blanks;
        lead_blanks = 0;
        lead_length = 0;
        hang = 0;
        text_columns = 0;
    }
    // Between documents: empty, no colouring (the caller closes it first).
    void clear() { clear_keeping_buffers(*this, &CodeLine::line, &CodeLine::kinds); }
    // The buffers' memory back (the caller closes the colouring first).
    void release(AllocatorHooks &hooks) {
        buffer_release(line, hooks);
        buffer_release(kinds, hooks);
    }
};

}  // namespace tavlo
