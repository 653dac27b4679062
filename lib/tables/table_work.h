// Working memory of table drawing, kept from row to row and from table to
// table within one parse: the row scanner, the private cell renderer, the
// rendered text of each column and the layout statistics.
#pragma once

#include "core/byte_buffer.h"
#include "tables/cell_render.h"
#include "tables/column_layout.h"
#include "tables/row_cells.h"

namespace tavlo {

struct TableWork {
    AllocatorHooks *hooks;
    char *error_text;
    CellScanner scanner;
    CellRenderer cells;
    ByteBuffer rendered[kMaxColumns];
    LayoutWork layout;
};

void table_work_init(TableWork &work, AllocatorHooks *hooks, char *error_text);
void table_work_release(TableWork &work);

}  // namespace tavlo
