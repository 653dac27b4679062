// Charts in the terminal renderer: a chart token's body drawn as
// horizontal bars, vertical bars or tiles.
#pragma once

#include "tavlo.h"

struct RenderState;

namespace tavlo {

// Handles TOKEN_CHART; returns 0 or -1. One line end is owed afterwards,
// also after a failure.
int draw_chart(RenderState &state, const token &tok, const Sink *sink);

}  // namespace tavlo
