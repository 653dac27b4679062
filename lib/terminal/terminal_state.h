// Per-document fields of the terminal renderer: block context, line state,
// style carry, the gathered word and the code-line buffer.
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
        bytes.length = 0;
        chars = 0;
        if (bytes.data != nullptr) bytes.data[0] = '\0';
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

// How far the lead-word analysis of the current code line has come.
enum class CodeLeadState : uint8_t {
    leading_blanks,  // only blanks so far
    first_word,      // inside the line's first word
    done,            // the first word has ended, or a wrap used its hang
};

struct TerminalFields {
    // Block context.
    bool paragraph_has_text;
    bool in_code_block;
    QuoteContext quote;
    bool in_list_item;
    bool item_blank_line;
    bool drop_next_space;
    bool skip_item_spaces;
    bool marker_pending;
    bool marker_in_quote;
    char marker_text[kMarkerTextSize];
    uint64_t marker_length;
    bool in_heading;
    int32_t heading_level;
    bool heading_span_ended;
    bool heading_restyle;
    int32_t pending_breaks;
    bool block_style_open;
    // An OSC 8 hyperlink is open on the line (its target is the link being
    // written): closed before every line end, opened again after the prefix.
    bool hyperlink_open;
    const char *hyperlink_scheme;

    // Line state.
    int32_t column;
    bool margin_guard;
    bool margin_pending;
    int32_t hang_indent;
    bool hang_after_quote;
    bool pending_space;
    bool pending_space_plain;
    bool reset_needed;

    // Style carry (shared with the inline formatter).
    const char *closing_style;     // style owed to the word that follows
    bool span_ends_with_word;      // the span closes with this word
    const char *active_style;      // inline style in force on the line
    const char *pending_style;     // style to write again before the next text
    uint8_t last_byte;

    // The word being gathered.
    GatheredWord word;

    // Code line buffer and the lead-word analysis of the current code line.
    ByteBuffer code_line;
    CodeLeadState code_lead_state;
    int32_t code_lead_blanks;
    char code_lead_word[kCodeLeadWordSize + 1];
    int32_t code_lead_length;
    int32_t code_hang;
    int32_t code_text_columns;  // columns of code text on the line, for tab stops
    // The colouring of the open code block (nullptr: not coloured), the kind
    // of each byte of the gathered code line, and the kind whose style is on
    // the output line (a CodeKind; plain once the code_block style is).
    CodeHighlighter *code_highlighter;
    ByteBuffer code_kinds;
    uint8_t code_kind_open;

    HeldOutput held_output;

    // The first bytes of a character cut at the end of a text token, and
    // whether they came in code text (terminal/blocks/document_text.h).
    SanitizeCarry text_carry;
    bool text_carry_code;
};

}  // namespace tavlo
