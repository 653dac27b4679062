// The calls into the drawer of a table target.
#include "tables/table_output.h"

namespace tavlo {

// Each of these four calls passes the target's sink to the matching drawer method and returns its
// status. With a null drawer they return STATUS_OK and write nothing, so the layer's status checks
// see success.
Status output_table(const TableTarget &target, TableModel &table, TableWork &work,
                    bool ending_line_empty) {
    if (target.drawer == nullptr) return STATUS_OK;
    return target.drawer->whole_table(table, work, target.sink, ending_line_empty);
}

Status output_first_rows(const TableTarget &target, TableModel &table, TableWork &work) {
    if (target.drawer == nullptr) return STATUS_OK;
    return target.drawer->first_rows(table, work, target.sink);
}

Status output_row(const TableTarget &target, TableModel &table, TableWork &work,
                  std::string_view row) {
    if (target.drawer == nullptr) return STATUS_OK;
    return target.drawer->row(table, work, target.sink, row);
}

Status output_table_close(const TableTarget &target, TableModel &table, TableWork &work,
                          bool ending_line_empty) {
    if (target.drawer == nullptr) return STATUS_OK;
    return target.drawer->close(table, work, target.sink, ending_line_empty);
}

}  // namespace tavlo
