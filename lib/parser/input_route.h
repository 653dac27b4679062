// The stage between the front-matter filter and the block parser.
//
// Every byte of the document (after front matter) passes through here, one
// source read at a time, so a layer that cares about read boundaries or
// holds whole lines can sit in front of the block parser. Today the bytes
// go straight to feed_bytes; the table layer takes over this stage.
#pragma once

#include <cstddef>

#include "parser/block_parser.h"

namespace tavlo {

struct InputRoute {
    BlockParser *blocks;
};

void route_begin(InputRoute &route, BlockParser &blocks);
// One read's worth of document bytes, in order.
Status route_read(InputRoute &route, const char *bytes, std::size_t length);
// End of input: whatever the stage still holds goes to the block parser.
Status route_end(InputRoute &route);
// Releases what the stage owns (also after a failure).
void route_release(InputRoute &route);

}  // namespace tavlo
