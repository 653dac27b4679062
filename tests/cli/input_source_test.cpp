/*
 * Tests input_source_read, which hands out the bytes of a prefix and then a stream in pieces no
 * larger than the chunk size or the caller's capacity, calling the source's sleep hook with the
 * delay before every read except the first. PauseLog replaces real sleeping so pacing is checked
 * without waiting, and PauseWatch reads the output file back at each pause to show that output the
 * sink holds is written before the pause. The file also checks stored error numbers,
 * delay_to_timespec rounding, and that sleep_for resumes after a signal.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "input_source.h"
#include "output_sink.h"
#include "subprocess.h"

namespace {

using tavlo::cli::delay_to_timespec;
using tavlo::cli::InputSource;
using tavlo::cli::input_source_read;

// Flushed and rewound so the reader sees every byte from offset 0; the caller closes the returned
// file.
std::FILE *file_with(const std::string &content) {
    std::FILE *file = std::tmpfile();
    std::fwrite(content.data(), 1, content.size(), file);
    std::fflush(file);
    std::rewind(file);
    return file;
}

// Records the pauses instead of sleeping.
struct PauseLog {
    std::vector<timespec> pauses;
    int result = 0;
    // Returns log->result, so setting it nonzero makes every pause report failure, as the ENOMEM
    // case does.
    static int record(void *user, const timespec &duration) {
        auto *log = static_cast<PauseLog *>(user);
        log->pauses.push_back(duration);
        return log->result;
    }
};

struct Read {
    std::size_t count;
    std::string bytes;
    int error;
};

// error starts at 0, so a nonzero value means the call stored one; only the first count bytes are
// kept.
Read read_once(InputSource &source, std::size_t capacity = 4096) {
    std::string buffer(capacity, '\0');
    int error = 0;
    const std::size_t count = input_source_read(&source, buffer.data(), capacity, &error);
    return Read{count, buffer.substr(0, count), error};
}

TEST(InputSource, ChunkedReadsPauseBeforeEveryReadButTheFirst) {
    std::FILE *file = file_with("0123456789");
    PauseLog log;
    InputSource source;
    source.stream = file;
    source.chunk = 3;
    source.delay = 0.02;
    source.sleep = PauseLog::record;
    source.sleep_user = &log;

    std::vector<std::size_t> counts;
    std::string all;
    for (;;) {
        const Read r = read_once(source);
        ASSERT_EQ(r.error, 0);
        counts.push_back(r.count);
        all += r.bytes;
        if (r.count == 0) break;
    }
    EXPECT_EQ(counts, (std::vector<std::size_t>{3, 3, 3, 1, 0}));
    EXPECT_EQ(all, "0123456789");
    ASSERT_EQ(log.pauses.size(), 4u);
    for (const timespec &pause : log.pauses) {
        EXPECT_EQ(pause.tv_sec, 0);
        EXPECT_EQ(pause.tv_nsec, 20000000);
    }
    std::fclose(file);
}

// With no delay set, the hook is never called although the chunk still splits the file 4, 4, 2.
TEST(InputSource, ChunkWithoutDelayNeverPauses) {
    std::FILE *file = file_with("0123456789");
    PauseLog log;
    InputSource source;
    source.stream = file;
    source.chunk = 4;
    source.sleep = PauseLog::record;
    source.sleep_user = &log;
    EXPECT_EQ(read_once(source).count, 4u);
    EXPECT_EQ(read_once(source).count, 4u);
    EXPECT_EQ(read_once(source).count, 2u);
    EXPECT_EQ(read_once(source).count, 0u);
    EXPECT_TRUE(log.pauses.empty());
    std::fclose(file);
}

// A capacity of 5 below a chunk of 8 limits the read to 5; chunk 0 sets no limit, so capacity 100
// takes the remaining "56789".
TEST(InputSource, CapacityBoundsWhenSmallerThanChunk) {
    std::FILE *file = file_with("0123456789");
    InputSource source;
    source.stream = file;
    source.chunk = 8;
    EXPECT_EQ(read_once(source, 5).count, 5u);
    source.chunk = 0;
    EXPECT_EQ(read_once(source, 100).bytes, "56789");
    std::fclose(file);
}

// A piece never spans the end of the prefix: chunk 3 gives "abc", then the short "de", before the
// file's "fgh".
TEST(InputSource, PrefixIsReplayedBeforeTheFile) {
    std::FILE *file = file_with("fghij");
    const std::string prefix = "abcde";
    PauseLog log;
    InputSource source;
    source.stream = file;
    source.prefix = prefix.data();
    source.prefix_length = prefix.size();
    source.chunk = 3;
    source.delay = 0.5;
    source.sleep = PauseLog::record;
    source.sleep_user = &log;
    const char *expected[] = {"abc", "de", "fgh", "ij", ""};
    for (const char *bytes : expected) {
        const Read r = read_once(source);
        EXPECT_EQ(r.error, 0);
        EXPECT_EQ(r.bytes, bytes);
    }
    EXPECT_EQ(log.pauses.size(), 4u);
    std::fclose(file);
}

// Whatever the chunk size and wherever the prefix ends, the bytes delivered
// are the prefix followed by the file.
TEST(InputSource, AnyChunkAndSplitDeliversTheSameBytes) {
    const std::string input = "# Title\n\nSome *text* across reads.\n";
    // Capacity 7 bounds every read, so the limit is 7 for chunk 0 and min(chunk, 7) otherwise;
    // splits step by 5 from an empty prefix to the whole input.
    for (std::size_t split = 0; split <= input.size(); split += 5) {
        for (std::size_t chunk = 0; chunk <= 9; ++chunk) {
            std::FILE *file = file_with(input.substr(split));
            InputSource source;
            source.stream = file;
            source.prefix = input.data();
            source.prefix_length = split;
            source.chunk = chunk;
            std::string all;
            for (Read r = read_once(source, 7); r.count != 0; r = read_once(source, 7)) {
                ASSERT_LE(r.count, chunk == 0 ? 7u : std::min<std::size_t>(chunk, 7));
                all += r.bytes;
            }
            EXPECT_EQ(all, input) << "split " << split << " chunk " << chunk;
            std::fclose(file);
        }
    }
}

TEST(InputSource, FailuresStoreTheErrorNumber) {
    {  // a directory opens but cannot be read
        // Opening "." succeeds, but reading it fails with EISDIR.
        std::FILE *dir = std::fopen(".", "rb");
        ASSERT_NE(dir, nullptr);
        InputSource source;
        source.stream = dir;
        const Read r = read_once(source);
        EXPECT_EQ(r.count, 0u);
        EXPECT_EQ(r.error, EISDIR);
        std::fclose(dir);
    }
    {  // no stream at all
        // A source with no stream reports EIO.
        InputSource source;
        EXPECT_EQ(read_once(source).error, EIO);
    }
    {  // a failing pause ends the read before the file is touched
        // The first read is not paused; the second calls the hook, which returns ENOMEM, and the
        // descriptor offset still at 3 shows the file was not read further.
        std::FILE *file = file_with("abcdef");
        PauseLog log;
        log.result = ENOMEM;
        InputSource source;
        source.stream = file;
        source.chunk = 3;
        source.delay = 1.0;
        source.sleep = PauseLog::record;
        source.sleep_user = &log;
        EXPECT_EQ(read_once(source).count, 3u);
        const Read r = read_once(source);
        EXPECT_EQ(r.count, 0u);
        EXPECT_EQ(r.error, ENOMEM);
        EXPECT_EQ(::lseek(fileno(file), 0, SEEK_CUR), 3);
        std::fclose(file);
    }
}

TEST(InputSource, DelayConversion) {
    struct Case {
        double seconds;
        time_t sec;
        long nsec;
    };
    // 1.9999999999 s becomes 2 s and 0 ns, so nanoseconds are rounded and the carry goes into
    // seconds; 1e-9 s still gives 1 ns.
    const Case cases[] = {
        {1.9999999999, 2, 0}, {0.02, 0, 20000000}, {1.5, 1, 500000000}, {90.0, 90, 0},
        {0.000000001, 0, 1},  {0.0, 0, 0},
    };
    for (const Case &c : cases) {
        const timespec t = delay_to_timespec(c.seconds);
        EXPECT_EQ(t.tv_sec, c.sec) << c.seconds;
        EXPECT_EQ(t.tv_nsec, c.nsec) << c.seconds;
    }
}

// What the output descriptor holds at each pause.
struct PauseWatch {
    std::FILE *output;
    std::vector<std::string> seen;
    // Captures what the output file holds at the moment of each pause.
    static int record(void *user, const timespec &) {
        auto *watch = static_cast<PauseWatch *>(user);
        watch->seen.push_back(tavlo_test::read_back(watch->output));
        return 0;
    }
};

// With chunk 2, the pauses before reads 2, 3 and 4 must already see "ab", "abcd" and "abcdef"
// written by the sink.
TEST(InputSource, PendingOutputIsWrittenBeforeEveryPause) {
    std::FILE *input = file_with("abcdef");
    std::FILE *output = std::tmpfile();
    tavlo::cli::OutputSink sink(output);
    PauseWatch watch{output, {}};
    InputSource source;
    source.stream = input;
    source.chunk = 2;
    source.delay = 1.0;
    source.sleep = PauseWatch::record;
    source.sleep_user = &watch;
    source.output = &sink;
    for (Read got = read_once(source); got.count > 0; got = read_once(source)) {
        ASSERT_EQ(sink.write(got.bytes.data(), got.bytes.size()), 0);
    }
    EXPECT_EQ(watch.seen, (std::vector<std::string>{"ab", "abcd", "abcdef"}));
    std::fclose(output);
    std::fclose(input);
}

TEST(InputSource, RealSleepReturnsAfterAShortPause) {
    // A null user pointer is passed, so the real sleep needs no state.
    EXPECT_EQ(tavlo::cli::sleep_for(nullptr, timespec{0, 1000000}), 0);
}

}  // namespace

namespace {

// Does nothing, so SIGALRM interrupts the sleep without ending the process.
void ignore_alarm(int) {}

// A signal in the middle of a pause does not shorten it.
TEST(InputSource, InterruptedSleepIsResumed) {
    struct sigaction action{};
    action.sa_handler = ignore_alarm;  // no SA_RESTART: nanosleep returns EINTR
    struct sigaction previous{};
    sigaction(SIGALRM, &action, &previous);
    // A one-shot timer fires 1 ms into the 5 ms sleep.
    itimerval timer{};
    timer.it_value.tv_usec = 1000;
    setitimer(ITIMER_REAL, &timer, nullptr);
    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    EXPECT_EQ(tavlo::cli::sleep_for(nullptr, timespec{0, 5000000}), 0);
    clock_gettime(CLOCK_MONOTONIC, &end);
    // Restores the previous handler so later tests see SIGALRM as before.
    sigaction(SIGALRM, &previous, nullptr);
    // Elapsed nanoseconds; at least 5000000 means the time left after the interruption was slept
    // as well.
    const long elapsed = (end.tv_sec - start.tv_sec) * 1000000000L + (end.tv_nsec - start.tv_nsec);
    EXPECT_GE(elapsed, 5000000L);
}

}  // namespace
