// The emitter: set-up and release, the scratch buffer with its growth rules
// and the writes to the sink.
#include "core/emitter.h"

#include <cstdint>
#include <cstring>

#include "core/sink_io.h"

namespace tavlo {
namespace {

// Points the scratch buffer at the emitter's embedded array. The array is fixed, so
// scratch_reserve never grows it, and not owned, so emitter_release never frees it.
void use_builtin(Emitter &emitter) {
    ScratchBuffer &scratch = emitter.scratch;
    scratch.data = emitter.builtin_scratch;
    scratch.length = 0;
    scratch.capacity = kBuiltinScratchSize;
    scratch.maximum = kBuiltinScratchSize;
    scratch.fixed = true;
    scratch.owned = false;
    scratch.growable = false;
    scratch.pooled = false;
}

// Called first by every entry point that touches the scratch buffer, so a buffer with no data
// falls back to the builtin array.
void ensure_buffer(Emitter &emitter) {
    if (!emitter.scratch.data) use_builtin(emitter);
}

// One sink write of the piece, then one trace call; ok only when both
// succeed.
Result write_and_trace(Emitter &emitter, const char *bytes, std::size_t length) {
    // A failed sink write marks the emitter as failed and skips both the watch and the trace.
    if (sink_write_bytes(emitter.sink, bytes, length) != 0) {
        emitter.sink_failed = true;
        return Result::failed;
    }
    const EmitWatch &watch = emitter.watch;
    if (watch.seen && std::memchr(bytes, watch.mark, length) != nullptr) {
        watch.seen(watch.user, bytes, length);
    }
    const TraceHook &trace = emitter.trace;
    // The write succeeds when no trace hook is set or the hook returns 0.
    return result_of(!trace.emit || trace.emit(trace.user, emitter.trace_format, bytes, length) == 0);
}

// The pieces that wait go to the sink in one write; the piece being
// assembled after them moves to the front.
Result write_held(Emitter &emitter) {
    // `held` counts bytes at the front that were flushed while holding. After they are written,
    // the piece behind them slides down. Example: length 300 and held 256 write 256 bytes and move
    // 44 to offset 0. The shift happens even when the write fails.
    ScratchBuffer &scratch = emitter.scratch;
    const std::size_t held = emitter.held;
    if (held == 0) return Result::ok;
    emitter.held = 0;
    const Result rc = write_and_trace(emitter, scratch.data, held);
    scratch.length -= held;
    std::memmove(scratch.data, scratch.data + held, scratch.length);
    return rc;
}

// The caller's buffer with the caller's flags, or a pool block.
bool set_up_scratch(Emitter &emitter, const RendererOptions &options) {
    ScratchBuffer &scratch = emitter.scratch;
    scratch.length = 0;
    scratch.maximum = options.scratch_maximum;
    // A caller's buffer is used only when its capacity is nonzero. If it is growable but not
    // owned, growth copies it into a pool block instead of reallocating it.
    if (options.scratch_buffer && options.scratch_capacity) {
        scratch.data = static_cast<char *>(options.scratch_buffer);
        scratch.capacity = options.scratch_capacity;
        scratch.fixed = options.scratch_fixed != 0;
        scratch.owned = options.scratch_owned != 0;
        scratch.growable = !scratch.fixed;
        scratch.pooled = false;
        return true;
    }
    // Otherwise the first pool block takes the smaller of scratch_initial and scratch_maximum.
    std::size_t capacity = options.scratch_initial < options.scratch_maximum
                               ? options.scratch_initial
                               : options.scratch_maximum;
    void *data = pool_allocate(emitter.pool, capacity);
    if (!data) return false;
    scratch.data = static_cast<char *>(data);
    scratch.capacity = capacity;
    scratch.fixed = false;
    scratch.owned = true;
    scratch.growable = true;
    scratch.pooled = true;
    return true;
}

}  // namespace

// The pool gets its hooks and limits before set_up_scratch allocates from it. If that allocation
// fails, the pool is drained before false is returned.
bool emitter_init(Emitter &emitter, const AllocatorHooks &hooks, const RendererOptions &options,
                  int32_t trace_format) {
    emitter.caller_hooks = hooks;
    emitter.pool.hooks = hooks;
    emitter.pool.max_cached = options.pool_max_cached;
    emitter.pool.max_block = options.pool_max_block;
    emitter.pool_view = pool_hooks(emitter.pool);
    emitter.trace = options.trace;
    emitter.trace_format = trace_format;
    if (set_up_scratch(emitter, options)) return true;
    pool_drain(emitter.pool);
    return false;
}

// Frees an owned, non-builtin buffer back where it came from: a pool block to the pool, a caller's
// buffer through the caller's hooks with its capacity. The reset state then makes later use fall
// back to the builtin array.
void emitter_release(Emitter &emitter) {
    ScratchBuffer &scratch = emitter.scratch;
    if (scratch.owned && scratch.data && scratch.data != emitter.builtin_scratch) {
        if (scratch.pooled) {
            pool_release(emitter.pool, scratch.data);
        } else {
            mem_release(emitter.caller_hooks, scratch.data, scratch.capacity);
        }
    }
    scratch = ScratchBuffer{};
    emitter.held = 0;
    emitter.holding = false;
    pool_drain(emitter.pool);
}

// Always returns failed, so a caller can return its result directly.
Result record_failure(Emitter &emitter, Status status, const char *message) {
    set_error_text(emitter.last_error, message);
    emitter.failure_status = status;
    return Result::failed;
}

Result record_out_of_memory(Emitter &emitter) {
    return record_failure(emitter, STATUS_OUT_OF_MEMORY, "out of memory");
}

void clear_failure(Emitter &emitter) {
    set_error_text(emitter.last_error, nullptr);
    emitter.failure_status = STATUS_OK;
}

// Succeeds at once when `needed` fits both the capacity and the maximum, where 0 means no maximum.
// Otherwise it fails when `needed` exceeds the maximum, the buffer is fixed, or a non-builtin
// buffer may not grow.
Result scratch_reserve(Emitter &emitter, std::size_t needed) {
    ensure_buffer(emitter);
    ScratchBuffer &scratch = emitter.scratch;
    if (needed <= scratch.capacity && (scratch.maximum == 0 || needed <= scratch.maximum)) return Result::ok;
    const bool builtin = scratch.data == emitter.builtin_scratch;
    if ((scratch.maximum != 0 && needed > scratch.maximum) || scratch.fixed ||
        (!builtin && !scratch.growable)) {
        return record_failure(emitter, STATUS_OUT_OF_MEMORY, kScratchFullMessage);
    }

    // Doubles from the current capacity, clamped to the maximum; past SIZE_MAX/2 it jumps straight
    // to `needed`. Example: capacity 256, needed 700 and maximum 800 give 512, then 1024 clamped
    // to 800.
    std::size_t capacity = scratch.capacity ? scratch.capacity : kBuiltinScratchSize;
    while (capacity < needed) {
        capacity = capacity > SIZE_MAX / 2 ? needed : capacity * 2;
        if (scratch.maximum != 0 && capacity > scratch.maximum) capacity = scratch.maximum;
    }

    void *data = nullptr;
    // An owned buffer is reallocated where it came from. A builtin or unowned buffer is copied,
    // `length` bytes only, into a new pool block.
    if (scratch.owned && !builtin) {
        data = scratch.pooled
                   ? pool_reallocate(emitter.pool, scratch.data, capacity)
                   : mem_reallocate(emitter.caller_hooks, scratch.data, scratch.capacity, capacity);
    } else {
        data = pool_allocate(emitter.pool, capacity);
        if (data) {
            std::memcpy(data, scratch.data, scratch.length);
            scratch.pooled = true;
        }
    }
    if (!data) return record_out_of_memory(emitter);
    scratch.data = static_cast<char *>(data);
    scratch.capacity = capacity;
    scratch.owned = true;
    scratch.growable = true;
    return Result::ok;
}

// Clearing drops only the piece being assembled; bytes held at the front stay.
void scratch_clear_slow(Emitter &emitter) {
    ensure_buffer(emitter);
    emitter.scratch.length = emitter.held;
}

// A zero length succeeds even with null bytes. Null bytes with a nonzero length fail without
// recording an error.
Result scratch_append_slow(Emitter &emitter, const void *bytes, std::size_t length) {
    if (length == 0) return Result::ok;
    if (!bytes) return Result::failed;
    ensure_buffer(emitter);
    ScratchBuffer &scratch = emitter.scratch;
    if (length > SIZE_MAX - scratch.length) return Result::failed;
    // Pieces that wait never make the buffer grow past its maximum.
    if (emitter.held > 0 && scratch.maximum != 0 && scratch.length + length > scratch.maximum) {
        TAVLO_TRY(write_held(emitter));
    }
    TAVLO_TRY(scratch_reserve(emitter, scratch.length + length));
    std::memcpy(scratch.data + scratch.length, bytes, length);
    scratch.length += length;
    return Result::ok;
}

Result scratch_append_text(Emitter &emitter, const char *text) {
    if (!text || *text == '\0') return Result::ok;
    return scratch_append(emitter, text, std::strlen(text));
}

// Holding is chosen only with no trace hook and a non-fixed buffer that can reach 4*kHeldWrite
// bytes, either by growth or by its capacity.
bool hold_pieces(Emitter &emitter) {
    ensure_buffer(emitter);
    const ScratchBuffer &scratch = emitter.scratch;
    // Room for the pieces that wait and the largest piece after them.
    constexpr std::size_t kRoom = 4 * kHeldWrite;
    emitter.holding = emitter.trace.emit == nullptr && !scratch.fixed &&
                      (scratch.maximum == 0 || scratch.maximum >= kRoom) &&
                      (scratch.growable || scratch.capacity >= kRoom);
    return emitter.holding;
}

Result release_held_pieces(Emitter &emitter) {
    emitter.holding = false;
    if (!emitter.sink_failed) return write_held(emitter);
    // Nothing more goes to a sink that failed.
    emitter.held = 0;
    emitter.scratch.length = 0;
    return Result::failed;
}

// While holding, a flush only marks the whole buffer as held and writes once held reaches
// kHeldWrite, so small pieces share one sink write. Otherwise the content is written once, and the
// length is reset even on failure.
Result scratch_flush_slow(Emitter &emitter) {
    ensure_buffer(emitter);
    ScratchBuffer &scratch = emitter.scratch;
    if (emitter.holding) {
        emitter.held = scratch.length;
        return emitter.held >= kHeldWrite ? write_held(emitter) : Result::ok;
    }
    if (scratch.length == 0) return Result::ok;
    Result result = Result::failed;
    // The bytes are already in the buffer. The reserve only confirms the buffer may hold this
    // length; if it fails, nothing is written and the content is dropped.
    if (scratch_holds(scratch, scratch.length) || !failed(scratch_reserve(emitter, scratch.length))) {
        result = write_and_trace(emitter, scratch.data, scratch.length);
    }
    scratch.length = 0;
    return result;
}

Result emit_bytes(Emitter &emitter, const void *bytes, std::size_t length) {
    if (emitter.holding) {
        if (length == 0) return Result::ok;
        ScratchBuffer &scratch = emitter.scratch;
        // A small piece waits with the others. A large one, or one from the
        // buffer itself, goes out from where it is, after what waits.
        const auto at = reinterpret_cast<std::uintptr_t>(bytes);
        const auto start = reinterpret_cast<std::uintptr_t>(scratch.data);
        // A piece that lies inside the buffer would be overwritten by the append, so it takes the
        // direct path.
        if (length <= kHeldWrite && (at < start || at >= start + scratch.capacity)) {
            scratch.length = emitter.held;
            TAVLO_TRY(scratch_append(emitter, bytes, length));
            return scratch_flush(emitter);
        }
        TAVLO_TRY(write_held(emitter));
    }
    // A zero-length piece still reaches the sink as a zero-byte write.
    if (length == 0) return result_of(sink_write_bytes(emitter.sink, bytes, 0) == 0);
    if (!bytes) return Result::failed;
    ensure_buffer(emitter);
    ScratchBuffer &scratch = emitter.scratch;
    // The piece goes out from where it is: the buffer only has to be able
    // to hold it, as every piece must. A piece inside the buffer itself fits
    // without growth, so it stays where it is.
    scratch.length = 0;
    if (!scratch_holds(scratch, length) && failed(scratch_reserve(emitter, length))) return Result::failed;
    return write_and_trace(emitter, static_cast<const char *>(bytes), length);
}

// A null text succeeds without touching the sink. An empty text goes on to emit_bytes as a
// zero-length piece.
Result emit_text(Emitter &emitter, const char *text) {
    if (!text) return Result::ok;
    return emit_bytes(emitter, text, std::strlen(text));
}

}  // namespace tavlo
