// Growable buffers of the terminal renderer (word, code line), allocated
// from the renderer's pool view.
#pragma once

#include <cstddef>
#include <cstdint>

struct RenderState;

namespace tavlo {

// Makes room for `needed` bytes: the capacity starts at `first` and doubles.
// On failure records "out of memory" and returns false (buffer unchanged).
bool grow_terminal_buffer(RenderState &state, char *&data, uint64_t &capacity, uint64_t needed,
                          std::size_t first);
void release_terminal_buffer(RenderState &state, char *&data, uint64_t &capacity);

}  // namespace tavlo
