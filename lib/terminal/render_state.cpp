// Creation, settings, per-document reset and release of a terminal renderer.
#include "terminal/render_state.h"

#include "highlight/code_highlighter.h"

namespace tavlo {
namespace {

// The inline fields between documents: zero, the buffers emptied.
void inline_reset_document(RenderState &state) {
    InlineFields &f = state;
    ByteBuffer buffers[] = {f.link_label, f.link_dest, f.code_text, f.entity_name,
                            f.em_text,    f.url_suffix, f.segment_text};
    LinkDefinitions definitions = f.definitions;
    definitions.clear();
    f = InlineFields{};
    f.definitions = definitions;
    f.link_label = buffers[0];
    f.link_dest = buffers[1];
    f.code_text = buffers[2];
    f.entity_name = buffers[3];
    f.em_text = buffers[4];
    f.url_suffix = buffers[5];
    f.segment_text = buffers[6];
    for (ByteBuffer *b : {&f.link_label, &f.link_dest, &f.code_text, &f.entity_name, &f.em_text,
                          &f.url_suffix, &f.segment_text}) {
        b->length = 0;
    }
}

void inline_release(RenderState &state) {
    for (ByteBuffer *b : {&state.link_label, &state.link_dest, &state.code_text,
                          &state.entity_name, &state.em_text, &state.url_suffix,
                          &state.segment_text}) {
        buffer_release(*b, state.emitter.pool_view);
        *b = ByteBuffer{};
    }
    state.definitions.release(state.emitter.pool_view);
}

}  // namespace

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

TerminalSettings capture_settings(const RendererOptions &options) {
    TerminalSettings settings = terminal_settings(options, 0);
    settings.boring = false;
    settings.osc8 = true;
    use_capture_behaviour(settings);
    return settings;
}

void terminal_reset_document(RenderState &state) {
    TerminalFields &fields = state;
    close_code_highlighter(fields.code_highlighter);
    ByteBuffer word = fields.word.bytes;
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
    keep_empty(fields.word.bytes, word);
    keep_empty(fields.code_line, code);
    keep_empty(fields.code_kinds, kinds);
    keep_empty(fields.held_output.bytes, held);
    fields.margin_pending = true;
    inline_reset_document(state);
}

void terminal_release(RenderState &state) {
    inline_release(state);
    close_code_highlighter(state.code_highlighter);
    state.code_highlighter = nullptr;
    AllocatorHooks &hooks = state.emitter.pool_view;
    buffer_release(state.word.bytes, hooks);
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
