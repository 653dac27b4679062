// Whole-document rendering through a freshly created parser.
#pragma once

#include "tavlo.h"

namespace tavlo {

Status render(Renderer *renderer, const Source *source, const Sink *sink);
Status render_cstr(Renderer *renderer, const char *markdown, char **out);
// Releases a text returned by render_cstr through the renderer's caller hooks.
void free_string(Renderer *renderer, char *text);

}  // namespace tavlo
