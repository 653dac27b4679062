/*
 * Checks the raw I/O helpers. The sink writers return 0 on success and -1 for a missing sink, a
 * missing write function, or null bytes with a nonzero length; any other sink result is passed on.
 * A string source hands out at most the requested capacity per read and 0 at its end. A
 * StringBuilder allocates through the given hooks, doubling from 256 while keeping the text
 * terminated, and flags a failed growth without losing what it held.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/allocator.h"
#include "core/sink_io.h"
#include "counting_hooks.h"

using namespace tavlo;

// The write log {3, 0, 0, 2} shows that null with length 0 and "" each make a zero-length write,
// while null text writes nothing yet still returns 0.
TEST(SinkWrite, MissingPiecesAreFailuresAndTheSinkResultIsPassedOn) {
    RecordingSink out;
    Sink sink = out.sink();
    Sink no_write{&out, nullptr};
    EXPECT_EQ(sink_write_bytes(&sink, "abc", 3), 0);
    EXPECT_EQ(sink_write_bytes(&sink, nullptr, 0), 0);
    EXPECT_EQ(sink_write_bytes(&sink, nullptr, 2), -1);
    EXPECT_EQ(sink_write_bytes(nullptr, "abc", 3), -1);
    EXPECT_EQ(sink_write_bytes(&no_write, "abc", 3), -1);
    EXPECT_EQ(sink_write_text(&sink, nullptr), 0);
    EXPECT_EQ(sink_write_text(&sink, ""), 0);
    EXPECT_EQ(sink_write_text(&sink, "de"), 0);
    EXPECT_EQ(sink_write_text(nullptr, "de"), -1);
    EXPECT_EQ(sink_write_text(&no_write, "de"), -1);
    EXPECT_EQ(out.writes, (std::vector<std::size_t>{3, 0, 0, 2}));
    EXPECT_EQ(out.bytes, "abcde");
    out.result = 5;
    EXPECT_EQ(sink_write_text(&sink, "x"), 5);
}

// With capacity 7 the 12 bytes arrive as 7 and then 5, and the next read returns 0 with error set
// to 0. Reading again at the end still gives 0.
TEST(StringSource, ReadsInPiecesUpToTheCapacity) {
    for (std::size_t capacity : {1, 3, 7, 100}) {
        StringSource text{"hello, world", 12, 0};
        Source source = string_source(text);
        std::string got;
        char buffer[100];
        int error = -1;
        std::size_t count;
        while ((count = source.read(source.user, buffer, capacity, &error)) > 0) {
            ASSERT_LE(count, capacity);
            got.append(buffer, count);
        }
        EXPECT_EQ(error, 0);
        EXPECT_EQ(got, "hello, world") << capacity;
        EXPECT_EQ(source.read(source.user, buffer, capacity, &error), 0u);
    }
}

// 255 bytes plus a terminator need 256. Adding 10 more gives 265, which needs 512. Each growth is
// a fresh allocation of the new capacity, and the builder never releases its block, so the test
// frees it.
TEST(StringBuilder, GrowsFrom256ByDoublingAndStaysTerminated) {
    CountingHooks counter;
    StringBuilder builder{counter.hooks(), {nullptr, 0, 0}, false};
    Sink sink = string_builder_sink(builder);
    EXPECT_EQ(sink.write(sink.user, "", 0), 0);
    EXPECT_EQ(builder.bytes.data, nullptr);  // nothing written, nothing allocated
    std::string text(255, 'a');
    ASSERT_EQ(sink.write(sink.user, text.data(), text.size()), 0);
    EXPECT_EQ(builder.bytes.capacity, 256u);
    ASSERT_EQ(sink.write(sink.user, "bcdefghijk", 10), 0);
    text += "bcdefghijk";
    EXPECT_EQ(builder.bytes.capacity, 512u);
    EXPECT_EQ(std::string(builder.bytes.data), text);
    std::string big(2000, 'z');
    ASSERT_EQ(string_builder_write(builder, big.data(), big.size()), 0);
    EXPECT_EQ(builder.bytes.capacity, 4096u);  // 1024 would not do; doubling goes on to 4096
    EXPECT_EQ(builder.bytes.length, 2265u);
    EXPECT_EQ(counter.allocation_sizes, (std::vector<std::size_t>{256, 512, 4096}));
    mem_release(builder.hooks, builder.bytes.data, builder.bytes.capacity);
    EXPECT_TRUE(counter.live.empty());
}

// 304 bytes exceed 256, so growth needs a new allocation. When that fails, the call returns -1,
// sets failed, and keeps "kept" readable. Null bytes with a nonzero length are refused as well.
TEST(StringBuilder, FailedGrowthIsFlaggedAndKeepsTheText) {
    CountingHooks counter;
    StringBuilder builder{counter.hooks(), {nullptr, 0, 0}, false};
    ASSERT_EQ(string_builder_write(builder, "kept", 4), 0);
    counter.fail_at = counter.requests + 1;
    EXPECT_EQ(string_builder_write(builder, std::string(300, 'x').data(), 300), -1);
    EXPECT_TRUE(builder.failed);
    EXPECT_STREQ(builder.bytes.data, "kept");
    EXPECT_EQ(string_builder_write(builder, nullptr, 1), -1);
    mem_release(builder.hooks, builder.bytes.data, builder.bytes.capacity);
    EXPECT_TRUE(counter.live.empty());
}
