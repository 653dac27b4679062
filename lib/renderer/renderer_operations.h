// The operations of the renderer handle, in table order (render, render_cstr
// and free_string are in one_call_render.h).
#pragma once

#include <cstddef>

#include "parser/block_parser.h"
#include "renderer/one_call_render.h"
#include "tavlo.h"

namespace tavlo {

Status write_token(Renderer *renderer, const token *tok, const Sink *sink);
Status finish(Renderer *renderer, const Sink *sink);
// `length` one-byte tokens of `kind` (TOKEN_TEXT or TOKEN_CODE_TEXT) in one
// call, offered to the parsers that drive this renderer.
Status write_byte_run(Renderer *renderer, int32_t kind, const char *bytes, std::size_t length,
                      const Sink *sink);
// write_byte_run and the format's token writer while the handle holds the
// renderer's own write_token, else none: a caller that put its own
// write_token in the handle sees every token.
DirectWriters direct_writers(const Renderer &renderer);
// Whether the parsers that drive this renderer pass a code fence's info
// string on (it colours code by language).
bool wants_fence_info(const Renderer &renderer);
const char *last_error(Renderer *renderer);
void destroy(Renderer *renderer);

}  // namespace tavlo
