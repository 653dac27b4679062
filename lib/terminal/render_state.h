// The terminal renderer: its settings (chosen when it is created), its
// layout and inline state, the emitter it writes through and its theme.
//
// A terminal renderer can be made anywhere: the renderer instance makes one
// for terminal output, the HTML writer one whose output it captures, and a
// caller may make a private one over an emitter of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/emitter.h"
#include "tavlo.h"
#include "terminal/inline_state.h"
#include "terminal/link_definitions.h"
#include "terminal/terminal_state.h"

namespace tavlo {
struct Theme;
struct CodeStyles;

// How a non-breaking space ("&nbsp;") is written.
enum class NbspMode : int32_t {
    glued_space = 0,    // a visible space inside the word, never a break point
    digit_joiner = 1,   // U+00A0 between two digits, an ordinary space elsewhere
};

// Read-only after creation; zero is plain terminal output without wrapping.
struct TerminalSettings {
    int32_t wrap_limit;  // the column text must not pass; <= 0: no wrapping
    int32_t margin_left;
    int32_t margin_right;
    bool boring;
    bool osc8;
    bool skip_margin;          // the left margin is never written
    bool always_hyperlink;     // links are OSC 8 hyperlinks whatever osc8 says
    bool unfitted_code_spans;  // code spans are neither kept with a word,
                               // wrapped before nor shortened to the width
    NbspMode nbsp_mode;
    bool chart_uncentered;     // charts are captured: no centring spaces, and a
                               // chart goes on from the line it starts on
    // Which link destinations become hyperlinks; the others are written as
    // without hyperlinks, their destination shown after the text. nullptr:
    // every one.
    bool (*hyperlink_allowed)(std::string_view destination);
    bool mark_headings;        // kHeadingMark is written before heading marks
    bool extended;             // the opt-in Markdown constructs are drawn
    // Fenced code in a language the colouring engine knows is coloured in
    // these styles; nullptr: code is drawn in the code_block style alone.
    const CodeStyles *code_styles;
};

// Written (only when a capture asked for it with mark_headings) right before
// the marks of a heading, so that the capture knows that the line is a
// heading from the renderer and not from text that happens to start with
// "# ". A private control sequence: document text can never produce it.
inline constexpr std::string_view kHeadingMark = "\x1b[>h";

// Terminal output as the options ask for it; `wrap_limit` is the width less
// a positive right margin.
TerminalSettings terminal_settings(const RendererOptions &options, int32_t wrap_limit);
// Output that another writer captures and translates: unwrapped, styled,
// with hyperlinks, without the left margin.
TerminalSettings capture_settings(const RendererOptions &options);
// The behaviour of captured output alone (margin, hyperlinks, code spans,
// non-breaking spaces, charts, heading marks), leaving width, style and osc8
// as they are.
void use_capture_behaviour(TerminalSettings &settings);

}  // namespace tavlo

// One terminal renderer: its settings, its parts (each with the invariants
// and the clear of its own) and the emitter it writes through.
struct RenderState {
    // A renderer at the start of a document. Its buffers come from the
    // emitter's pool; terminal_release gives them back.
    RenderState(tavlo::Emitter &emitter, const tavlo::Theme *theme,
                const tavlo::TerminalSettings &settings);

    tavlo::TerminalSettings settings;

    // Blocks and lines.
    tavlo::BlockContext block;
    tavlo::QuoteContext quote;
    tavlo::ListItem item;
    tavlo::LineCursor line;
    tavlo::CarriedStyle carry;
    tavlo::CodeLine code;

    // Words and inline constructs.
    tavlo::ScanState scan_state;
    tavlo::GatheredWord word;
    tavlo::ConstructText construct;
    tavlo::Lookahead lookahead;
    tavlo::Emphasis em;
    tavlo::LinkDisplay link;
    tavlo::LinkDefinitions definitions;  // "[id]: destination" lines seen so far

    tavlo::HeldOutput held_output;
    // The first bytes of a character cut at the end of a text token, and
    // whether they came in code text (terminal/blocks/document_text.h).
    tavlo::SanitizeCarry text_carry;
    bool text_carry_code;

    tavlo::Emitter &emitter;
    const tavlo::Theme *theme;  // nullptr: the default theme
};

namespace tavlo {

// Clears every per-document field; keeps settings and allocated buffers.
void terminal_reset_document(RenderState &state);
// Gives every buffer back to the emitter's pool.
void terminal_release(RenderState &state);

}  // namespace tavlo
