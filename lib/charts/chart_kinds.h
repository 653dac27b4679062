// The chart kinds' drawings. Each writes one line per chart row and fails on
// a failed write or number text.
#pragma once

#include <cstdint>

#include "charts/chart_canvas.h"
#include "charts/chart_data.h"

namespace tavlo {

// Draws a chart of at least one item.
struct ChartDrawing {
    ChartCanvas &canvas;
    const Theme *theme;
    const ChartData &data;
    int32_t descriptor;
};

Result draw_horizontal_bars(const ChartDrawing &chart);
Result draw_vertical_bars(const ChartDrawing &chart);
Result draw_tiles(const ChartDrawing &chart);

}  // namespace tavlo
