// Inline scanner fields of RenderState: the state of the byte-driven
// machine, the buffers of a construct being read, the emphasis span and the
// link display that outlive the construct by one byte.
//
// Everything is zero or empty between documents; the buffers keep their
// capacity until inline_release.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/byte_buffer.h"
#include "terminal/link_definitions.h"

namespace tavlo {

enum class ScanState : int32_t {
    plain = 0,
    link_text = 1,
    link_closed = 2,
    link_dest = 3,
    code_text = 4,
    emphasis = 5,
    char_ref = 6,
    autolink = 7,
    code_open = 8,
    code_close = 9,
    em_link_text = 10,
    em_link_closed = 11,
    em_link_dest = 12,
    em_autolink = 13,
    link_ref = 14,  // extended: the label of "[text][label]"
};

// How far an emphasis span has come.
enum class EmphasisPhase : uint8_t {
    opening_run,      // the opening delimiter run is being counted
    first_word_held,  // the span's first word is held in em_text
    streaming,        // the span's text is written as it comes
};

constexpr std::size_t kInlineFirstCapacity = 64;
constexpr std::size_t kEntityNameMax = 32;
constexpr std::size_t kLinkStyleSize = 96;

struct InlineFields {
    ScanState scan_state;

    // Constructs being read.
    ByteBuffer link_label;
    ByteBuffer link_dest;    // also the contents of an autolink
    ByteBuffer code_text;
    uint64_t code_open_run;
    uint64_t code_close_run;
    ByteBuffer entity_name;

    bool paren_deferred;        // "(" read, not written yet
    bool paren_owed;            // "(" stands right before the link/code span
    bool skip_close_paren;      // drop the next byte if it is ")"
    // Extended Markdown: images and the brackets of an image inside link
    // text (a badge).
    bool bang_held;             // "!" read in plain text: an image if "[" follows
    bool link_is_image;         // the link being read began with "!["
    bool link_is_comment;       // the autolink being read began with "<!--": a comment
    uint32_t label_brackets;    // "[" inside the link text not closed yet
    LinkDefinitions definitions;  // "[id]: destination" lines seen so far
    bool nbsp_pending;          // HTML: a non-breaking space waits for its next byte
    bool nbsp_after_digit;

    // Decisions that wait for the next byte, whatever token it comes in.
    bool escape_pending;        // a backslash waits for the byte it may escape
    uint8_t break_punct;        // punctuation whose break opportunity is undecided
    uint8_t break_held[2];      // lead bytes of a possible curly quote after it
    int32_t break_held_length;

    // Emphasis.
    uint8_t em_char;
    int32_t em_open;
    int32_t em_close;
    EmphasisPhase em_phase;
    ByteBuffer em_text;
    bool em_mid_word;
    bool em_closed;
    bool joined_word;           // the word is a closed span's held word and the bytes after it
    bool em_after_break;
    bool em_close_blocked;      // the closing run began right after a space
    const char *em_style;       // the span's style as written (composed in headings)
    uint8_t inner_char;
    int32_t inner_open;
    int32_t inner_close;        // closing delimiters of the nested run counted so far
    bool inner_just_closed;     // a nested span has just closed: the rest of its run is dropped
    bool inner_intraword;       // the nested run follows an alphanumeric byte
    char em_composed[160];      // heading style + span style
    char inner_composed[160];   // heading style + nested span style

    // Link display.
    ByteBuffer url_suffix;
    bool url_suffix_pending;
    bool held_is_suffix;
    bool held_is_autolink;
    bool held_is_shortened;     // the held autolink ends in "…" and may lose a character
    int32_t held_start_column;
    char link_style[kLinkStyleSize];
    ByteBuffer segment_text;    // a unit of pieces cut by width
};

}  // namespace tavlo
