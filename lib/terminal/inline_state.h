// The inline scanner's parts of RenderState: the construct being read, the
// decisions that wait for the next byte, the emphasis span and the link
// display that outlives a construct by one byte.
//
// Each clears itself to its state between documents; buffers keep their
// capacity until release.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/byte_buffer.h"
#include "terminal/terminal_state.h"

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

// The bytes of an inline construct being read (a link, a code span, an
// autolink, a character reference) and the brackets and parentheses around
// it whose fate waits for its end.
struct ConstructText {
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

    void clear() {
        clear_keeping_buffers(*this, &ConstructText::link_label, &ConstructText::link_dest,
                              &ConstructText::code_text, &ConstructText::entity_name);
    }
    void release(AllocatorHooks &hooks) {
        for (ByteBuffer *buffer : {&link_label, &link_dest, &code_text, &entity_name}) {
            buffer_release(*buffer, hooks);
        }
    }
};

// Decisions that wait for the next byte, whatever token it comes in.
struct Lookahead {
    bool escape_pending;        // a backslash waits for the byte it may escape
    uint8_t break_punct;        // punctuation whose break opportunity is undecided
    uint8_t break_held[2];      // lead bytes of a possible curly quote after it
    int32_t break_held_length;
    bool nbsp_pending;          // HTML: a non-breaking space waits for its next byte
    bool nbsp_after_digit;

    void clear() { *this = Lookahead{}; }
};

// A run of emphasis delimiters and the span it opens: the outer span and
// the one nested span inside it are each one.
struct DelimiterRun {
    uint8_t delimiter;   // "*", "_" or (extended) "~"; 0: no run
    int32_t open;        // length of the opening run
    int32_t close;       // closing delimiters counted so far
    char composed[160];  // heading style + span style, when in a heading

    void clear() {
        delimiter = 0;
        open = 0;
        close = 0;
    }
};

// The emphasis span being read.
struct Emphasis {
    DelimiterRun run;
    DelimiterRun inner;
    EmphasisPhase phase;
    ByteBuffer text;            // the held first word
    bool mid_word;
    bool closed;
    bool joined_word;           // the word is a closed span's held word and the bytes after it
                                // (it outlives the span: clear leaves it)
    bool after_break;
    bool close_blocked;         // the closing run began right after a space
    const char *style;          // the span's style as written (composed in headings)
    bool inner_just_closed;     // a nested span has just closed: the rest of its run is dropped
    bool inner_intraword;       // the nested run follows an alphanumeric byte

    // No nested span.
    void clear_inner() {
        inner.clear();
        inner_just_closed = false;
        inner_intraword = false;
    }
    // No span: the held text emptied, its memory kept.
    void clear() {
        run.clear();
        phase = EmphasisPhase::opening_run;
        empty_buffer(text);
        mid_word = false;
        closed = false;
        after_break = false;
        close_blocked = false;
        style = nullptr;
        clear_inner();
    }
    void release(AllocatorHooks &hooks) { buffer_release(text, hooks); }
};

// How a link is shown once its text is written: the destination owed after
// it, the autolink held until its end is known, and the OSC 8 hyperlink open
// on the line (closed before every line end, opened again after the prefix).
struct LinkDisplay {
    ByteBuffer url_suffix;
    bool url_suffix_pending;
    bool held_is_suffix;
    bool held_is_autolink;
    bool held_is_shortened;     // the held autolink ends in "…" and may lose a character
    int32_t held_start_column;
    char link_style[kLinkStyleSize];
    ByteBuffer segment_text;    // a unit of pieces cut by width
    bool hyperlink_open;
    const char *hyperlink_scheme;

    void clear() {
        clear_keeping_buffers(*this, &LinkDisplay::url_suffix, &LinkDisplay::segment_text);
    }
    void release(AllocatorHooks &hooks) {
        buffer_release(url_suffix, hooks);
        buffer_release(segment_text, hooks);
    }
};

}  // namespace tavlo
