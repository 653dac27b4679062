// The library's growable byte buffer: bytes owned through an AllocatorHooks
// record (normally a renderer's pool view), kept NUL-terminated by append.
#pragma once

#include <cstddef>
#include <cstring>

#include "core/allocator.h"
#include "core/copy_bytes.h"

namespace tavlo {

// Growable bytes owned through an AllocatorHooks record.
struct ByteBuffer {
    char *data;
    std::size_t length;
    std::size_t capacity;
};

// Ensures capacity for `needed` bytes: the capacity starts at `first` and
// doubles until it suffices. Returns false on overflow or allocation failure
// (the buffer is then unchanged); recording the failure is the caller's part.
// The capacity check is inline; buffer_grow is the growth behind it.
bool buffer_grow(ByteBuffer &buffer, AllocatorHooks &hooks, std::size_t needed,
                 std::size_t first);
inline bool buffer_reserve(ByteBuffer &buffer, AllocatorHooks &hooks, std::size_t needed,
                           std::size_t first) {
    return needed <= buffer.capacity || buffer_grow(buffer, hooks, needed, first);
}
// Appends bytes (growing as buffer_reserve) and keeps a NUL after them.
// Zero bytes succeed without allocating; missing bytes with a length fail.
// Bytes that fit before the capacity are copied inline; buffer_append_grown
// is every other case.
bool buffer_append_grown(ByteBuffer &buffer, AllocatorHooks &hooks, const void *bytes,
                         std::size_t length, std::size_t first);
inline bool buffer_append(ByteBuffer &buffer, AllocatorHooks &hooks, const void *bytes,
                          std::size_t length, std::size_t first) {
    if (length != 0 && bytes != nullptr && length < buffer.capacity - buffer.length) {
        copy_bytes(buffer.data + buffer.length, static_cast<const char *>(bytes), length);
        buffer.length += length;
        buffer.data[buffer.length] = '\0';
        return true;
    }
    return buffer_append_grown(buffer, hooks, bytes, length, first);
}
void buffer_release(ByteBuffer &buffer, AllocatorHooks &hooks);

}  // namespace tavlo
