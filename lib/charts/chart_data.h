// Chart data: the labelled values of a chart body, parsed from its
// "label, value" lines and ordered as the chart's descriptor asks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/emitter.h"
#include "core/owned_buffer.h"

namespace tavlo {

struct ChartItem {
    double value;            // finite, not negative
    uint64_t label_offset;   // into the label bytes of its ChartData
    uint64_t label_length;
};

// The items of one chart with their labels, owned through the emitter's
// pool and released when the object goes out of scope.
class ChartData {
public:
    explicit ChartData(Emitter &emitter)
        : emitter_(emitter), items_(emitter.pool_view), labels_(emitter.pool_view) {}

    // Appends one item and keeps the running aggregates. False when memory
    // runs out ("out of memory" is recorded).
    bool add(std::string_view label, double value);
    // Room for `items` items and `label_bytes` bytes of labels at once, so
    // that a long body is not copied while it grows. False when memory
    // runs out ("out of memory" is recorded).
    bool reserve(std::size_t items, std::size_t label_bytes);

    std::span<ChartItem> items() { return items_.span(); }
    std::span<const ChartItem> items() const { return items_.span(); }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    std::string_view label(const ChartItem &item) const {
        return {labels_.data() + item.label_offset, item.label_length};
    }
    double value_max() const { return value_max_; }
    int label_width_max() const { return label_width_max_; }

private:
    Emitter &emitter_;
    PoolArray<ChartItem> items_;
    OwnedBuffer labels_;  // every label, each followed by a NUL
    double value_max_ = 0.0;
    int label_width_max_ = 0;
};

// Reads the "label, value" lines of a chart body into `data`; lines that do
// not hold a label and a finite, non-negative number are skipped. Fails
// only when memory ran out ("out of memory" is recorded).
Result parse_chart_body(Emitter &emitter, std::string_view body, ChartData &data);

// Orders the items by value as the descriptor asks (ascending wins over
// descending), equal values in the order the pairwise exchange loop leaves
// them; without either bit the body order stays. Fails only when memory
// ran out ("out of memory" is recorded).
Result sort_items(Emitter &emitter, std::span<ChartItem> items, int32_t descriptor);

}  // namespace tavlo
