// Growth, append and release of byte buffers.
#include "core/byte_buffer.h"

#include <cstdint>
#include <cstring>


namespace tavlo {

// Capacity starts at the current one, else at first, else at 1, and doubles. For example, 0 with
// first 64 and needed 200 grows 64, 128, 256. Near SIZE_MAX it jumps straight to needed.
bool buffer_grow(ByteBuffer &buffer, AllocatorHooks &hooks, std::size_t needed,
                 std::size_t first) {
    if (needed <= buffer.capacity) return true;
    std::size_t capacity = buffer.capacity ? buffer.capacity : (first ? first : 1);
    while (capacity < needed) {
        capacity = capacity > SIZE_MAX / 2 ? needed : capacity * 2;
    }
    // On failure, data and capacity stay as they were.
    void *data = mem_reallocate(hooks, buffer.data, buffer.capacity, capacity);
    if (!data) return false;
    buffer.data = static_cast<char *>(data);
    buffer.capacity = capacity;
    return true;
}

bool buffer_append_grown(ByteBuffer &buffer, AllocatorHooks &hooks, const void *bytes,
                         std::size_t length, std::size_t first) {
    if (length == 0) return true;
    if (!bytes) return false;
    // Keeps length plus the trailing NUL from overflowing.
    if (length > SIZE_MAX - 1 - buffer.length) return false;
    if (!buffer_reserve(buffer, hooks, buffer.length + length + 1, first)) return false;
    std::memcpy(buffer.data + buffer.length, bytes, length);
    buffer.length += length;
    buffer.data[buffer.length] = '\0';
    return true;
}

void buffer_release(ByteBuffer &buffer, AllocatorHooks &hooks) {
    // mem_release ignores null data, and the reset fields leave the buffer ready for reuse.
    mem_release(hooks, buffer.data, buffer.capacity);
    buffer.data = nullptr;
    buffer.length = 0;
    buffer.capacity = 0;
}

}  // namespace tavlo
