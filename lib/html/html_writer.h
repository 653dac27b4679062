// HTML output: document frame and translation of captured terminal output.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tavlo.h"

struct RenderState;

namespace tavlo {

struct HtmlWriter {
    int32_t placeholder_html_;
};

// Each returns 0 or a non-zero failure (-1 for a failed write).
int html_begin(RenderState &state, const Sink *sink);
int html_write_token(RenderState &state, const token &tok, const Sink *sink);
Status html_finish(RenderState &state, const Sink *sink);
void html_reset_document(RenderState &state);
void html_release(RenderState &state);

}  // namespace tavlo
