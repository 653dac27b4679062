// Writing completed links and autolinks (with or without OSC 8 hyperlinks).
#pragma once

#include "core/result.h"
#include "tavlo.h"

struct RenderState;

namespace tavlo::inl {

// The link in link_label / link_dest; `surrounding` is the emphasis style
// around it, or nullptr. Without a destination (a reference whose
// definition has not come), the text alone in the link style.
Result write_link(RenderState &state, const char *surrounding, bool has_destination = true);
// The autolink address in link_dest.
Result write_autolink(RenderState &state, bool in_emphasis);

}  // namespace tavlo::inl
