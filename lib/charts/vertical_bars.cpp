// Vertical bars: one slot per item (or per group of items when they do not
// fit), bars rising from an x axis beside a y axis with two value marks, and
// a row with the start of each slot's label.
#include <algorithm>
#include <cstdint>

#include "charts/chart_kinds.h"
#include "charts/chart_line.h"
#include "charts/chart_numbers.h"
#include "charts/chart_palette.h"
#include "core/display_width.h"
#include "themes/themes.h"

namespace tavlo {
namespace {

constexpr int kUnwrappedSlotMax = 78;
constexpr int kLabelledSlotsBelow = 13;
constexpr int kBarWidthMax = 6;
constexpr int kHeightMin = 6;
constexpr int kHeightMax = 16;
constexpr std::string_view kAxisTick = " \xE2\x94\xA4 ";    // " ┤ "
constexpr std::string_view kAxisCorner = "\xE2\x94\x94";  // "└"
constexpr std::string_view kAxisLine = "\xE2\x94\x80";    // "─"

// How many slots there are and the width budget they start from.
struct SlotPlan {
    int slots;
    int limit;          // the widest the plot with its axis may be
    bool labels;        // an x label row is allowed
    int budget;         // P: columns for the plot
    bool narrow;
};

SlotPlan plan_slots(int available, std::size_t items) {
    if (available == 0) {
        if (items + 2 <= static_cast<std::size_t>(kUnwrappedChartWidth)) {
            const int slots = static_cast<int>(items);
            return {slots, kUnwrappedChartWidth, slots < kLabelledSlotsBelow, 48, false};
        }
        return {kUnwrappedSlotMax, kUnwrappedChartWidth, false, 2 * (kUnwrappedSlotMax + 1), true};
    }
    if (available <= 3) return {1, available, true, 4, true};
    const int slots = items + 2 <= static_cast<std::size_t>(available) ? static_cast<int>(items)
                                                                        : available - 2;
    SlotPlan plan{slots, available, slots < kLabelledSlotsBelow, 12, false};
    if (available < 12 || available >= 20) {
        plan.budget = 3 * available / 5;
        if (plan.budget == 2) {
            plan.budget = 2 * slots + 2;
            plan.narrow = true;
        }
    }
    return plan;
}

struct Geometry {
    int slots;
    int slot;    // w: slot width
    int total;   // T: plot width + 2
    int bar;     // b: bar width
    int height;  // H: rows of bars
    bool labels;
    int plot() const { return total - 2; }
    int gap() const { return slot - bar; }
};

Geometry measure(const SlotPlan &plan) {
    Geometry g{plan.slots, 0, 0, 1, 0, false};
    int budget = plan.budget;
    bool narrow = plan.narrow;
    if (!narrow) {
        g.slot = (budget - 3 + g.slots) / g.slots;
        if (g.slot <= 1) {
            budget = 2 * (g.slots + 1);
            narrow = true;
        }
    }
    bool single = false;
    if (narrow) {
        if (budget <= plan.limit) {
            g.slot = 2;
        } else {
            g.slot = 1;
            single = true;
        }
    }
    if (!single) {
        g.total = g.slot * g.slots + 2;
        while (g.total > plan.limit && g.slot > 1) {
            g.slot -= 1;
            g.total -= g.slots;
        }
        single = g.slot == 1;
        if (!single) g.bar = g.slot == 2 ? 1 : std::min(kBarWidthMax, (g.slot + 1) / 2);
    }
    if (single) {
        g.slot = 1;
        g.total = g.slots + 2;
        g.bar = 1;
    }
    g.height = std::max(kHeightMin, std::min(kHeightMax, g.total / 4));
    g.labels = plan.labels && g.slot != 1;
    return g;
}

// The items slot k stands for: [first, last).
struct SlotItems {
    std::size_t first;
    std::size_t last;
};

SlotItems slot_items(std::size_t k, std::size_t slots, std::size_t items) {
    if (slots >= items) return {k, k + 1};
    const std::size_t first = k * items / slots;
    const std::size_t last = std::min(std::max((k + 1) * items / slots, first + 1), items);
    return {first, last};
}

int slot_height(const ChartDrawing &chart, const Geometry &g, int k) {
    const auto items = chart.data.items();
    const SlotItems range = slot_items(static_cast<std::size_t>(k),
                                       static_cast<std::size_t>(g.slots), items.size());
    double value = 0;
    for (std::size_t i = range.first; i < range.last; ++i) value = std::max(value, items[i].value);
    const int h = scaled_round(value, chart.data.value_max(), g.height);
    return h == 0 && value > 0 ? 1 : h;
}

// A label without its trailing blanks, or a space for an empty one.
std::string_view shown_label(std::string_view label) {
    while (!label.empty() && (label.back() == ' ' || label.back() == '\t')) label.remove_suffix(1);
    return label.empty() ? std::string_view(" ") : label;
}

// Half of a possibly negative number, rounded down.
int floor_half(int n) { return n >= 0 ? n / 2 : -((1 - n) / 2); }

struct YLabels {
    NumberText top;
    NumberText middle;
    int width;
};

bool y_labels(double value_max, YLabels &y) {
    if (!format_value(value_max, y.top) || !format_value(value_max * 0.5, y.middle)) return false;
    y.width = static_cast<int>(std::max<std::size_t>({1, y.top.length, y.middle.length}));
    return true;
}

Result bar_row(const ChartDrawing &chart, const Geometry &g, const YLabels &y, int row) {
    const char *border = style_table_border(chart.theme);
    ChartLine line(chart.canvas);
    line.centre(g.plot() + 3 + y.width);
    const NumberText *mark = row == g.height               ? &y.top
                             : row == (g.height + 1) / 2 ? &y.middle
                                                         : nullptr;
    if (mark != nullptr) {
        line.spaces(y.width - static_cast<int>(mark->length));
        line.text(mark->view());
        line.styled(border, kAxisTick);
    } else {
        line.spaces(y.width);
        line.styled(border, kVerticalRule);
    }
    const int gap = g.gap();
    for (int k = 0; k < g.slots; ++k) {
        line.spaces(gap / 2);
        if (slot_height(chart, g, k) >= row) {
            const char *style = chart_style(chart.theme, static_cast<std::size_t>(k), chart.descriptor);
            for (int i = 0; i < g.bar; ++i) line.bar_cell(style);
        } else {
            line.spaces(g.bar);
        }
        line.spaces(gap - gap / 2);
    }
    return line.finish();
}

Result axis_row(const ChartDrawing &chart, const Geometry &g, const YLabels &y) {
    const char *border = style_table_border(chart.theme);
    ChartLine line(chart.canvas);
    line.centre(g.plot() + 3 + y.width);
    line.spaces(y.width - 1);
    line.text("0");
    line.styled(border, " ");
    line.styled(border, kAxisCorner);
    line.styled_repeat(border, kAxisLine, g.plot() + 1);
    return line.finish();
}

// Each slot shows the start of its first item's label, cut to leave a
// column before the next slot and centred under the bar where it can be.
Result label_row(const ChartDrawing &chart, const Geometry &g, const YLabels &y) {
    const auto items = chart.data.items();
    ChartLine line(chart.canvas);
    line.centre(g.plot() + 3 + y.width);
    line.spaces(y.width + 3);
    const int room = std::max(g.slot - 1, 1);
    for (int k = 0; k < g.slots; ++k) {
        const SlotItems range = slot_items(static_cast<std::size_t>(k),
                                           static_cast<std::size_t>(g.slots), items.size());
        const std::string_view label = shown_label(chart.data.label(items[range.first]));
        const ColumnCut cut = cut_to_columns(label, room);
        const int centred = g.gap() / 2 + floor_half(g.bar - cut.width);
        const int offset = std::clamp(centred, 0, std::max(room - cut.width, 0));
        line.spaces(offset);
        line.text(label.substr(0, cut.length));
        line.spaces(g.slot - offset - cut.width);
    }
    return line.finish();
}

}  // namespace

Result draw_vertical_bars(const ChartDrawing &chart) {
    const Geometry g = measure(plan_slots(chart.canvas.available_width(), chart.data.size()));
    YLabels y;
    if (!y_labels(chart.data.value_max(), y)) return Result::failed;
    for (int row = g.height; row >= 1; --row) TAVLO_TRY(bar_row(chart, g, y, row));
    TAVLO_TRY(axis_row(chart, g, y));
    return g.labels ? label_row(chart, g, y) : Result::ok;
}

}  // namespace tavlo
