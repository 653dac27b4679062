// Working memory of table drawing, kept from row to row and from table to
// table within one parse: the row scanner, the private cell renderer, the
// rendered text of each column and the layout statistics.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/owned_buffer.h"
#include "tables/cell_render.h"
#include "tables/column_layout.h"
#include "tables/row_cells.h"

namespace tavlo {

// The rendered cells of the rows measured for the column layout, kept so
// that drawing those rows does not render them again: every cell's bytes
// back to back, with the end offset of each cell, row after row.
struct KeptCells {
    OwnedBuffer bytes;
    PoolArray<std::size_t> ends;  // one per cell
    std::size_t columns;
    std::size_t rows;
};

struct TableWork {
    AllocatorHooks *hooks;
    CellScanner scanner;
    CellRenderer cells;
    OwnedBuffer rendered[kMaxColumns];
    LayoutWork layout;
    KeptCells kept;
};

void table_work_init(TableWork &work, AllocatorHooks *hooks);
void table_work_release(TableWork &work);

// Starts keeping rows of `columns` cells.
void keep_cells_begin(TableWork &work, std::size_t columns);
// Ends the kept cell whose rendered bytes were appended to `kept.bytes`
// last (none for an empty cell); a row takes `columns` of them. False when
// memory runs out.
bool keep_cell_end(TableWork &work);
// Ends the current row: the cells it lacks are kept empty.
bool keep_row_end(TableWork &work);
// The kept rendered text of a cell.
std::string_view kept_cell(const TableWork &work, std::size_t row, std::size_t column);

}  // namespace tavlo
