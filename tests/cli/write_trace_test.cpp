/*
 * Tests base64_encode against known vectors, and write_trace_emit, which writes one JSON line per
 * emitted chunk carrying a sequence number, the format name, the byte count and the bytes in
 * base64. Records are read back from a temporary file with read_back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "write_trace.h"
#include "subprocess.h"

namespace {

using tavlo_test::read_back;
using tavlo::cli::base64_encode;
using tavlo::cli::WriteTrace;
using tavlo::cli::write_trace_emit;

TEST(WriteTrace, Base64Vectors) {
    // Output is padded with '=' to whole groups of four characters: one byte gives two characters
    // and "==", two bytes give three and "=". The binary row shows '/' and '+' in use.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},          {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
        {std::string("\0\xff\xfe", 3), "AP/+"},   {"\x1b[0m\n", "G1swbQo="},
    };
    for (const auto &[bytes, encoded] : cases) EXPECT_EQ(base64_encode(bytes), encoded) << encoded;
}

TEST(WriteTrace, RecordsAreNumberedFromOneWithoutGaps) {
    std::FILE *file = std::tmpfile();
    // With the second field at 0 the first record is seq 1. Format 0 is written as "ansi" and 1 as
    // "html".
    WriteTrace trace{file, 0};
    EXPECT_EQ(write_trace_emit(&trace, 0, "a", 1), 0);
    EXPECT_EQ(write_trace_emit(&trace, 0, "abc", 3), 0);
    EXPECT_EQ(write_trace_emit(&trace, 0, "ab", 2), 0);
    EXPECT_EQ(write_trace_emit(&trace, 1, "<p>", 3), 0);
    EXPECT_EQ(read_back(file),
              "{\"seq\":1,\"format\":\"ansi\",\"op\":\"emit\",\"bytes\":1,\"data_b64\":\"YQ==\"}\n"
              "{\"seq\":2,\"format\":\"ansi\",\"op\":\"emit\",\"bytes\":3,\"data_b64\":\"YWJj\"}\n"
              "{\"seq\":3,\"format\":\"ansi\",\"op\":\"emit\",\"bytes\":2,\"data_b64\":\"YWI=\"}\n"
              "{\"seq\":4,\"format\":\"html\",\"op\":\"emit\",\"bytes\":3,\"data_b64\":\"PHA+\"}\n");
    std::fclose(file);
}

TEST(WriteTrace, EachRecordIsFlushedAtOnce) {
    std::FILE *file = std::tmpfile();
    char buffer[BUFSIZ];
    std::setvbuf(file, buffer, _IOFBF, sizeof buffer);  // a flush is needed to reach the file
    WriteTrace trace{file, 0};
    EXPECT_EQ(write_trace_emit(&trace, 0, "xyz", 3), 0);
    // A second stream opened through /proc/self/fd sees only bytes that reached the file, not the
    // first stream's buffer, so this passes only if emit flushes each record.
    std::FILE *reader = std::fopen(("/proc/self/fd/" + std::to_string(fileno(file))).c_str(), "rb");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(read_back(reader),
              "{\"seq\":1,\"format\":\"ansi\",\"op\":\"emit\",\"bytes\":3,\"data_b64\":\"eHl6\"}\n");
    std::fclose(reader);
    std::fclose(file);
}

TEST(WriteTrace, AFailedWriteFailsTheHook) {
    // Writes to /dev/full fail. A trace with no file fails the same way, and both calls return -1.
    std::FILE *full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    WriteTrace trace{full, 0};
    EXPECT_EQ(write_trace_emit(&trace, 0, "abc", 3), -1);
    std::fclose(full);
    WriteTrace none{nullptr, 0};
    EXPECT_EQ(write_trace_emit(&none, 0, "abc", 3), -1);
}

}  // namespace
