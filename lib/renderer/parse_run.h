// One document's pass through the parser: the front-matter filter, the table
// layer and the block parser, fed the document's bytes in order and then
// ended. The pull parser feeds it from its source's reads, the push parser
// from its caller's ranges; both give the same tokens for the same bytes.
#pragma once

#include <cstddef>

#include "core/owned_buffer.h"
#include "parser/block_parser.h"
#include "parser/front_matter.h"
#include "renderer/parser_state.h"
#include "tables/table_layer.h"
#include "tavlo.h"

namespace tavlo {

// Working records of one parse; released however the parse ends.
struct ParseRun {
    ParserState &state;
    BlockParser blocks;
    TableLayer tables;       // in front of the block parser
    OwnedBuffer front;       // the buffered start of the input while front matter is undecided
    FrontMatterScan scan;
    bool deciding;           // front matter not decided yet

    // Starts a document that drives `renderer` into `sink`; state.block must
    // be fresh.
    ParseRun(ParserState &s, Renderer *renderer, const Sink *sink);
    ParseRun(const ParseRun &) = delete;
    ParseRun &operator=(const ParseRun &) = delete;
    ~ParseRun();

    Status fail(Status status, const char *message);
};

// The next bytes of the document, in pieces of any size. Returns 0, or the
// first failure (the parser's message set where it is the parser's own).
Status parse_feed(ParseRun &run, const char *bytes, std::size_t length);
// End of input: closes what is open, emits TOKEN_DOCUMENT_END and calls the
// renderer's finish.
Status parse_end(ParseRun &run);

}  // namespace tavlo
