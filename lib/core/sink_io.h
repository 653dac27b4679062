// Sink write helpers and the in-memory source and sink used by render_cstr.
#pragma once

#include <cstddef>

#include "core/byte_buffer.h"
#include "tavlo.h"

namespace tavlo {

// Calls the sink's write when the sink and its write function exist and the
// bytes exist or length is 0; otherwise -1. Returns the sink's result.
int sink_write_bytes(const Sink *sink, const void *bytes, std::size_t length);
// A missing text writes nothing and succeeds; a missing sink is -1.
int sink_write_text(const Sink *sink, const char *text);

struct StringSource {
    const char *text;
    std::size_t length;
    std::size_t position;
};
Source string_source(StringSource &source);

// Output of render_cstr: always zero-terminated; capacity starts at 256 and
// doubles; a failed growth sets `failed`.
struct StringBuilder {
    AllocatorHooks hooks;
    ByteBuffer bytes;
    bool failed;
};
Sink string_builder_sink(StringBuilder &builder);
int string_builder_write(StringBuilder &builder, const void *bytes, std::size_t length);

}  // namespace tavlo
