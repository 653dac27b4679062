// Creation, settings, per-document reset and release of a terminal renderer.
#include "terminal/render_state.h"

#include "highlight/code_highlighter.h"
#include "terminal/inline/inline_formatter.h"

namespace tavlo {

TerminalSettings terminal_settings(const RendererOptions &options, int32_t wrap_limit) {
    TerminalSettings settings{};
    settings.wrap_limit = wrap_limit;
    settings.margin_left = options.margin_left;
    settings.margin_right = options.margin_right;
    settings.boring = options.boring ? 1 : 0;
    settings.osc8 = options.osc8 ? 1 : 0;
    return settings;
}

void use_capture_behaviour(TerminalSettings &settings) {
    settings.skip_margin = 1;
    settings.always_hyperlink = 1;
    settings.unfitted_code_spans = 1;
    settings.nbsp_mode = NbspMode::digit_joiner;
    settings.chart_uncentered = 1;
    settings.mark_headings = 1;
}

TerminalSettings capture_settings(const RendererOptions &options) {
    TerminalSettings settings = terminal_settings(options, 0);
    settings.boring = 0;
    settings.osc8 = 1;
    use_capture_behaviour(settings);
    return settings;
}

void terminal_reset_document(RenderState &state) {
    TerminalFields &fields = state;
    close_code_highlighter(fields.code_highlighter);
    ByteBuffer word = fields.word;
    ByteBuffer code = fields.code_line;
    ByteBuffer kinds = fields.code_kinds;
    ByteBuffer held = fields.held_output.bytes;

    fields = TerminalFields{};

    // The buffers keep their memory, emptied.
    auto keep_empty = [](ByteBuffer &slot, const ByteBuffer &kept) {
        slot = kept;
        slot.length = 0;
        if (slot.data != nullptr) slot.data[0] = '\0';
    };
    keep_empty(fields.word, word);
    keep_empty(fields.code_line, code);
    keep_empty(fields.code_kinds, kinds);
    keep_empty(fields.held_output.bytes, held);
    fields.margin_pending = 1;
    inline_reset_document(state);
}

void terminal_release(RenderState &state) {
    inline_release(state);
    close_code_highlighter(state.code_highlighter);
    state.code_highlighter = nullptr;
    AllocatorHooks &hooks = state.emitter.pool_view;
    buffer_release(state.word, hooks);
    buffer_release(state.code_line, hooks);
    buffer_release(state.code_kinds, hooks);
    buffer_release(state.held_output.bytes, hooks);
}

}  // namespace tavlo

RenderState::RenderState(tavlo::Emitter &emitter_, const tavlo::Theme *theme_,
                         const tavlo::TerminalSettings &settings)
    : TerminalSettings(settings), TerminalFields{}, InlineFields{}, emitter(emitter_),
      theme(theme_) {
    tavlo::terminal_reset_document(*this);
}
