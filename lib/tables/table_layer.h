// The table layer between the front-matter filter and the block parser.
//
// At the start of every line it holds the first bytes until it can tell
// whether the line starts with "|" (after blanks and quote markers). Such a
// line is held whole; with the extended dialect, so is a line whose first
// "|" comes within its first bytes (a header without the leading "|", which
// only a delimiter row under it makes a table); when it and the next line form a table (a header and a
// delimiter row, or two rows with the same number of cells) the layer keeps
// collecting rows and hands the table to the renderer's table drawer, whole
// at its end or row by row. Lines that turn out not to belong to a table go
// to the block parser unchanged, with their line feed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/owned_buffer.h"
#include "parser/block_parser.h"
#include "tables/table_model.h"
#include "tables/table_output.h"
#include "tables/table_work.h"

namespace tavlo {

enum class LayerMode : uint8_t {
    pass,        // bytes go to the block parser
    candidate,   // a line starting with "|" is held
    header,      // the header candidate is kept, the second line is held
    table,       // inside a table
    undecided,   // line start: only blanks and quote markers so far
    unpiped,     // extended dialect: a line that may be a header without a
                 // leading "|", held until its first "|"
};

struct TableLayer {
    BlockParser *blocks;
    AllocatorHooks *hooks;
    TableTarget target;
    LayerMode mode;
    bool at_line_start;
    bool unpiped_header;      // the header candidate has no leading "|"
    std::size_t unpiped_from;  // unpiped mode: where the held line's text starts
    OwnedBuffer line;         // the held line
    OwnedBuffer header_line;  // the header candidate as read
    TableModel table;
    TableWork work;
};

// Prepares the layer in front of `blocks` (whose hooks and error text it
// uses), drawing its tables through `target`.
void table_layer_begin(TableLayer &layer, BlockParser &blocks, const TableTarget &target);
// One read's bytes. Returns 0, 2 (out of memory) or a renderer or drawing
// status.
Status table_feed(TableLayer &layer, const char *bytes, std::size_t length);
// End of input: a table in progress is drawn, held lines are passed on.
Status table_end(TableLayer &layer);
void table_layer_release(TableLayer &layer);

}  // namespace tavlo
