// Copies of the short pieces the renderer assembles: a word, a space, a
// style sequence. Most are under sixteen bytes, where a call of memcpy
// costs more than the copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tavlo {

// The long copies, out of line: the short ones below stay small where they
// are inlined.
[[gnu::noinline]] inline void copy_long_bytes(char *out, const char *in, std::size_t length) {
    std::memcpy(out, in, length);
}

// Copies `length` bytes from `in` to `out`, which do not overlap. Up to
// sixteen bytes are moved as two loads and two stores that may overlap
// each other, longer pieces by memcpy.
inline void copy_bytes(char *out, const char *in, std::size_t length) {
    if (length > 16) {
        copy_long_bytes(out, in, length);
    } else if (length >= 8) {
        uint64_t head;
        uint64_t tail;
        std::memcpy(&head, in, 8);
        std::memcpy(&tail, in + length - 8, 8);
        std::memcpy(out, &head, 8);
        std::memcpy(out + length - 8, &tail, 8);
    } else if (length >= 4) {
        uint32_t head;
        uint32_t tail;
        std::memcpy(&head, in, 4);
        std::memcpy(&tail, in + length - 4, 4);
        std::memcpy(out, &head, 4);
        std::memcpy(out + length - 4, &tail, 4);
    } else if (length > 0) {
        const char first = in[0];
        const char middle = in[length / 2];
        const char last = in[length - 1];
        out[0] = first;
        out[length / 2] = middle;
        out[length - 1] = last;
    }
}

}  // namespace tavlo
