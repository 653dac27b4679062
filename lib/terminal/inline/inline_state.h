// Inline scanner fields of RenderState.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavlo {

struct InlineFields {
    // Filled in by the inline formatter.
    int32_t placeholder_inline_;
};

}  // namespace tavlo
