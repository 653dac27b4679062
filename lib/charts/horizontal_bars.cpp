// Horizontal bars: one line per item with its label, a bar scaled to the
// largest value, the value and its share of the total.
#include <algorithm>

#include "charts/chart_kinds.h"
#include "charts/chart_line.h"
#include "charts/chart_numbers.h"
#include "charts/chart_palette.h"
#include "themes/themes.h"

namespace tavlo {
namespace {

// The label column is never wider than this, whatever the labels and width.
constexpr int kLabelColumnMax = 18;

struct BarLayout {
    int label;  // L: label column
    int value;  // V: value and percentage column
    int bar;    // B: bar column
    // The content is the label, the 3-column " │ " rule, the value column and the bar.
    int content() const { return label + 3 + value + bar; }
};

struct ChartWidth {
    int width;      // W: the whole chart
    int label_cap;  // the widest the label column may start
};

ChartWidth chart_width(int available) {
    // Unwrapped output gets 48 columns with labels up to 16. Widths 12-19 get 12 and 4. Otherwise
    // the chart is three fifths of the width with a label cap of a third: 80 gives 48 and 16, and
    // 10 gives 6 and 2.
    if (available == 0) return {48, 16};
    if (available >= 12 && available <= 19) return {12, 4};
    if (available == 1) return {1, 1};
    const int width = 3 * available / 5;
    return {width, width / 3};
}

bool value_column(const ChartDrawing &chart, const ChartShares &shares, int &column) {
    column = 0;
    for (const ChartItem &item : chart.data.items()) {
        NumberText value;
        NumberText percent;
        if (!format_value(item.value, value) ||
            !format_percent(shares.percent_of(item), true, percent)) {
            return false;
        }
        // The value text (counted as at least 1), one space after the bar, and the percentage with
        // its own leading space. For "100" and " 28.6%" this is 10. The widest item sets the
        // column so every line aligns.
        const int width = static_cast<int>(std::max<std::size_t>(value.length, 1) + 1 + percent.length);
        column = std::max(column, width);
    }
    return true;
}

BarLayout layout(const ChartDrawing &chart, int value) {
    const ChartWidth chart_size = chart_width(chart.canvas.available_width());
    const int width = chart_size.width;
    // The label column is the smallest of 18, the widest label and the cap, and never below 1.
    BarLayout bars{
        std::max(1, std::min({kLabelColumnMax, chart.data.label_width_max(), chart_size.label_cap})),
        value, 1};
    if (bars.label >= 2) {
        while (bars.label + 4 + bars.value > width && bars.label > 1) --bars.label;
    }
    // The bar takes what is left and is never below 1. Width 48, label 16 and value 10 give a bar
    // of 19.
    if (bars.label + 3 + bars.value < width) bars.bar = width - 3 - bars.value - bars.label;
    return bars;
}

int cells(const ChartItem &item, double value_max, int bar) {
    // A positive value that rounds to 0 cells still shows one, and a zero value shows none. With
    // value 1, max 100 and bar 19: 0.19 + 0.5 truncates to 0, so 1 cell.
    const int n = std::min(scaled_round(item.value, value_max, bar), bar);
    if (n == 0 || value_max == 0) return item.value > 0 ? 1 : 0;
    return n;
}

Result bar_line(const ChartDrawing &chart, const ChartShares &shares, const BarLayout &bars,
             std::size_t index) {
    const ChartItem &item = chart.data.items()[index];
    const char *style = chart_style(chart.theme, index, chart.descriptor);
    NumberText value;
    NumberText percent;
    if (!format_value(item.value, value) ||
        !format_percent(shares.percent_of(item), true, percent)) {
        return Result::failed;
    }
    ChartLine line(chart.canvas);
    line.centre(bars.content());
    const std::string_view label = chart.data.label(item);
    // The label is cut to whole characters within its column, then padded with spaces to the full
    // column width.
    const ColumnCut cut = cut_to_columns(label, bars.label);
    line.styled(style, label.substr(0, cut.length));
    line.spaces(bars.label - cut.width);
    line.styled(style_table_border(chart.theme), kVerticalRule);
    const int n = cells(item, chart.data.value_max(), bars.bar);
    for (int i = 0; i < n; ++i) line.bar_cell(style);
    // Spaces fill the bar column and add one more before the value. Text that no longer fits
    // within the wrap width is dropped whole by ChartLine.
    line.spaces(bars.bar + 1 - n);
    line.styled(style, value.view());
    line.styled(style, percent.view());
    return line.finish();
}

}  // namespace

Result draw_horizontal_bars(const ChartDrawing &chart) {
    const ChartShares shares(chart.data);
    int value = 0;
    // The value column is measured over all items before any line is written.
    if (!value_column(chart, shares, value)) return Result::failed;
    const BarLayout bars = layout(chart, value);
    // The first line that fails stops the drawing and returns its result.
    for (std::size_t i = 0; i < chart.data.size(); ++i) TAVLO_TRY(bar_line(chart, shares, bars, i));
    return Result::ok;
}

}  // namespace tavlo
