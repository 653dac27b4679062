// Table drawer selection and the calls into it.
#include "tables/table_output.h"

#include "renderer/instance_state.h"
#include "renderer/renderer_operations.h"
#include "tables/html_table.h"
#include "tables/terminal_table.h"

namespace tavlo {

TableTarget table_target(Renderer *renderer, const Sink *sink) {
    TableTarget target{renderer, sink, TableDrawer::none, false, false};
    // Only this library's renderers draw tables. HTML pages always hold the
    // whole table.
    if (renderer == nullptr || renderer->write_token != &write_token || renderer->state == nullptr) {
        return target;
    }
    const InstanceState &state = *renderer->state;
    target.fixed_columns = state.options.table_buffer == TABLE_BUFFER_ROW;
    if (state.format == FORMAT_ANSI) {
        target.drawer = TableDrawer::terminal;
        target.row_buffering = target.fixed_columns;
    } else if (state.format == FORMAT_HTML) {
        target.drawer = TableDrawer::html;
    }
    return target;
}

Status output_table(const TableTarget &target, TableModel &table, TableWork &work,
                    bool ending_line_empty) {
    switch (target.drawer) {
    case TableDrawer::terminal:
        return draw_table(table, work, *target.renderer->state, target.sink, ending_line_empty);
    case TableDrawer::html:
        return write_html_table(table, work, *target.renderer->state, target.sink,
                                ending_line_empty);
    case TableDrawer::none:
        break;
    }
    return STATUS_OK;
}

Status output_first_rows(const TableTarget &target, TableModel &table, TableWork &work) {
    switch (target.drawer) {
    case TableDrawer::terminal:
        return draw_table_start(table, work, *target.renderer->state, target.sink);
    case TableDrawer::html:  // always the whole table
    case TableDrawer::none:
        break;
    }
    return STATUS_OK;
}

Status output_row(const TableTarget &target, TableModel &table, TableWork &work,
                  std::string_view row) {
    switch (target.drawer) {
    case TableDrawer::terminal:
        return draw_table_row(table, work, *target.renderer->state, target.sink, row);
    case TableDrawer::html:  // always the whole table
    case TableDrawer::none:
        break;
    }
    return STATUS_OK;
}

Status output_table_close(const TableTarget &target, TableModel &table, TableWork &work,
                          bool ending_line_empty) {
    switch (target.drawer) {
    case TableDrawer::terminal:
        return close_table(table, work, *target.renderer->state, target.sink, ending_line_empty);
    case TableDrawer::html:  // always the whole table
    case TableDrawer::none:
        break;
    }
    return STATUS_OK;
}

}  // namespace tavlo
