// Where the table layer's tables go: the drawer of the renderer the parse
// writes to. A renderer without a table drawer gets table lines as ordinary
// Markdown lines.
#pragma once

#include <cstdint>
#include <string_view>

#include "tavlo.h"

namespace tavlo {

struct TableModel;
struct TableWork;

enum class TableDrawer : uint8_t { none, terminal, html };

struct TableTarget {
    Renderer *renderer;
    const Sink *sink;
    TableDrawer drawer;
    bool row_buffering;  // draw the first rows as soon as they are known
    // Row buffering was asked for: a table without header keeps the column
    // count of its first rows (whatever the drawer).
    bool fixed_columns;
};

TableTarget table_target(Renderer *renderer, const Sink *sink);

// Each returns 0 or the drawer's failure status.
Status output_table(const TableTarget &target, TableModel &table, TableWork &work,
                    bool ending_line_empty);
Status output_first_rows(const TableTarget &target, TableModel &table, TableWork &work);
Status output_row(const TableTarget &target, TableModel &table, TableWork &work,
                  std::string_view row);
Status output_table_close(const TableTarget &target, TableModel &table, TableWork &work,
                          bool ending_line_empty);

}  // namespace tavlo
