// Set-up and release of the table drawing's working memory.
#include "tables/table_work.h"


namespace tavlo {

// The work is first reset to its value-initialised state and then given the hooks. That hook
// pointer also marks it as initialised for table_work_release. Each column buffer and both
// kept-cell arrays are bound to the same hooks.
void table_work_init(TableWork &work, AllocatorHooks *hooks) {
    work = TableWork{};
    work.hooks = hooks;
    scanner_init(work.scanner, hooks);
    cell_renderer_init(work.cells, hooks);
    for (OwnedBuffer &rendered : work.rendered) rendered.use(*hooks);
    work.kept.bytes.use(*hooks);
    work.kept.ends.use(*hooks);
}

void table_work_release(TableWork &work) {
    // Release ends by resetting the work, which nulls hooks, so a second release, or one without
    // init, returns here and does nothing.
    if (work.hooks == nullptr) return;
    cell_renderer_release(work.cells);
    layout_work_release(work.layout, *work.hooks);
    work = TableWork{};  // the buffers go back with the old value
}

namespace {

// The count passed with every push_back of a kept cell end.
constexpr std::size_t kKeptEndsFirstCount = 64;

}  // namespace

void keep_cells_begin(TableWork &work, std::size_t columns) {
    work.kept.bytes.clear();
    work.kept.ends.clear();
    work.kept.columns = columns;
    work.kept.rows = 0;
}

bool keep_cell_end(TableWork &work) {
    KeptCells &kept = work.kept;
    // The end offset is the current size of kept.bytes, so the cell covers whatever bytes were
    // appended since the previous end.
    return !failed(kept.ends.push_back(kept.bytes.size(), kKeptEndsFirstCount));
}

bool keep_row_end(TableWork &work) {
    KeptCells &kept = work.kept;
    // Missing cells get an end equal to the current byte size, which makes them empty. Example:
    // with 3 columns and 1 finished row (3 ends), a second row ended after one cell has 4 ends.
    // The loop adds 2 more, giving 6.
    while (kept.ends.size() < (kept.rows + 1) * kept.columns) {
        if (!keep_cell_end(work)) return false;
    }
    ++kept.rows;
    return true;
}

std::string_view kept_cell(const TableWork &work, std::size_t row, std::size_t column) {
    const KeptCells &kept = work.kept;
    // Cells are stored row after row, so the index is row times columns plus column. A cell starts
    // at the previous cell's end, or at 0 for the very first cell. Row and column must be below
    // the kept counts.
    const std::size_t index = row * kept.columns + column;
    const std::size_t begin = index == 0 ? 0 : kept.ends[index - 1];
    return {kept.bytes.data() + begin, kept.ends[index] - begin};
}

}  // namespace tavlo
