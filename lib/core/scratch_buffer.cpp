// The renderer's emission buffer and its growth rules.
#include "core/scratch_buffer.h"

#include <cstdint>
#include <cstring>

#include "core/render_state.h"
#include "core/sink_io.h"

namespace tavlo {
namespace {

// Resets the buffer to the built-in area of the state. It is fixed, so scratch_reserve never grows
// it, and its ceiling is its own size: anything larger than kBuiltinScratchSize fails.
void use_builtin(RenderState &state) {
    ScratchBuffer &scratch = state.scratch;
    scratch.data = state.builtin_scratch;
    scratch.length = 0;
    scratch.capacity = kBuiltinScratchSize;
    scratch.maximum = kBuiltinScratchSize;
    scratch.fixed = true;
    scratch.owned = false;
    scratch.growable = false;
    scratch.pooled = false;
}

// Attaches the built-in area on first use, so a state whose buffer pointer is still null works
// without any setup step.
void ensure_buffer(RenderState &state) {
    if (!state.scratch.data) use_builtin(state);
}

// One sink write of the piece, then one trace call; 0 only when both succeed.
int write_and_trace(RenderState &state, const Sink *sink, const char *bytes,
                    std::size_t length) {
    if (sink_write_bytes(sink, bytes, length) != 0) return -1;
    const TraceHook &trace = state.options.trace;
    if (trace.emit && trace.emit(trace.user, state.format, bytes, length) != 0) return -1;
    return 0;
}

}  // namespace

// Returns -1 past the maximum before looking at capacity, so a request that is too large fails
// even when it would fit the current block.
int scratch_reserve(RenderState &state, std::size_t needed) {
    ensure_buffer(state);
    ScratchBuffer &scratch = state.scratch;
    if (scratch.maximum != 0 && needed > scratch.maximum) return -1;
    if (needed <= scratch.capacity) return 0;
    bool builtin = scratch.data == state.builtin_scratch;
    // A fixed buffer never changes. Any other buffer that is not the built-in area may change only
    // when it is growable.
    if (scratch.fixed || (!builtin && !scratch.growable)) return -1;

    // Doubles from the current capacity until `needed` fits, clamped to the maximum. For example,
    // with capacity 512, needed 1500 and maximum 8192, it goes 1024 and then 2048. The clamp
    // cannot stall the loop, because `needed` was already checked against the maximum.
    std::size_t capacity = scratch.capacity ? scratch.capacity : kBuiltinScratchSize;
    while (capacity < needed) {
        capacity = capacity > SIZE_MAX / 2 ? needed : capacity * 2;
        if (scratch.maximum != 0 && capacity > scratch.maximum) capacity = scratch.maximum;
    }

    void *data = nullptr;
    // An owned block is resized through the allocator it came from. The built-in area or a
    // borrowed block is copied into a new pool block instead, which is marked pooled from then on.
    if (scratch.owned && !builtin) {
        data = scratch.pooled
                   ? pool_reallocate(state.pool, scratch.data, capacity)
                   : mem_reallocate(state.caller_hooks, scratch.data, scratch.capacity, capacity);
    } else {
        data = pool_allocate(state.pool, capacity);
        if (data) {
            std::memcpy(data, scratch.data, scratch.length);
            scratch.pooled = true;
        }
    }
    if (!data) {
        set_error_text(state.last_error, "out of memory");
        return -1;
    }
    scratch.data = static_cast<char *>(data);
    scratch.capacity = capacity;
    scratch.owned = true;
    scratch.growable = true;
    return 0;
}

// Drops the content but keeps the block and its capacity.
int scratch_clear(RenderState &state) {
    ensure_buffer(state);
    state.scratch.length = 0;
    return 0;
}

int scratch_append(RenderState &state, const void *bytes, std::size_t length) {
    if (length == 0) return 0;
    if (!bytes) return -1;
    ensure_buffer(state);
    ScratchBuffer &scratch = state.scratch;
    // Rejects a length whose sum with the current length would wrap around SIZE_MAX.
    if (length > SIZE_MAX - scratch.length) return -1;
    if (scratch_reserve(state, scratch.length + length) != 0) return -1;
    std::memcpy(scratch.data + scratch.length, bytes, length);
    scratch.length += length;
    return 0;
}

int scratch_append_text(RenderState &state, const char *text) {
    if (!text || *text == '\0') return 0;
    return scratch_append(state, text, std::strlen(text));
}

// Returns the sink's or the trace's failure as -1.
int scratch_flush(RenderState &state, const Sink *sink) {
    ensure_buffer(state);
    ScratchBuffer &scratch = state.scratch;
    if (scratch.length == 0) return 0;
    int result = -1;
    if (scratch_reserve(state, scratch.length) == 0) {
        result = write_and_trace(state, sink, scratch.data, scratch.length);
    }
    // The length is reset even after a failed write, so a failed flush discards the content and
    // the next piece starts empty.
    scratch.length = 0;
    return result;
}

int emit_bytes(RenderState *state, const Sink *sink, const void *bytes, std::size_t length) {
    // A zero-length piece still goes to the sink, so a missing sink gives -1, but the trace hook
    // is not called.
    if (length == 0) return sink_write_bytes(sink, bytes, 0) == 0 ? 0 : -1;
    if (!bytes) return -1;
    // Without a state there is no buffer and no trace: only the sink sees the bytes.
    if (!state) return sink_write_bytes(sink, bytes, length) == 0 ? 0 : -1;
    ensure_buffer(*state);
    ScratchBuffer &scratch = state->scratch;
    // The piece may live in the buffer itself; it then fits without growth.
    scratch.length = 0;
    int result = -1;
    if (scratch_reserve(*state, length) == 0) {
        // The copy uses memmove because the source may overlap the buffer it is copied into.
        std::memmove(scratch.data, bytes, length);
        result = write_and_trace(*state, sink, scratch.data, length);
    }
    scratch.length = 0;
    return result;
}

int emit_text(RenderState *state, const Sink *sink, const char *text) {
    if (!text) return 0;
    return emit_bytes(state, sink, text, std::strlen(text));
}

}  // namespace tavlo
