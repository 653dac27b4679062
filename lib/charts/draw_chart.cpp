// Entering a chart, "no data", and the choice of drawing.
#include "charts/draw_chart.h"

#include <algorithm>
#include <string_view>

#include "charts/chart_data.h"
#include "charts/chart_kinds.h"
#include "charts/chart_line.h"
#include "terminal/block_handlers.h"
#include "terminal/inline/inline_formatter.h"
#include "terminal/line_output.h"
#include "terminal/render_state.h"
#include "terminal/word_wrap.h"
#include "themes/themes.h"

namespace tavlo {
namespace {

// Ends what the line holds before the chart's first line: a line with text
// is ended; a line holding only its prefix keeps it for the first chart line.
int enter_chart(RenderState &state, const Sink *sink) {
    if (flush_code_line(state, sink) != 0) return -1;
    if (finish_inline(state, sink) != 0) return -1;
    if (commit_word(state, sink, 0) != 0) return -1;
    if (separate_block(state, sink) != 0) return -1;
    const bool margin_written = state.margin_left > 0 && !state.margin_pending;
    const int text_start = prefix_column(state) + (margin_written ? state.margin_left : 0);
    if (!state.chart_uncentered && state.column > text_start) {
        state.pending_space = 0;
        state.pending_space_plain = 0;
        return commit_and_end_line(state, sink);
    }
    return commit_and_owe_space(state, sink, 1);
}

int no_data(RenderState &state, const Sink *sink) {
    ChartLine line(state, sink);
    line.styled(style_table_border(state.theme), "chart: no data");
    return line.finish();
}

int draw_items(RenderState &state, const token &tok, const Sink *sink) {
    ChartData data(state.emitter);
    const std::string_view body(tok.text != nullptr ? tok.text : "",
                                tok.text != nullptr ? static_cast<std::size_t>(tok.length) : 0);
    if (parse_chart_body(state.emitter, body, data) != 0) return -1;
    if (data.empty()) return no_data(state, sink);
    if (sort_items(state.emitter, data.items(), tok.param) != 0) return -1;
    const ChartDrawing chart{state, sink, data, tok.param};
    switch (tok.param & CHART_KIND_MASK) {
    case CHART_KIND_VERTICAL:
        return draw_vertical_bars(chart);
    case CHART_KIND_TILES:
        return draw_tiles(chart);
    default:
        return draw_horizontal_bars(chart);
    }
}

}  // namespace

int draw_chart(RenderState &state, const token &tok, const Sink *sink) {
    int rc = enter_chart(state, sink);
    if (rc == 0) rc = draw_items(state, tok, sink);
    state.pending_breaks = std::max(state.pending_breaks, 1);
    return rc;
}

}  // namespace tavlo
