// Creation, settings, per-document reset and release of a terminal renderer.
#include "terminal/render_state.h"

#include "highlight/code_highlighter.h"

namespace tavlo {

// Fields not set here are zero from value-initialisation: the margin is written, code spans are
// fitted, nbsp_mode is glued_space, every destination may be hyperlinked, and code has no
// colouring styles.
TerminalSettings terminal_settings(const RendererOptions &options, int32_t wrap_limit) {
    TerminalSettings settings{};
    settings.wrap_limit = wrap_limit;
    settings.margin_left = options.margin_left;
    settings.margin_right = options.margin_right;
    settings.boring = options.boring;
    settings.osc8 = options.osc8;
    settings.extended = options.extended != 0;
    return settings;
}

void use_capture_behaviour(TerminalSettings &settings) {
    settings.skip_margin = true;
    settings.always_hyperlink = true;
    settings.unfitted_code_spans = true;
    settings.nbsp_mode = NbspMode::digit_joiner;
    settings.chart_uncentered = true;
    settings.mark_headings = true;
}

// A wrap limit of 0 turns wrapping off. Style and hyperlinks are forced on whatever the options
// say, because the capturing writer translates them.
TerminalSettings capture_settings(const RendererOptions &options) {
    TerminalSettings settings = terminal_settings(options, 0);
    settings.boring = false;
    settings.osc8 = true;
    use_capture_behaviour(settings);
    return settings;
}

// Resets each part to its start-of-document state while keeping buffer allocations. Definitions
// are cleared too, so a label from one document never resolves in the next.
void terminal_reset_document(RenderState &state) {
    close_code_highlighter(state.code.highlighter);
    state.block.clear();
    state.quote = QuoteContext{};
    state.item.clear();
    state.line.clear();
    state.carry.clear();
    state.code.clear();
    state.scan_state = ScanState::plain;
    state.word.clear();
    state.word.clear_style();
    state.construct.clear();
    state.lookahead.clear();
    state.em.clear();
    // Emphasis clear does not reset joined_word, so it is reset here as well.
    state.em.joined_word = false;
    state.link.clear();
    state.definitions.clear();
    empty_buffer(state.held_output.bytes);
    state.text_carry = SanitizeCarry{};
    state.text_carry_code = false;
}

void terminal_release(RenderState &state) {
    close_code_highlighter(state.code.highlighter);
    // After closing, the pointer is nulled, so the field never holds a closed highlighter.
    state.code.highlighter = nullptr;
    // Every buffer goes back to the emitter's pool view, the same hooks `definitions` was built
    // with.
    AllocatorHooks &hooks = state.emitter.pool_view;
    buffer_release(state.word.bytes, hooks);
    buffer_release(state.held_output.bytes, hooks);
    state.code.release(hooks);
    state.em.release(hooks);
    state.construct.release(hooks);
    state.link.release(hooks);
    state.definitions.release();
}

}  // namespace tavlo

RenderState::RenderState(tavlo::Emitter &emitter_, const tavlo::Theme *theme_,
                         const tavlo::TerminalSettings &settings_)
    : settings(settings_), block{}, quote{}, item{}, line{}, carry{}, code{},
      scan_state(tavlo::ScanState::plain), word{}, construct{}, lookahead{}, em{}, link{},
      definitions(emitter_.pool_view), held_output{}, text_carry{}, text_carry_code(false),
      emitter(emitter_), theme(theme_) {
    // The constructor ends with a document reset, so a new renderer is in the same state as one
    // between documents.
    tavlo::terminal_reset_document(*this);
}
