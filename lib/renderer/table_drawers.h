// The table drawing of each output format, chosen when the renderer is
// created, and the table target of a parse.
#pragma once

#include <string_view>

#include "tables/table_output.h"
#include "tavlo.h"

struct InstanceState;

namespace tavlo {

// Tables as terminal text through the instance's terminal renderer, whole or
// row by row.
class TerminalTableDrawer final : public TableDrawer {
public:
    explicit TerminalTableDrawer(InstanceState &instance) : instance_(instance) {}
    bool draws_rows() const override { return true; }
    Status whole_table(TableModel &table, TableWork &work, const Sink *sink,
                       bool ending_line_empty) override;
    Status first_rows(TableModel &table, TableWork &work, const Sink *sink) override;
    Status row(TableModel &table, TableWork &work, const Sink *sink, std::string_view row) override;
    Status close(TableModel &table, TableWork &work, const Sink *sink, bool ending_line_empty) override;

private:
    InstanceState &instance_;
};

// Tables as HTML table markup in the instance's page; always whole tables.
class HtmlTableDrawer final : public TableDrawer {
public:
    explicit HtmlTableDrawer(InstanceState &instance) : instance_(instance) {}
    bool draws_rows() const override { return false; }
    Status whole_table(TableModel &table, TableWork &work, const Sink *sink,
                       bool ending_line_empty) override;
    Status first_rows(TableModel &, TableWork &, const Sink *) override { return STATUS_OK; }
    Status row(TableModel &, TableWork &, const Sink *, std::string_view) override { return STATUS_OK; }
    Status close(TableModel &, TableWork &, const Sink *, bool) override { return STATUS_OK; }

private:
    InstanceState &instance_;
};

// Where the tables of a parse that writes to `renderer` go: the table
// drawing of the renderer's format when the renderer has this library's
// state, else nowhere (table lines are then ordinary lines).
TableTarget table_target(Renderer *renderer, const Sink *sink);

}  // namespace tavlo
