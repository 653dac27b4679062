// The Sink over the output file: direct descriptor writes, retried until
// every byte is written.
#pragma once

#include <cstddef>
#include <cstdio>

#include "tavlo.h"

namespace tavlo::cli {

struct OutputTarget {
    std::FILE *stream = nullptr;
    int error = 0;  // error number of the last failed write; 0: none
};

// The Sink write function; `user` is an OutputTarget. 0, or -1 with the
// system's error number kept in the target.
int output_sink_write(void *user, const void *bytes, std::size_t length);

inline Sink make_sink(OutputTarget &target) { return Sink{&target, output_sink_write}; }

}  // namespace tavlo::cli
