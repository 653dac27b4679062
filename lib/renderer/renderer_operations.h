// The operations of the renderer handle, in table order (render, render_cstr
// and free_string are in one_call_render.h).
#pragma once

#include "renderer/one_call_render.h"
#include <cstddef>

#include "tavlo.h"

namespace tavlo {

Status write_token(Renderer *renderer, const token *tok, const Sink *sink);
Status finish(Renderer *renderer, const Sink *sink);
// `length` one-byte tokens of `kind` (TOKEN_TEXT or TOKEN_CODE_TEXT) in one
// call, offered to the parser that render creates.
Status write_byte_run(Renderer *renderer, int32_t kind, const char *bytes, std::size_t length,
                      const Sink *sink);
const char *last_error(Renderer *renderer);
void destroy(Renderer *renderer);

}  // namespace tavlo
