// A Source over fuzz input that hands out reads of the sizes given, in
// turn: the same document cut into reads in many ways.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tavlo.h"

namespace tavlo::fuzz {

struct SplitSource {
    const uint8_t *data;
    std::size_t length;
    std::vector<std::size_t> sizes;
    std::size_t position = 0;
    std::size_t turn = 0;

    Source source() {
        Source s{};
        s.user = this;
        s.read = [](void *user, void *buffer, size_t capacity, int *) -> size_t {
            auto *self = static_cast<SplitSource *>(user);
            std::size_t n = self->sizes[self->turn++ % self->sizes.size()];
            if (n > capacity) n = capacity;
            if (n > self->length - self->position) n = self->length - self->position;
            std::memcpy(buffer, self->data + self->position, n);
            self->position += n;
            return n;
        };
        return s;
    }
};

// Read sizes taken from the input: byte 0 gives their number n (n % 8 + 1),
// the next n bytes the sizes (0 counts as 1). Returns false when the input
// is too short; `used` is the number of bytes taken.
inline bool read_sizes(const uint8_t *data, std::size_t size, std::vector<std::size_t> &sizes,
                       std::size_t &used) {
    if (size == 0) return false;
    const std::size_t count = data[0] % 8 + 1;
    if (size < 1 + count) return false;
    sizes.clear();
    for (std::size_t i = 0; i < count; ++i) sizes.push_back(data[1 + i] == 0 ? 1 : data[1 + i]);
    used = 1 + count;
    return true;
}

}  // namespace tavlo::fuzz
