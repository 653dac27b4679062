// The Sink over the output file: direct descriptor writes, retried until
// every byte is written.
#pragma once

#include <cstddef>
#include <cstdio>

#include "tavlo.h"

namespace tavlo::cli {

// The Sink write function; `user` is the output FILE*. 0 or -1.
int output_sink_write(void *user, const void *bytes, std::size_t length);

inline Sink make_sink(std::FILE *stream) { return Sink{stream, output_sink_write}; }

}  // namespace tavlo::cli
