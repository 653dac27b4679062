// The parser's private state block.
#pragma once

#include "core/error_text.h"
#include "parser/block_parser.h"
#include "tavlo.h"

struct ParserState {
    RendererOptions options;      // copy of the creator's options (zero when none)
    AllocatorHooks hooks;         // every allocation of the parse
    char last_error[tavlo::kErrorTextSize];
    tavlo::BlockState block;
    tavlo::DirectWriters direct;    // handed to the block parser of each parse
    bool pass_fence_info;           // likewise (BlockParser::pass_fence_info)
};
