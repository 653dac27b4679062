// Set-up and release of the table drawing's working memory.
#include "tables/table_work.h"

namespace tavlo {

void table_work_init(TableWork &work, AllocatorHooks *hooks, char *error_text) {
    work = TableWork{};
    work.hooks = hooks;
    work.error_text = error_text;
    scanner_init(work.scanner, hooks, error_text);
    cell_renderer_init(work.cells, hooks, error_text);
}

void table_work_release(TableWork &work) {
    if (work.hooks == nullptr) return;
    scanner_release(work.scanner);
    cell_renderer_release(work.cells);
    for (ByteBuffer &rendered : work.rendered) buffer_release(rendered, *work.hooks);
    layout_work_release(work.layout, *work.hooks);
    buffer_release(work.kept.bytes, *work.hooks);
    buffer_release(work.kept.ends, *work.hooks);
}

namespace {

constexpr std::size_t kKeptBytesFirstCapacity = 1024;
constexpr std::size_t kKeptEndsFirstCapacity = 64 * sizeof(std::size_t);

const std::size_t *kept_ends(const KeptCells &kept) {
    return reinterpret_cast<const std::size_t *>(kept.ends.data);
}

}  // namespace

void keep_cells_begin(TableWork &work, std::size_t columns) {
    work.kept.bytes.length = 0;
    work.kept.ends.length = 0;
    work.kept.columns = columns;
    work.kept.rows = 0;
}

bool keep_rendered_row(TableWork &work, std::size_t count) {
    KeptCells &kept = work.kept;
    for (std::size_t i = 0; i < kept.columns; ++i) {
        if (i < count) {
            const ByteBuffer &cell = work.rendered[i];
            if (!buffer_append(kept.bytes, *work.hooks, cell.data, cell.length, kKeptBytesFirstCapacity,
                               work.error_text)) {
                return false;
            }
        }
        const std::size_t end = kept.bytes.length;
        if (!buffer_append(kept.ends, *work.hooks, &end, sizeof end, kKeptEndsFirstCapacity,
                           work.error_text)) {
            return false;
        }
    }
    ++kept.rows;
    return true;
}

std::string_view kept_cell(const TableWork &work, std::size_t row, std::size_t column) {
    const KeptCells &kept = work.kept;
    const std::size_t index = row * kept.columns + column;
    const std::size_t begin = index == 0 ? 0 : kept_ends(kept)[index - 1];
    return {kept.bytes.data + begin, kept_ends(kept)[index] - begin};
}

}  // namespace tavlo
