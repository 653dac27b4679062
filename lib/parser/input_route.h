// The stage between the front-matter filter and the block parser.
//
// Every byte of the document (after front matter) passes through here, one
// source read at a time. The table layer sits in this stage: it holds lines
// that may belong to a pipe table and passes everything else on to the
// block parser.
#pragma once

#include <cstddef>

#include "parser/block_parser.h"
#include "tables/table_layer.h"

namespace tavlo {

struct InputRoute {
    TableLayer tables;
};

void route_begin(InputRoute &route, BlockParser &blocks);
// One read's worth of document bytes, in order.
Status route_read(InputRoute &route, const char *bytes, std::size_t length);
// End of input: whatever the stage still holds goes to the block parser.
Status route_end(InputRoute &route);
// Releases what the stage owns (also after a failure).
void route_release(InputRoute &route);

}  // namespace tavlo
