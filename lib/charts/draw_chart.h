// A chart token's body drawn as horizontal bars, vertical bars or tiles.
#pragma once

#include <cstdint>
#include <string_view>

#include "charts/chart_canvas.h"

namespace tavlo {

// The chart of `body` (its "label, value" lines) as `descriptor` (the
// token's parameter) asks, or "chart: no data", onto `canvas`.
Result draw_chart(ChartCanvas &canvas, std::string_view body, int32_t descriptor);

}  // namespace tavlo
