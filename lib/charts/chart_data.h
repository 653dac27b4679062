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
    uint64_t label_offset;   // into the body, or (kLabelCopied set) into the copied labels
    uint32_t label_length;   // at most kLabelMax
    uint32_t sort_index;     // sort_items' own: the item's place before sorting

    // A label is kept to its first 4 GiB - 1 bytes, far wider than any
    // drawing shows.
    static constexpr std::size_t kLabelMax = UINT32_MAX;

    // Marks a label kept as a copy made safe, rather than as it stands in
    // the body.
    static constexpr uint64_t kLabelCopied = uint64_t{1} << 63;
};

// The items of one chart with their labels, owned through the emitter's
// pool and released when the object goes out of scope. A label that is safe
// as it stands is read from the body, which must outlive the object; others
// are kept as copies made safe.
class ChartData {
public:
    explicit ChartData(Emitter &emitter)
        : emitter_(emitter), items_(emitter.pool_view), labels_(emitter.pool_view) {}

    // Starts reading items from `body`.
    void begin(std::string_view body) { body_ = body; }
    // Appends one item whose label is a part of the body and keeps the
    // running aggregates. False when memory runs out ("out of memory" is
    // recorded).
    bool add(std::string_view label, double value);

    std::span<ChartItem> items() { return items_.span(); }
    std::span<const ChartItem> items() const { return items_.span(); }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    std::string_view label(const ChartItem &item) const {
        const uint64_t offset = item.label_offset & ~ChartItem::kLabelCopied;
        const char *base = (item.label_offset & ChartItem::kLabelCopied) != 0 ? labels_.data() : body_.data();
        return {base + offset, item.label_length};
    }
    double value_max() const { return value_max_; }
    int label_width_max() const { return label_width_max_; }

private:
    Emitter &emitter_;
    bool add_copy(std::string_view label, double value);

    std::string_view body_;
    PoolArray<ChartItem> items_;
    OwnedBuffer labels_;  // the labels made safe, one after another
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
