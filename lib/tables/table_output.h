// Where the table layer's tables go: the table drawing of the renderer the
// parse writes to, given to the layer when the parse starts. Without a
// drawer table lines are ordinary Markdown lines.
#pragma once

#include <cstdint>
#include <string_view>

#include "tavlo.h"

namespace tavlo {

struct TableModel;
struct TableWork;

// The table operations of one output format. Each returns 0 or a failure
// status, with the failure recorded as the renderer records a failed token.
class TableDrawer {
public:
    // The format can draw a table row by row (row buffering); else
    // whole_table is the only call.
    virtual bool draws_rows() const = 0;
    // The whole table at its end.
    virtual Status whole_table(TableModel &table, TableWork &work, const Sink *sink,
                               bool ending_line_empty) = 0;
    // Row buffering: the header and the stored rows, with the column widths
    // fixed from them.
    virtual Status first_rows(TableModel &table, TableWork &work, const Sink *sink) = 0;
    // Row buffering: one further row.
    virtual Status row(TableModel &table, TableWork &work, const Sink *sink, std::string_view row) = 0;
    // Row buffering: the end of the table.
    virtual Status close(TableModel &table, TableWork &work, const Sink *sink, bool ending_line_empty) = 0;

protected:
    ~TableDrawer() = default;
};

struct TableTarget {
    TableDrawer *drawer;  // null: tables are not drawn
    const Sink *sink;
    bool row_buffering;  // draw the first rows as soon as they are known
    // Row buffering was asked for: a table without header keeps the column
    // count of its first rows (whatever the drawer).
    bool fixed_columns;
};

// Each returns 0 or the drawer's failure status.
Status output_table(const TableTarget &target, TableModel &table, TableWork &work,
                    bool ending_line_empty);
Status output_first_rows(const TableTarget &target, TableModel &table, TableWork &work);
Status output_row(const TableTarget &target, TableModel &table, TableWork &work,
                  std::string_view row);
Status output_table_close(const TableTarget &target, TableModel &table, TableWork &work,
                          bool ending_line_empty);

}  // namespace tavlo
