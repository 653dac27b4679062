// Column widths of a terminal table: every cell is rendered and measured
// (natural width, widest word, hard minimum), then the widths are shrunk to
// fit the available width, or rebuilt from the hard minimums and widened
// where the penalty of over-long words drops most.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/byte_buffer.h"
#include "tables/row_cells.h"
#include "tavlo.h"

namespace tavlo {

// What one column's cells measured, with the widths of all their words:
// counted by width up to the cap, summed beyond it (such words are wider
// than any width the column can get).
struct ColumnStats {
    uint64_t natural;
    uint64_t word;
    uint64_t hard;
    ByteBuffer counts;  // uint64_t per word width 0 .. slots - 1
    std::size_t slots;
    uint64_t word_count;
    __int128 width_sum;
    __int128 square_sum;
};

struct LayoutWork {
    ColumnStats columns[kMaxColumns];
    uint64_t cap;  // widest word counted by width
};

void layout_work_release(LayoutWork &work, AllocatorHooks &hooks);
// Clears the statistics of the first `columns` columns; words wider than
// `cap` are only summed.
void layout_begin(LayoutWork &work, std::size_t columns, uint64_t cap);
// Adds one rendered cell to a column; false when memory runs out.
bool measure_cell(LayoutWork &work, std::size_t column, std::string_view rendered,
                  AllocatorHooks &hooks);

// The summed penalty of a column's words at width k: (t - k)^2 + 1000 for
// every word of width t above k.
__int128 column_penalty(const ColumnStats &column, uint64_t k);

// Chooses the widths of `columns` columns for `available` columns of which
// `frame` go to rules and separators.
void choose_widths(LayoutWork &work, std::size_t columns, int64_t available, int64_t frame,
                   uint64_t *widths);

}  // namespace tavlo

namespace tavlo {

struct TableContext;
struct TableModel;
struct TableWork;

// Renders and measures the header and the stored rows of `table` and fills
// its widths for the terminal output of `instance`. Returns 0, 2 (out of
// memory) or another failure status of cell rendering.
Status layout_columns(TableModel &table, TableWork &work, const TableContext &instance);

}  // namespace tavlo
