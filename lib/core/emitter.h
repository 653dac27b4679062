// The emitter: where rendered bytes leave the library. It owns the memory of
// one renderer instance (the caller's hooks and the block pool in front of
// them), the last-error text, the trace hook and the scratch buffer in which
// every piece of output is assembled and handed to the sink in one write,
// followed by one call of the trace hook. The sink is the one of the library
// call in progress, bound for that call by a BoundSink.
//
// An Emitter must not move once set up: the pool view points into it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/allocator.h"
#include "core/copy_bytes.h"
#include "core/error_text.h"
#include "core/result.h"
#include "tavlo.h"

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
    bool pooled;          // from the block pool
};

// Told of every piece the sink took that holds the byte `mark`, for a
// renderer that follows what its output leaves open (pieces without it
// change nothing the renderer follows, and are not shown).
struct EmitWatch {
    void *user;
    void (*seen)(void *user, const char *bytes, std::size_t length);
    char mark;
};

struct Emitter {
    AllocatorHooks caller_hooks;  // the caller's hooks, as given (after fill-in)
    BlockPool pool;               // built on caller_hooks
    AllocatorHooks pool_view;     // what every internal allocation uses
    TraceHook trace;
    int32_t trace_format;         // handed to the trace hook with every piece
    char last_error[kErrorTextSize];
    Status failure_status;        // set with last_error by record_failure
    ScratchBuffer scratch;
    char builtin_scratch[kBuiltinScratchSize];
    EmitWatch watch;              // none: seen is null
    bool sink_failed;             // a sink write failed since it was last cleared
    const Sink *sink = nullptr;   // of the call in progress; none between calls
    // Finished pieces may wait at the front of the scratch buffer and go to
    // the sink together (see hold_pieces); `held` is their length.
    bool holding = false;
    std::size_t held = 0;
};

// Binds the sink of one library call to the emitter for as long as the call
// runs, and restores the binding before it when the call ends: calls nest
// (the HTML writer drives a terminal renderer whose sink is its capture).
class BoundSink {
public:
    BoundSink(Emitter &emitter, const Sink *sink) : emitter_(emitter), previous_(emitter.sink) {
        emitter.sink = sink;
    }
    ~BoundSink() { emitter_.sink = previous_; }
    BoundSink(const BoundSink &) = delete;
    BoundSink &operator=(const BoundSink &) = delete;

private:
    Emitter &emitter_;
    const Sink *previous_;
};

// Sets up the pool on `hooks` with the option's limits and the scratch
// buffer from the options: the caller's buffer with the caller's flags, or a
// pool block. False when that block cannot be obtained (the pool is then
// drained).
bool emitter_init(Emitter &emitter, const AllocatorHooks &hooks, const RendererOptions &options,
                  int32_t trace_format);
// Releases the scratch buffer when the emitter owns it and drains the pool.
void emitter_release(Emitter &emitter);

// An inner failure that no sink caused, with its own status and message,
// reported by the operation in place of a write failure. Always
// Result::failed.
Result record_failure(Emitter &emitter, Status status, const char *message);
// An allocation failed: status 2 with "out of memory". Always Result::failed.
Result record_out_of_memory(Emitter &emitter);
// Forgets the recorded failure: no status, no text.
void clear_failure(Emitter &emitter);

// Recorded (with status 2) when a piece needs more room than the scratch
// buffer may take: beyond its maximum, or a buffer that must not be replaced.
inline constexpr char kScratchFullMessage[] = "scratch buffer cannot grow";

// Empties the buffer (setting up the built-in one when there is none) of
// all but the pieces that wait.
void scratch_clear_slow(Emitter &emitter);
inline void scratch_clear(Emitter &emitter) {
    if (emitter.scratch.data == nullptr) return scratch_clear_slow(emitter);
    emitter.scratch.length = emitter.held;
}
// Each of the following fails on a failed sink write or trace call, or
// records its failure: growth failures "out of memory", pieces the buffer
// may not take kScratchFullMessage.
// scratch_append (below) for a piece that does not simply fit.
Result scratch_append_slow(Emitter &emitter, const void *bytes, std::size_t length);
Result scratch_append_text(Emitter &emitter, const char *text);
// Hands what the buffer holds to the bound sink; while pieces are held
// (hold_pieces, below), only once they fill a write.
Result scratch_flush_slow(Emitter &emitter);
inline constexpr std::size_t kHeldWrite = 2048;
inline Result scratch_flush(Emitter &emitter) {
    if (emitter.holding && emitter.scratch.length < kHeldWrite) {
        emitter.held = emitter.scratch.length;
        return Result::ok;
    }
    return scratch_flush_slow(emitter);
}
// Direct path: one write to the bound sink and one trace call for the
// piece. Any content already accumulated is discarded, so callers flush
// first.
Result emit_bytes(Emitter &emitter, const void *bytes, std::size_t length);
Result emit_text(Emitter &emitter, const char *text);

// Finished pieces wait in the scratch buffer and go to the sink together,
// in writes of about kHeldWrite bytes, until release_held_pieces; for a
// caller that calls again before anything waits for the output (a parse
// between two reads). Without a trace, since the trace shows every piece;
// not for a scratch buffer too small for several pieces or that must not
// grow. Returns whether the pieces are held.
bool hold_pieces(Emitter &emitter);
// Writes what waits and ends the holding. A failed write fails, and so does
// a sink that failed before (what waits is then dropped).
Result release_held_pieces(Emitter &emitter);

// The bytes of the piece being assembled (after any pieces that wait).
inline std::size_t scratch_piece_length(const Emitter &emitter) {
    return emitter.scratch.length - emitter.held;
}

// Makes sure the buffer can hold `needed` bytes (growth rules of the scratch
// buffer). Used by append and emit; exposed for tests.
Result scratch_reserve(Emitter &emitter, std::size_t needed);

// The buffer exists and holds `needed` bytes within its maximum: nothing to
// reserve.
inline bool scratch_holds(const ScratchBuffer &scratch, std::size_t needed) {
    return scratch.data != nullptr && needed <= scratch.capacity &&
           (scratch.maximum == 0 || needed <= scratch.maximum);
}

// Largest piece written at once: well inside the buffer's maximum, and
// within its capacity when it may never grow.
inline std::size_t piece_limit(const Emitter &emitter) {
    constexpr std::size_t kPiece = 4096;
    const ScratchBuffer &scratch = emitter.scratch;
    std::size_t limit = kPiece;
    if (scratch.maximum != 0) limit = std::max<std::size_t>(std::min(kPiece, scratch.maximum / 2), 1);
    if (scratch.fixed && scratch.capacity > 0) limit = std::min(limit, scratch.capacity);
    return limit;
}

// Appending is on the path of every word: a piece that fits is copied here,
// the rest (growth, limits, a missing buffer) goes through the growth rules.
inline Result scratch_append(Emitter &emitter, const void *bytes, std::size_t length) {
    ScratchBuffer &scratch = emitter.scratch;
    if (bytes != nullptr && length <= scratch.capacity - scratch.length &&
        scratch_holds(scratch, scratch.length + length)) {
        copy_bytes(scratch.data + scratch.length, static_cast<const char *>(bytes), length);
        scratch.length += length;
        return Result::ok;
    }
    return scratch_append_slow(emitter, bytes, length);
}

}  // namespace tavlo
