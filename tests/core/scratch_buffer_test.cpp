/*
 * Checks the emitter's scratch buffer and its direct emission path on a renderer built with
 * counting allocator hooks and a recording trace hook. The fixture creates the renderer and binds
 * a recording sink, as a call's entry point would. On teardown it destroys the renderer and
 * requires that no counted allocation is still live. Pieces are either appended to the scratch
 * buffer and flushed as one write, or emitted straight to the sink. A piece reaches the trace hook
 * only after the sink has accepted it. Each test checks growth, clamping, fixed or caller-supplied
 * buffers, or failures through the buffer's capacity, length and flags.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/emitter.h"
#include "counting_hooks.h"
#include "renderer/instance_state.h"

using namespace tavlo;

namespace {

// Stores every traced piece together with its format, so the two vectors stay index-aligned. Every
// call returns `result`, so a test can make tracing fail by setting it to a nonzero value.
struct TraceRecorder {
    std::vector<std::string> pieces;
    std::vector<int> formats;
    int result = 0;

    // The hook carries this recorder as its user pointer, and emit casts that pointer back.
    TraceHook hook() { return TraceHook{this, &TraceRecorder::emit}; }
    // Copies the length bytes into a new string, so the recorded piece does not depend on the
    // caller's buffer after the call returns.
    static int emit(void *user, int format, const void *bytes, std::size_t length) {
        auto *self = static_cast<TraceRecorder *>(user);
        self->pieces.emplace_back(static_cast<const char *>(bytes), length);
        self->formats.push_back(format);
        return self->result;
    }
};

// The renderer is destroyed in TearDown, before the members it was given (allocator counter, trace
// recorder, sink) are destroyed.
class ScratchTest : public ::testing::Test {
protected:
    CountingHooks counter;
    TraceRecorder trace;
    RecordingSink out;
    Sink sink{};
    Renderer *renderer = nullptr;

    // Defaults are filled in first, and given options then replace them wholesale. The allocator
    // and trace are always replaced by the fixture's, so every allocation is counted and every
    // emitted piece is recorded. If creation fails, ASSERT_EQ returns early and leaves renderer
    // null.
    void create(int32_t format = FORMAT_ANSI, RendererOptions *given = nullptr) {
        RendererOptions options;
        renderer_options_defaults(&options);
        if (given) options = *given;
        options.allocator = counter.hooks();
        options.trace = trace.hook();
        ASSERT_EQ(create_renderer(format, &options, &renderer), STATUS_OK);
        sink = out.sink();
        emitter().sink = &sink;  // as the entry point of a call binds it
    }
    // Both accessors reach into the renderer's state, so they are only usable after create has
    // succeeded.
    Emitter &emitter() { return renderer->state->emitter; }
    ScratchBuffer &scratch() { return renderer->state->emitter.scratch; }

    // The live check must come after destroy, because destroying the renderer releases the scratch
    // block and any pooled memory.
    void TearDown() override {
        if (renderer) renderer->destroy(renderer);
        EXPECT_TRUE(counter.live.empty());
    }
};

}  // namespace

// The default buffer starts at 128 bytes. Twenty 100-byte appends reach 2000 bytes, and capacity
// doubles whenever the next append would overflow: 200 bytes need 256, 300 need 512, 600 need 1024
// and 1100 need 2048. Only changes are recorded.
TEST_F(ScratchTest, AppendingDoublesFromTheInitialPoolBlock) {
    create();
    std::vector<std::size_t> capacities{scratch().capacity};
    std::string expected;
    for (int i = 0; i < 20; ++i) {
        std::string piece(100, static_cast<char>('a' + i));
        ASSERT_EQ(scratch_append(emitter(), piece.data(), piece.size()), Result::ok) << i;
        expected += piece;
        if (scratch().capacity != capacities.back()) capacities.push_back(scratch().capacity);
    }
    EXPECT_EQ(capacities, (std::vector<std::size_t>{128, 256, 512, 1024, 2048}));
    EXPECT_EQ(std::string(scratch().data, scratch().length), expected);
    EXPECT_TRUE(scratch().pooled && scratch().owned && scratch().growable);
}

// With a maximum of 1000, 900 bytes double 128 to 256, 512 and then 1024, which is clamped to
// 1000. Another 100 bytes fill it exactly, so the 1001st byte fails and length stays 1000.
TEST_F(ScratchTest, GrowthIsClampedToTheMaximum) {
    RendererOptions options;
    renderer_options_defaults(&options);
    options.scratch_maximum = 1000;
    create(FORMAT_ANSI, &options);
    ASSERT_EQ(scratch_append(emitter(), std::string(900, 'x').data(), 900), Result::ok);
    EXPECT_EQ(scratch().capacity, 1000u);
    ASSERT_EQ(scratch_append(emitter(), std::string(100, 'y').data(), 100), Result::ok);
    EXPECT_EQ(scratch_append(emitter(), "z", 1), Result::failed);
    EXPECT_EQ(scratch().length, 1000u);
    // The maximum is no allocation failure: a message of its own.
    EXPECT_STREQ(renderer->last_error(renderer), "scratch buffer cannot grow");
}

// The 8-byte buffer is fixed and cannot grow, so the 11-byte quote piece fails. The failure is
// reported as out of memory but carries the scratch message. The loop stops writing tokens after
// the first failure.
TEST_F(ScratchTest, APieceAFixedBufferCannotHoldFailsTheTokenWithItsOwnMessage) {
    char small[8];
    RendererOptions options;
    renderer_options_defaults(&options);
    options.scratch_buffer = small;
    options.scratch_capacity = sizeof small;
    options.scratch_fixed = 1;
    create(FORMAT_ANSI, &options);
    // A quote marker with its style is one piece of 11 bytes.
    const token tokens[] = {{TOKEN_QUOTE_START, nullptr, 0, 0}, {TOKEN_TEXT, "a", 1, 0}};
    Status status = STATUS_OK;
    for (const token &tok : tokens) {
        if (status == STATUS_OK) status = renderer->write_token(renderer, &tok, &sink);
    }
    EXPECT_EQ(status, STATUS_OUT_OF_MEMORY);
    EXPECT_STREQ(renderer->last_error(renderer), "scratch buffer cannot grow");
}

// 8192 bytes pass as a single sink write while 8193 are refused before anything reaches the sink
// or the trace. Either way, emitting leaves nothing held in the scratch buffer.
TEST_F(ScratchTest, EmittingMoreThanTheMaximumFailsWithoutWriting) {
    create();
    std::string big(8193, 'b');
    EXPECT_EQ(emit_bytes(emitter(), big.data(), big.size()), Result::failed);
    EXPECT_TRUE(out.writes.empty());
    EXPECT_TRUE(trace.pieces.empty());
    big.pop_back();
    EXPECT_EQ(emit_bytes(emitter(), big.data(), big.size()), Result::ok);
    EXPECT_EQ(out.writes, (std::vector<std::size_t>{8192}));
    EXPECT_EQ(trace.pieces, (std::vector<std::string>{big}));
    EXPECT_EQ(scratch().length, 0u);
}

// The sink takes the bytes before the nonzero trace result turns the emission into a failure. A
// failed flush still writes "held" and empties the buffer.
TEST_F(ScratchTest, FailingTraceFailsTheEmissionAfterTheSinkGotTheBytes) {
    create();
    trace.result = 7;
    EXPECT_EQ(emit_text(emitter(), "line\n"), Result::failed);
    EXPECT_EQ(out.bytes, "line\n");
    ASSERT_EQ(scratch_append_text(emitter(), "held"), Result::ok);
    EXPECT_EQ(scratch_flush(emitter()), Result::failed);
    EXPECT_EQ(out.bytes, "line\nheld");
    EXPECT_EQ(scratch().length, 0u);
}

// A failing sink makes both emit and flush fail, the flush still clears the buffer, and the trace
// is never called. Binding a null sink afterwards shows that an empty flush succeeds, while a
// flush holding bytes fails.
TEST_F(ScratchTest, FailingSinkFailsAndSkipsTheTrace) {
    create();
    out.result = 1;
    EXPECT_EQ(emit_text(emitter(), "x"), Result::failed);
    ASSERT_EQ(scratch_append_text(emitter(), "y"), Result::ok);
    EXPECT_EQ(scratch_flush(emitter()), Result::failed);
    EXPECT_EQ(scratch().length, 0u);
    EXPECT_TRUE(trace.pieces.empty());
    const BoundSink none(emitter(), nullptr);
    EXPECT_EQ(scratch_flush(emitter()), Result::ok);  // nothing held: nothing to fail
    ASSERT_EQ(scratch_append_text(emitter(), "z"), Result::ok);
    EXPECT_EQ(scratch_flush(emitter()), Result::failed);
}

// Empty text, null text, and null with zero length are accepted and add nothing. Null with length
// 2 fails. The flush then makes one 8-byte write (4 escape bytes plus "bold") and one trace tagged
// with the HTML format.
TEST_F(ScratchTest, FlushWritesOnceAndTracesTheSameBytes) {
    create(FORMAT_HTML);
    EXPECT_EQ(scratch_flush(emitter()), Result::ok);
    EXPECT_TRUE(out.writes.empty());  // an empty buffer writes nothing
    ASSERT_EQ(scratch_append_text(emitter(), "\x1b[1m"), Result::ok);
    ASSERT_EQ(scratch_append(emitter(), "bold", 4), Result::ok);
    ASSERT_EQ(scratch_append_text(emitter(), ""), Result::ok);
    ASSERT_EQ(scratch_append_text(emitter(), nullptr), Result::ok);
    ASSERT_EQ(scratch_append(emitter(), nullptr, 0), Result::ok);
    EXPECT_EQ(scratch_append(emitter(), nullptr, 2), Result::failed);
    EXPECT_EQ(scratch_flush(emitter()), Result::ok);
    EXPECT_EQ(out.writes, (std::vector<std::size_t>{8}));
    EXPECT_EQ(out.bytes, "\x1b[1mbold");
    EXPECT_EQ(trace.pieces, (std::vector<std::string>{"\x1b[1mbold"}));
    EXPECT_EQ(trace.formats, (std::vector<int>{FORMAT_HTML}));
}

// Emitting directly drops the held "held", so the sink sees only "piece". Empty pieces become
// zero-length writes but are not traced. Null with length 3 fails, and null text succeeds without
// writing, so the write count stays at 3.
TEST_F(ScratchTest, EmitDiscardsHeldContentAndEmptyPiecesAreZeroLengthWrites) {
    create();
    ASSERT_EQ(scratch_append_text(emitter(), "held"), Result::ok);
    EXPECT_EQ(emit_text(emitter(), "piece"), Result::ok);
    EXPECT_EQ(out.bytes, "piece");
    EXPECT_EQ(emit_text(emitter(), ""), Result::ok);
    EXPECT_EQ(emit_bytes(emitter(), nullptr, 0), Result::ok);
    EXPECT_EQ(out.writes, (std::vector<std::size_t>{5, 0, 0}));
    EXPECT_EQ(trace.pieces.size(), 1u);
    EXPECT_EQ(emit_bytes(emitter(), nullptr, 3), Result::failed);
    EXPECT_EQ(emit_text(emitter(), nullptr), Result::ok);
    EXPECT_EQ(out.writes.size(), 3u);
}

// Emitting discards held content, yet a source pointing into the buffer itself still delivers the
// right bytes.
TEST_F(ScratchTest, EmitOfTheBufferItselfKeepsItsBytes) {
    create();
    ASSERT_EQ(scratch_append_text(emitter(), "0123456789"), Result::ok);
    EXPECT_EQ(emit_bytes(emitter(), scratch().data + 2, 5), Result::ok);
    EXPECT_EQ(out.bytes, "23456");
}

// The watch sees only pieces that the sink accepted and that contain the mark byte, whether
// emitted or flushed. "plain " and "word" lack the mark, and the final escape was refused by the
// sink. Of the five pieces, four were accepted and traced.
TEST_F(ScratchTest, TheWatchSeesOnlyWrittenPiecesHoldingItsMark) {
    create(FORMAT_HTML);
    std::vector<std::string> seen;
    // The watch is built from a user pointer, a callback and the mark byte it looks for.
    emitter().watch = EmitWatch{&seen, [](void *user, const char *bytes, std::size_t length) {
        static_cast<std::vector<std::string> *>(user)->emplace_back(bytes, length);
    }, '\x1b'};
    ASSERT_EQ(emit_text(emitter(), "plain "), Result::ok);
    ASSERT_EQ(emit_text(emitter(), "\x1b[1mbold"), Result::ok);
    ASSERT_EQ(scratch_append_text(emitter(), "word"), Result::ok);
    ASSERT_EQ(scratch_flush(emitter()), Result::ok);
    ASSERT_EQ(scratch_append_text(emitter(), "end\x1b"), Result::ok);
    ASSERT_EQ(scratch_flush(emitter()), Result::ok);
    out.result = 1;
    EXPECT_EQ(emit_text(emitter(), "\x1b[0m"), Result::failed);  // the sink did not take it
    EXPECT_EQ(seen, (std::vector<std::string>{"\x1b[1mbold", "end\x1b"}));
    EXPECT_EQ(trace.pieces.size(), 4u);
}

// A default Emitter has no sink, so emitting fails. Each BoundSink binds for its scope and
// restores the previous binding when destroyed, so nested bindings unwind like a stack.
TEST(ScratchBoundSink, ABindingLastsForOneCallAndRestoresTheOneBefore) {
    RecordingSink outer_out;
    RecordingSink inner_out;
    const Sink outer = outer_out.sink();
    const Sink inner = inner_out.sink();
    Emitter emitter{};
    EXPECT_EQ(emit_text(emitter, "x"), Result::failed);  // no call in progress: no sink
    {
        const BoundSink call(emitter, &outer);
        EXPECT_EQ(emit_text(emitter, "a"), Result::ok);
        {
            const BoundSink nested(emitter, &inner);
            EXPECT_EQ(emitter.sink, &inner);
            EXPECT_EQ(emit_text(emitter, "b"), Result::ok);
        }
        EXPECT_EQ(emitter.sink, &outer);
        EXPECT_EQ(emit_text(emitter, "c"), Result::ok);
    }
    EXPECT_EQ(emitter.sink, nullptr);
    EXPECT_EQ(outer_out.bytes, "ac");
    EXPECT_EQ(inner_out.bytes, "b");
}

// Clearing an empty emitter points it at its 512-byte built-in array. The array is fixed, unowned
// and unpooled, so exactly 512 bytes fit and byte 513 fails.
TEST(ScratchBuiltin, SetUpWhenNoneExistsAndNeverGrows) {
    Emitter emitter{};
    scratch_clear(emitter);
    EXPECT_EQ(emitter.scratch.data, emitter.builtin_scratch);
    EXPECT_EQ(emitter.scratch.capacity, 512u);
    EXPECT_EQ(emitter.scratch.maximum, 512u);
    EXPECT_TRUE(emitter.scratch.fixed);
    EXPECT_FALSE(emitter.scratch.owned || emitter.scratch.growable || emitter.scratch.pooled);
    EXPECT_EQ(scratch_append(emitter, std::string(512, 'a').data(), 512), Result::ok);
    EXPECT_EQ(scratch_append(emitter, "b", 1), Result::failed);

    Emitter fresh{};  // appending sets it up as well
    EXPECT_EQ(scratch_append(fresh, "a", 1), Result::ok);
    EXPECT_EQ(fresh.scratch.data, fresh.builtin_scratch);
}

// The next allocation request is made to fail, so growing beyond 128 fails with the general "out
// of memory" message, unlike the maximum's own message. The capacity keeps its old value.
TEST_F(ScratchTest, GrowthFailureRecordsOutOfMemory) {
    RendererOptions options;
    renderer_options_defaults(&options);
    options.pool_max_cached = 1;
    create(FORMAT_ANSI, &options);
    counter.fail_at = counter.requests + 1;
    EXPECT_EQ(scratch_append(emitter(), std::string(200, 'a').data(), 200), Result::failed);
    EXPECT_STREQ(renderer->last_error(renderer), "out of memory");
    EXPECT_EQ(scratch().capacity, 128u);
}

// The 16-byte stack array is used while it has room (10 bytes). Needing 20 bytes doubles to 32,
// copies the content into a pooled block, and leaves the caller's array unfreed.
TEST_F(ScratchTest, CallerBufferThatIsNotOwnedIsCopiedIntoThePool) {
    char mine[16];
    RendererOptions options;
    renderer_options_defaults(&options);
    options.scratch_buffer = mine;
    options.scratch_capacity = sizeof mine;
    create(FORMAT_ANSI, &options);
    ASSERT_EQ(scratch_append_text(emitter(), "0123456789"), Result::ok);
    EXPECT_EQ(scratch().data, mine);
    ASSERT_EQ(scratch_append_text(emitter(), "abcdefghij"), Result::ok);
    EXPECT_NE(scratch().data, mine);
    EXPECT_EQ(scratch().capacity, 32u);
    EXPECT_TRUE(scratch().pooled && scratch().owned);
    EXPECT_EQ(std::string(scratch().data, scratch().length), "0123456789abcdefghij");
}

// The block comes from the same counting hooks and is marked owned. Growing to 40 bytes doubles 16
// to 32 and then 64, reallocated through the hooks rather than the pool. TearDown's empty live
// check then covers the old block and the new one.
TEST_F(ScratchTest, CallerOwnedBufferGrowsAndIsReleasedThroughTheCallerHooks) {
    AllocatorHooks hooks = counter.hooks();
    void *mine = hooks.allocate(hooks.user, 16);
    RendererOptions options;
    renderer_options_defaults(&options);
    options.scratch_buffer = mine;
    options.scratch_capacity = 16;
    options.scratch_owned = 1;
    create(FORMAT_ANSI, &options);
    ASSERT_EQ(scratch_append(emitter(), std::string(40, 'q').data(), 40), Result::ok);
    EXPECT_EQ(scratch().capacity, 64u);
    EXPECT_FALSE(scratch().pooled);
    EXPECT_EQ(counter.live.count(scratch().data), 1u);
    EXPECT_EQ(counter.live[scratch().data], 64u);  // straight from the hooks, no pool header
}
