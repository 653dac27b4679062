// Drawing a table as terminal text: rules, rows of wrapped cells, the line
// prefix of margin, list indentation or quote marker, and the hand-over to
// and from the terminal renderer's block layout.
#pragma once

#include <string_view>

#include "tavlo.h"

struct RenderState;

namespace tavlo {

struct TableContext;
struct TableModel;
struct TableWork;

// The hand-over from and to the terminal renderer's block layout, for every
// table drawer. Before a table the renderer finishes what it holds, pays owed
// line ends and ends a line that holds text (0 or a failure status); after
// it a blank line is owed before the next block when the table ended at an
// empty line or at the end of input.
Status begin_table_output(RenderState &state, const Sink *sink);
void end_table_output(RenderState &state, bool ending_line_empty);

// Each draws through the terminal renderer of `instance` and returns 0, 2
// (out of memory) or 3 (write failure).

// The whole table at its end (full buffering).
Status draw_table(TableModel &table, TableWork &work, TableContext &instance, const Sink *sink,
                  bool ending_line_empty);
// Row buffering: widths from the header and the stored rows, the top rule,
// the header with its rule and the stored rows.
Status draw_table_start(TableModel &table, TableWork &work, TableContext &instance, const Sink *sink);
// One further row with the widths already chosen.
Status draw_table_row(TableModel &table, TableWork &work, TableContext &instance, const Sink *sink,
                      std::string_view row);
// Row buffering: the bottom rule and the hand-back to the block layout.
Status close_table(TableModel &table, TableWork &work, TableContext &instance, const Sink *sink,
                   bool ending_line_empty);

}  // namespace tavlo
