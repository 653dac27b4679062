// "No data" and the choice of drawing.
#include "charts/draw_chart.h"

#include "charts/chart_data.h"
#include "charts/chart_kinds.h"
#include "charts/chart_line.h"
#include "tavlo.h"
#include "themes/themes.h"

namespace tavlo {
namespace {

// A single line in the table border style. Its result is the line's result.
Result no_data(ChartCanvas &canvas) {
    ChartLine line(canvas);
    line.styled(style_table_border(canvas.theme()), "chart: no data");
    return line.finish();
}

}  // namespace

Result draw_chart(ChartCanvas &canvas, std::string_view body, int32_t descriptor) {
    ChartData data(canvas.emitter());
    // Parsing fails only when memory runs out. The empty check after it keeps the drawings, which
    // need at least one item, from seeing an empty chart.
    TAVLO_TRY(parse_chart_body(canvas.emitter(), body, data));
    if (data.empty()) return no_data(canvas);
    // Sorting comes before drawing, so palette colours follow the sorted positions.
    TAVLO_TRY(sort_items(canvas.emitter(), data.items(), descriptor));
    const ChartDrawing chart{canvas, canvas.theme(), data, descriptor};
    switch (descriptor & CHART_KIND_MASK) {
    case CHART_KIND_VERTICAL:
        return draw_vertical_bars(chart);
    case CHART_KIND_TILES:
        return draw_tiles(chart);
    // Any kind bits other than vertical or tiles draw horizontal bars.
    default:
        return draw_horizontal_bars(chart);
    }
}

}  // namespace tavlo
