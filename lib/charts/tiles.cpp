// Tiles: a strip of tiles whose widths are the items' shares of the total,
// a row of labels and a row of percentages on them, then a legend.
#include <algorithm>
#include <cstdio>

#include "charts/chart_kinds.h"
#include "charts/chart_line.h"
#include "charts/chart_numbers.h"
#include "charts/chart_palette.h"
#include "core/display_width.h"
#include "themes/themes.h"

namespace tavlo {
namespace {

constexpr int kStripWidthMax = 72;
constexpr std::size_t kTileTextMax = 95;
constexpr std::string_view kLegendMark = "\xE2\x96\xA0";  // "■"

// Walks the tiles left to right: each tile ends where the running share of
// the total puts it, the last one at the strip's end; a positive value whose
// share rounds to nothing still gets one cell while there is room.
class TileWalk {
public:
    TileWalk(const ChartData &data, const ChartShares &shares, int width)
        : data_(data), shares_(shares), width_(width) {}

    // Width of the next item's tile (0: no tile).
    int next(const ChartItem &item, bool last) {
        running_ += item.value / data_.value_max();
        int end = last ? width_ : scaled_round(running_, shares_.scaled_sum(), width_);
        if (end <= start_) end = (item.value > 0 && start_ < width_) ? start_ + 1 : start_;
        const int width = end - start_;
        start_ = end;
        return width;
    }

private:
    const ChartData &data_;
    const ChartShares &shares_;
    int width_;
    double running_ = 0.0;
    int start_ = 0;
};

// The text is shown centred on the tile when it fits its width.
void tile(ChartLine &line, const char *style, int width, std::string_view text) {
    const FillColour fill = fill_colour(style);
    const int text_columns =
        text.size() <= kTileTextMax ? text_width(text.data(), text.size()) : width + 1;
    const bool shown = text_columns <= width;
    const int before = shown ? (width - text_columns) / 2 : width;
    for (int i = 0; i < before; ++i) line.fill_cell(style, fill);
    if (!shown) return;
    line.tile_text(fill, text);
    for (int i = before + text_columns; i < width; ++i) line.fill_cell(style, fill);
}

// Row 1 shows the labels, row 2 the percentages.
Result strip_row(const ChartDrawing &chart, const ChartShares &shares, int width, bool labels) {
    ChartLine line(chart.canvas);
    if (chart.data.value_max() > 0) {
        line.centre(width);
        TileWalk walk(chart.data, shares, width);
        const auto items = chart.data.items();
        for (std::size_t i = 0; i < items.size(); ++i) {
            const int w = walk.next(items[i], i + 1 == items.size());
            if (w == 0) continue;
            NumberText percent;
            if (!labels && !format_percent(shares.percent_of(items[i]), false, percent)) {
                return Result::failed;
            }
            tile(line, chart_style(chart.theme, i, chart.descriptor), w,
                 labels ? chart.data.label(items[i]) : percent.view());
        }
    }
    return line.finish();
}

NumberText overflow_text(std::size_t count) {
    NumberText text;
    const int n = std::snprintf(text.bytes, sizeof(text.bytes), " +%zu", count);
    text.length = n > 0 ? static_cast<std::size_t>(n) : 0;
    return text;
}

Result legend(const ChartDrawing &chart) {
    const auto items = chart.data.items();
    const auto limit = static_cast<std::size_t>(chart_room(chart.canvas));
    std::size_t width = 0;
    std::size_t taken = 0;
    for (; taken < items.size(); ++taken) {
        NumberText value;
        if (!format_value(items[taken].value, value)) return Result::failed;
        const std::string_view label = chart.data.label(items[taken]);
        const std::size_t entry = static_cast<std::size_t>(text_width(label.data(), label.size())) +
                                  value.length + 3 + (taken > 0 ? 2 : 0);
        const std::size_t after =
            taken + 1 < items.size() ? overflow_text(items.size() - taken - 1).length : 0;
        if (width + entry + after > limit) break;
        width += entry;
    }
    const NumberText overflow = overflow_text(items.size() - taken);
    const bool dropped = taken < items.size();
    if (dropped && width + overflow.length <= limit) width += overflow.length;

    ChartLine line(chart.canvas);
    line.centre(static_cast<int>(width));
    for (std::size_t i = 0; i < taken; ++i) {
        const char *style = chart_style(chart.theme, i, chart.descriptor);
        NumberText value;
        if (!format_value(items[i].value, value)) return Result::failed;
        if (i > 0) line.spaces(2);
        line.styled(style, kLegendMark);
        line.text(" ");
        line.styled(style, chart.data.label(items[i]));
        line.text(" ");
        line.styled(style, value.view());
    }
    if (dropped) line.styled(style_table_header(chart.theme), overflow.view());
    return line.finish();
}

}  // namespace

Result draw_tiles(const ChartDrawing &chart) {
    const int width = std::min(kStripWidthMax, chart_room(chart.canvas));
    const ChartShares shares(chart.data);
    TAVLO_TRY(strip_row(chart, shares, width, true));
    TAVLO_TRY(strip_row(chart, shares, width, false));
    TAVLO_TRY(ChartLine(chart.canvas).finish());
    return legend(chart);
}

}  // namespace tavlo
