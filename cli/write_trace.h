// The write trace: every emission of the terminal renderer as one NDJSON
// record with the bytes in base64.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "tavlo.h"

namespace tavlo::cli {

struct WriteTrace {
    std::FILE *stream = nullptr;
    unsigned long seq = 0;  // number of the last record written
    int error = 0;          // error number of the last failed record; 0: none
};

// The TraceHook emit function; `user` is a WriteTrace. Writes one record
// and flushes it; -1 when a write or the flush fails.
int write_trace_emit(void *user, int format, const void *bytes, std::size_t length);

inline TraceHook make_trace_hook(WriteTrace &trace) { return TraceHook{&trace, write_trace_emit}; }

// Standard base64 (RFC 4648) with "=" padding and no line breaks.
std::string base64_encode(std::string_view bytes);

}  // namespace tavlo::cli
