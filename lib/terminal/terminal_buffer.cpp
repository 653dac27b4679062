// Growable buffers of the terminal renderer.
#include "terminal/terminal_buffer.h"

#include "core/render_state.h"

namespace tavlo {

bool grow_terminal_buffer(RenderState &state, char *&data, uint64_t &capacity, uint64_t needed,
                          std::size_t first) {
    if (needed <= capacity) return true;
    // Sizes double from `first`, or from the current capacity: with capacity 0, first 64 and
    // needed 200, next goes 64, 128, 256.
    uint64_t next = capacity == 0 ? first : capacity;
    while (next < needed) {
        // Stops before the doubling could wrap past UINT64_MAX.
        if (next > (UINT64_MAX >> 1)) {
            set_error_text(state.last_error, "out of memory");
            return false;
        }
        next *= 2;
    }
    // An empty buffer is allocated afresh; an existing one is reallocated with its old size. On
    // failure, `data` and `capacity` are left untouched.
    void *block = data == nullptr
                      ? mem_allocate(state.pool_view, static_cast<std::size_t>(next))
                      : mem_reallocate(state.pool_view, data, static_cast<std::size_t>(capacity),
                                       static_cast<std::size_t>(next));
    if (block == nullptr) {
        set_error_text(state.last_error, "out of memory");
        return false;
    }
    data = static_cast<char *>(block);
    capacity = next;
    return true;
}

void release_terminal_buffer(RenderState &state, char *&data, uint64_t &capacity) {
    // The pool is given the capacity back as the block size, matching the size used for the
    // allocation.
    if (data != nullptr) mem_release(state.pool_view, data, static_cast<std::size_t>(capacity));
    data = nullptr;
    capacity = 0;
}

}  // namespace tavlo
