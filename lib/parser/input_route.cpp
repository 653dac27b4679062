// Pass-through stage: no line is held, every byte goes to the block parser.
#include "parser/input_route.h"

namespace tavlo {

void route_begin(InputRoute &route, BlockParser &blocks) { route.blocks = &blocks; }

Status route_read(InputRoute &route, const char *bytes, std::size_t length) {
    return feed_bytes(*route.blocks, bytes, length);
}

Status route_end(InputRoute &) { return STATUS_OK; }

void route_release(InputRoute &) {}

}  // namespace tavlo
