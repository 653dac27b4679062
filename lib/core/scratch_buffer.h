// The renderer's emission buffer: every piece of terminal output is
// assembled here and handed to the sink in one write, followed by one call of
// the trace hook.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tavlo.h"

struct RenderState;

namespace tavlo {

constexpr std::size_t kBuiltinScratchSize = 512;
constexpr std::size_t kDefaultScratchInitial = 128;
constexpr std::size_t kDefaultScratchMaximum = 8192;

struct ScratchBuffer {
    char *data;
    std::size_t length;
    std::size_t capacity;
    std::size_t maximum;  // 0: unbounded
    bool owned;           // from an allocator; may be reallocated and released
    bool fixed;           // may never be replaced
    bool growable;        // data that is not the built-in area may be replaced
    bool pooled;          // from the renderer's block pool
};

// Each returns 0 or -1. Growth failures record "out of memory".
int scratch_clear(RenderState &state);
int scratch_append(RenderState &state, const void *bytes, std::size_t length);
int scratch_append_text(RenderState &state, const char *text);
int scratch_flush(RenderState &state, const Sink *sink);
// Direct path: one sink write and one trace call for the piece. Any content
// already accumulated is discarded, so callers flush first. A null state
// writes straight to the sink.
int emit_bytes(RenderState *state, const Sink *sink, const void *bytes, std::size_t length);
int emit_text(RenderState *state, const Sink *sink, const char *text);

// Makes sure the buffer can hold `needed` bytes (growth rules of the scratch
// buffer). Used by append and emit; exposed for tests.
int scratch_reserve(RenderState &state, std::size_t needed);

}  // namespace tavlo
