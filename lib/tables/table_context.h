// What terminal table drawing reads of the renderer it draws for.
#pragma once

#include <cstdint>

#include "tavlo.h"

struct RenderState;

namespace tavlo {

struct Theme;

struct TableContext {
    const RendererOptions &options;  // normalised
    const Theme *theme;
    // Columns available before the left margin is taken off.
    int32_t working_width;
    RenderState &terminal;  // the renderer whose block layout the table joins
};

}  // namespace tavlo
