// What the library's own renderers may ask of a parser beyond the public
// operations.
#pragma once

#include "parser/block_parser.h"
#include "tavlo.h"

namespace tavlo {

// Lets the parser hand the bytes of a code line to `writer` in runs instead
// of one TOKEN_CODE_TEXT per byte. Only for a parser whose parse is given
// the renderer that `writer` belongs to.
void parser_offer_code_runs(Parser *parser, CodeRunWriter writer);

}  // namespace tavlo
