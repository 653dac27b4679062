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

#include "core/byte_buffer.h"
#include "tables/row_cells.h"

namespace tavlo {

enum class Alignment : uint8_t { left = 0, right = 1, center = 2 };

struct RowSpan {
    std::size_t offset;
    std::size_t length;
};

// Data rows back to back in one buffer, with their spans.
struct RowStore {
    ByteBuffer bytes;
    ByteBuffer spans;  // RowSpan entries
    std::size_t count;
};

struct TableModel {
    ByteBuffer header_text;     // the header row (quote marker removed)
    ByteBuffer delimiter_text;  // the delimiter row (quote marker removed)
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

inline std::string_view buffer_view(const ByteBuffer &buffer) {
    return {buffer.data, buffer.length};
}

// The quote levels a quoted table's prefix draws.
inline int quote_levels(const TableModel &table) {
    return static_cast<int>(std::min<uint64_t>(table.quote_depth, INT32_MAX));
}

inline std::string_view header_row(const TableModel &table) {
    return buffer_view(table.header_text);
}

inline std::string_view stored_row(const TableModel &table, std::size_t index) {
    const auto *spans = reinterpret_cast<const RowSpan *>(table.rows.spans.data);
    return {table.rows.bytes.data + spans[index].offset, spans[index].length};
}

}  // namespace tavlo
