// Charts in the terminal renderer: entering a chart's block and the canvas
// its lines are drawn on, in the block context's prefix.
#include <algorithm>
#include <string_view>

#include "charts/chart_canvas.h"
#include "charts/chart_line.h"
#include "charts/draw_chart.h"
#include "core/emitter.h"
#include "terminal/blocks/block_handlers.h"
#include "terminal/inline/inline_formatter.h"
#include "terminal/line_output.h"
#include "terminal/render_state.h"
#include "terminal/text_writer.h"
#include "terminal/word_wrap.h"
#include "themes/themes.h"

namespace tavlo {
namespace {

class TerminalChartCanvas final : public ChartCanvas {
public:
    explicit TerminalChartCanvas(RenderState &state) : state_(state) {}

    Emitter &emitter() override { return state_.emitter; }
    const Theme *theme() const override { return state_.theme; }
    bool plain() const override { return state_.settings.boring; }
    bool centred() const override { return !state_.settings.chart_uncentered; }
    // Charts keep their own rule: without margins the whole width is
    // theirs, whatever prefix the line has.
    int available_width() const override {
        const RenderState &s = state_;
        const int available =
            s.settings.margin_left == 0 && s.settings.margin_right == 0 ? std::max(s.settings.wrap_limit, 0) : tavlo::available_width(s);
        return std::min(available, kChartWidthMax);
    }
    int wrap_limit() const override { return state_.settings.wrap_limit; }

    Result begin_line(LineStart &start) override {
        scratch_clear(state_.emitter);
        Result result = Result::ok;
        start.column = state_.line.column;
        start.prefix_width = write_prefix(result);
        if (start.column <= 0) start.column = std::max(state_.settings.margin_left, 0) + start.prefix_width;
        return result;
    }
    Result text(std::string_view bytes) override {
        return append_text_piece(state_, bytes.data(), bytes.size());
    }
    Result spaces(int count) override { return append_space_piece(state_, count); }
    Result reset_style() override {
        return append_text_piece(state_, kStyleReset, kStyleResetLength);
    }
    Result end_line(bool line_failed) override {
        Result result = line_failed ? Result::failed : text("\n");
        if (!failed(result)) result = scratch_flush(state_.emitter);
        state_.line.start_new_line();
        state_.line.last_byte = '\n';
        return result;
    }

private:
    // The prefix of the block context, written while `result` holds no
    // failure; returns its width. A line that already holds text (the first
    // line of a chart that continues a quote line) gets none.
    int write_prefix(Result &result) {
        const RenderState &s = state_;
        if (s.line.column > 0) {
            return s.settings.margin_left > 0 && s.line.column >= s.settings.margin_left ? s.line.column - s.settings.margin_left : s.line.column;
        }
        auto put_spaces = [&](int count) {
            if (count > 0 && !failed(result)) result = spaces(count);
        };
        auto put = [&](std::string_view bytes) {
            if (!failed(result)) result = text(bytes);
        };
        put_spaces(s.settings.margin_left);
        if (s.quote.active()) {
            const int levels = s.quote.start_levels();
            const int indent = std::max(s.quote.quote_indent, 0);
            const char *marker = s.settings.boring ? "" : style_quote_marker(s.theme);
            put_spaces(indent);
            for (int level = 0; level < levels; ++level) {
                if (marker == nullptr || marker[0] == '\0') {
                    put(">");
                } else {
                    put(marker);
                    put(">");
                    if (!failed(result)) result = reset_style();
                }
                put(" ");
            }
            const int after =
                (s.line.hang_after_quote && s.line.hang_indent > 0 && !s.block.in_code_block()) ? s.line.hang_indent : 0;
            put_spaces(after);
            return 2 * levels + indent + after;
        }
        if (s.item.in_list_item && !s.block.in_code_block() && s.line.hang_indent > 0) {
            put_spaces(s.line.hang_indent);
            return s.line.hang_indent;
        }
        return 0;
    }

    RenderState &state_;
};

// Ends what the line holds before the chart's first line: a line with text
// is ended; a line holding only its prefix keeps it for the first chart line.
Result enter_chart(RenderState &state) {
    TAVLO_TRY(flush_code_line(state));
    TAVLO_TRY(finish_inline(state));
    TAVLO_TRY(commit_word(state, 0));
    TAVLO_TRY(separate_block(state));
    const bool margin_written = state.settings.margin_left > 0 && !state.line.margin_pending;
    const int text_start = prefix_column(state) + (margin_written ? state.settings.margin_left : 0);
    if (!state.settings.chart_uncentered && state.line.column > text_start) {
        state.line.pending_space = false;
        state.line.pending_space_plain = false;
        return commit_and_end_line(state);
    }
    return commit_and_owe_space(state, 1);
}

}  // namespace

Result chart_block(RenderState &state, const token &tok) {
    Result result = enter_chart(state);
    if (!failed(result)) {
        TerminalChartCanvas canvas(state);
        const std::string_view body(tok.text != nullptr ? tok.text : "",
                                    tok.text != nullptr ? static_cast<std::size_t>(tok.length) : 0);
        result = draw_chart(canvas, body, tok.param);
    }
    state.block.pending_breaks = std::max(state.block.pending_breaks, 1);
    return result;
}

}  // namespace tavlo
