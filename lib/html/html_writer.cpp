// HTML output. For now a document is empty: the head and closing markup and
// the translation of terminal output are written by later work.
#include "html/html_writer.h"

#include "core/render_state.h"

namespace tavlo {

int html_begin(RenderState &state, const Sink *) {
    state.head_written = 1;
    return 0;
}

int html_write_token(RenderState &, const token &, const Sink *) { return 0; }

Status html_finish(RenderState &state, const Sink *sink) {
    if (!state.head_written && html_begin(state, sink) != 0) {
        return fail_write(state, "sink write failed");
    }
    return STATUS_OK;
}

void html_reset_document(RenderState &state) { state.html = HtmlWriter{}; }

void html_release(RenderState &) {}

}  // namespace tavlo
