// The input stage: the table layer in front of the block parser.
#include "parser/input_route.h"

namespace tavlo {

void route_begin(InputRoute &route, BlockParser &blocks) { table_layer_begin(route.tables, blocks); }

Status route_read(InputRoute &route, const char *bytes, std::size_t length) {
    return table_feed(route.tables, bytes, length);
}

Status route_end(InputRoute &route) { return table_end(route.tables); }

void route_release(InputRoute &route) { table_layer_release(route.tables); }

}  // namespace tavlo
