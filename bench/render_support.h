// A Source over a string and a Sink that only counts, shared by the
// rendering benchmarks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "tavlo.h"

namespace tavlo::bench {

struct Reader {
    const std::string *text;
    std::size_t position;
};

inline size_t read_chunk(void *user, void *buffer, size_t capacity, int *) {
    auto *r = static_cast<Reader *>(user);
    const std::size_t n = std::min(capacity, r->text->size() - r->position);
    std::memcpy(buffer, r->text->data() + r->position, n);
    r->position += n;
    return n;
}

struct Discard {
    std::size_t bytes = 0;
    std::size_t writes = 0;
};

inline int discard_write(void *user, const void *, size_t length) {
    auto *d = static_cast<Discard *>(user);
    d->bytes += length;
    d->writes += 1;
    return 0;
}

}  // namespace tavlo::bench
