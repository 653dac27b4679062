// What the library's own renderers may ask of a parser beyond the public
// operations.
#pragma once

#include "parser/block_parser.h"
#include "tavlo.h"

namespace tavlo {

// Lets the parser hand runs of text and code bytes, and its tokens, to the
// renderer's direct writers instead of its write_token. Only for a parser
// whose parse is given the renderer that `direct` belongs to.
void parser_offer_direct_writers(Parser *parser, DirectWriters direct);
// Makes a code fence's TOKEN_CODE_START carry its info string (by default it
// carries none).
void parser_pass_fence_info(Parser *parser, bool pass);

}  // namespace tavlo
