// Terminal renderer fields of RenderState: block context, line state, style
// carry, word buffer and code-line buffer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavlo {

struct TerminalFields {
    // Filled in by the terminal renderer.
    int32_t placeholder_terminal_;
};

}  // namespace tavlo
