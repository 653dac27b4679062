// A pipe table as the table layer collected it: the header and delimiter
// rows, the stored data rows, the column count and alignments, where the
// table stands (quote, list indentation) and the column widths chosen for
// drawing. Drawers read it; only the table layer changes it.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/owned_buffer.h"
#include "tables/row_cells.h"

namespace tavlo {

enum class Alignment : uint8_t { left = 0, right = 1, center = 2 };

struct RowSpan {
    std::size_t offset;
    std::size_t length;
};

// Data rows back to back in one buffer, with their spans.
struct RowStore {
    OwnedBuffer bytes;
    PoolArray<RowSpan> spans;

    std::size_t count() const { return spans.size(); }
    void clear() {
        bytes.clear();
        spans.clear();
    }
};

struct TableModel {
    OwnedBuffer header_text;     // the header row (quote marker removed)
    OwnedBuffer delimiter_text;  // the delimiter row (quote marker removed)
    RowStore rows;
    Alignment alignment[kMaxColumns];
    uint64_t column_count;      // at most 32
    bool too_many_columns;      // the defining row had more than 32 cells
    bool has_header;
    bool rows_drawn;            // row buffering: the first part is on screen
    bool quoted;
    bool extend_last_cell;      // the last column runs to the end of its row
    uint64_t indent;            // list indentation of an unquoted table
    uint64_t quote_depth;       // quote markers before the table
    uint64_t spaces_after_quote;
    uint64_t widths[kMaxColumns];
};

// The quote levels a quoted table's prefix draws.
inline int quote_levels(const TableModel &table) {
    return static_cast<int>(std::min<uint64_t>(table.quote_depth, INT32_MAX));
}

inline std::string_view header_row(const TableModel &table) {
    return table.header_text.view();
}

inline std::string_view stored_row(const TableModel &table, std::size_t index) {
    const RowSpan &span = table.rows.spans[index];
    return {table.rows.bytes.data() + span.offset, span.length};
}

}  // namespace tavlo
