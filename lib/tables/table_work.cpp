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
}

}  // namespace tavlo
