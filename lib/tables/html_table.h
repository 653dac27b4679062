// Writing a table as HTML table markup into the page of an HTML renderer.
#pragma once

#include "tavlo.h"

namespace tavlo {

struct HtmlWriter;
struct TableModel;
struct TableWork;

// The whole table at its end. Returns 0, 2 (out of memory) or 3 (write
// failure).
Status write_html_table(TableModel &table, TableWork &work, HtmlWriter &html,
                        const Sink *sink, bool ending_line_empty);

}  // namespace tavlo
