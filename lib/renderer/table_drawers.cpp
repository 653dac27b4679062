// The formats' table drawers: the drawing calls with the instance's context,
// and a failure recorded as the renderer records a failed token.
#include "renderer/table_drawers.h"

#include "renderer/instance_state.h"
#include "tables/html_table.h"
#include "tables/table_context.h"
#include "tables/terminal_table.h"

namespace tavlo {
namespace {

// Maps a drawing status onto the instance's failure recording. Out of memory goes through
// fail_reset, and any other non-OK status is reported as a sink write failure.
Status settle(InstanceState &instance, Status status) {
    if (status == STATUS_OK) return STATUS_OK;
    if (status == STATUS_OUT_OF_MEMORY) return fail_reset(instance, status, "out of memory");
    return fail_write(instance, "sink write failed");
}

// A table drawn between two tokens: what the terminal renderer settled
// before it may not be settled after it.
TableContext context_of(InstanceState &instance) {
    instance.terminal.quote.settled = QuoteSettled::nothing;
    // A fresh context is built for each drawing call from the instance's options, theme, working
    // width and terminal renderer.
    return TableContext{instance.options, instance.theme, instance.working_width, instance.terminal};
}

}  // namespace

Status TerminalTableDrawer::whole_table(TableModel &table, TableWork &work, const Sink *sink,
                                        bool ending_line_empty) {
    TableContext context = context_of(instance_);
    return settle(instance_, draw_table(table, work, context, sink, ending_line_empty));
}

Status TerminalTableDrawer::first_rows(TableModel &table, TableWork &work, const Sink *sink) {
    TableContext context = context_of(instance_);
    return settle(instance_, draw_table_start(table, work, context, sink));
}

Status TerminalTableDrawer::row(TableModel &table, TableWork &work, const Sink *sink,
                                std::string_view row) {
    TableContext context = context_of(instance_);
    return settle(instance_, draw_table_row(table, work, context, sink, row));
}

Status TerminalTableDrawer::close(TableModel &table, TableWork &work, const Sink *sink,
                                  bool ending_line_empty) {
    TableContext context = context_of(instance_);
    return settle(instance_, close_table(table, work, context, sink, ending_line_empty));
}

Status HtmlTableDrawer::whole_table(TableModel &table, TableWork &work, const Sink *sink,
                                    bool ending_line_empty) {
    // The same reset as context_of, because the HTML table is also written between two tokens.
    instance_.terminal.quote.settled = QuoteSettled::nothing;
    return settle(instance_, write_html_table(table, work, instance_.html, sink, ending_line_empty));
}

// Without the library's state, the target has no drawer and both flags false.
TableTarget table_target(Renderer *renderer, const Sink *sink) {
    TableTarget target{nullptr, sink, false, false};
    if (renderer == nullptr || renderer->state == nullptr) return target;
    InstanceState &state = *renderer->state;
    target.drawer = state.tables;
    target.fixed_columns = state.options.table_buffer == TABLE_BUFFER_ROW;
    // Row buffering needs both the per-row option and a drawer that draws rows. An HTML renderer
    // therefore gets whole tables even with TABLE_BUFFER_ROW.
    target.row_buffering = target.fixed_columns && target.drawer->draws_rows();
    return target;
}

}  // namespace tavlo
