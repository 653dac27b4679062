// The tool's buffered descriptor sink.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "output_sink.h"
#include "subprocess.h"

namespace {

using tavlo::cli::OutputSink;
using tavlo_test::read_back;

// The plan sizes come from the sink's own capacity, so they keep landing on and around the buffer
// boundary whatever that capacity is.
constexpr std::size_t kCapacity = OutputSink::kCapacity;

// Pieces of every size around the buffer's capacity arrive whole and in
// order, whatever mix of them is written.
TEST(OutputSink, EveryByteArrivesInOrder) {
    // Each plan is a sequence of write sizes: a zero-length write, exactly one capacity, one byte
    // under or over it, and a piece spanning several capacities.
    const std::vector<std::vector<std::size_t>> plans = {
        {3, 0, 5},
        {kCapacity - 1, 1, 1},
        {kCapacity, kCapacity},
        {1, kCapacity},
        {kCapacity + 7, 2, 3 * kCapacity},
        {kCapacity / 2, kCapacity / 2 + 1, kCapacity / 2},
    };
    for (const auto &plan : plans) {
        std::FILE *file = std::tmpfile();
        OutputSink sink(file);
        std::string expected;
        char next = 'a';
        for (const std::size_t size : plan) {
            const std::string piece(size, next);
            // Each piece uses the next letter, wrapping after 'z', so any byte that is lost,
            // doubled or reordered between pieces changes the compared text.
            next = next == 'z' ? 'a' : static_cast<char>(next + 1);
            expected += piece;
            ASSERT_EQ(sink.write(piece.data(), piece.size()), 0);
        }
        EXPECT_EQ(sink.flush(), 0);
        EXPECT_EQ(read_back(file), expected) << plan.size() << " pieces, first " << plan.front();
        std::fclose(file);
    }
}

TEST(OutputSink, SmallPiecesWaitForTheFlush) {
    std::FILE *file = std::tmpfile();
    OutputSink sink(file);
    ASSERT_EQ(sink.write("abc", 3), 0);
    EXPECT_TRUE(sink.has_pending());
    // read_back flushes the stdio stream, so an empty file shows that the three bytes are held in
    // the sink itself.
    EXPECT_EQ(read_back(file), "");
    EXPECT_EQ(sink.flush(), 0);
    EXPECT_FALSE(sink.has_pending());
    EXPECT_EQ(read_back(file), "abc");
    std::fclose(file);
}

// A failed write keeps the system's reason and fails every later call.
TEST(OutputSink, FailureIsKeptWithItsErrorNumber) {
    // Every write to /dev/full fails with ENOSPC. The one-byte write is only buffered, so the
    // failure shows up at flush.
    std::FILE *full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    OutputSink buffered(full);
    EXPECT_EQ(buffered.write("a", 1), 0);
    EXPECT_EQ(buffered.flush(), -1);
    EXPECT_EQ(buffered.error(), ENOSPC);
    EXPECT_EQ(buffered.write("b", 1), -1);
    EXPECT_EQ(buffered.flush(), -1);

    OutputSink large(full);
    const std::string big(kCapacity, 'x');
    // A piece of a full capacity reaches the stream during write itself, so write reports the
    // failure directly.
    EXPECT_EQ(large.write(big.data(), big.size()), -1);
    EXPECT_EQ(large.error(), ENOSPC);
    std::fclose(full);

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    // With SIGPIPE ignored, writing into a pipe whose read end is closed fails with EPIPE instead
    // of ending the test process.
    std::signal(SIGPIPE, SIG_IGN);
    std::FILE *broken = fdopen(fds[1], "wb");
    OutputSink closed_pipe(broken);
    EXPECT_EQ(closed_pipe.write("a", 1), 0);
    EXPECT_EQ(closed_pipe.flush(), -1);
    EXPECT_EQ(closed_pipe.error(), EPIPE);
    std::fclose(broken);

    // A sink with no stream fails on its first write and keeps EBADF as its reason.
    OutputSink nowhere(nullptr);
    EXPECT_EQ(nowhere.write("a", 1), -1);
    EXPECT_EQ(nowhere.error(), EBADF);
}

}  // namespace
