/*
 * Tests detect_html_title, which reads the start of a descriptor to find a '#' heading on the
 * first non-blank line and hands back every byte it read as a prefix, so the caller can still use
 * the whole input. Each case is also fed to TitleScan one byte at a time, to check that it reaches
 * the same title after the same bytes. Further tests cover read errors, a long heading line, block
 * reads and the bound on the bytes held.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "title_detection.h"

namespace {

using tavlo::cli::detect_html_title;

// A temporary file holding `content`, positioned at its start.
class InputFile {
public:
    // The flush is needed because detection reads the descriptor directly, not through the stream;
    // the rewind puts the shared file offset at the start, where detection begins.
    explicit InputFile(const std::string &content) : file_(std::tmpfile()) {
        std::fwrite(content.data(), 1, content.size(), file_);
        std::fflush(file_);
        std::rewind(file_);
    }
    ~InputFile() { std::fclose(file_); }
    int fd() const { return fileno(file_); }
    // Reads the raw descriptor from wherever detection left the offset up to the end of the file,
    // so a test sees exactly which bytes detection did not take.
    std::string rest() const {
        std::string out;
        char buffer[256];
        ssize_t n;
        while ((n = ::read(fd(), buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
        return out;
    }

private:
    std::FILE *file_;
};

struct TitleCase {
    const char *name;
    std::string input;
    std::optional<std::string> title;
    // This is the shortest start of `input` after which the answer is fixed. It must begin the
    // returned prefix, and it equals the number of bytes TitleScan needs when fed one byte at a
    // time.
    std::string decided;  // what detection needs to read to decide
};

// The rows set the heading rules. The first non-blank line needs at most three spaces (no tab)
// before one to six '#', followed by a space, a tab or the end. Trailing blanks, and closing '#'
// runs that follow a blank, are dropped: "# A # #" gives "A", while "# Title#" keeps its glued
// '#'. The text is otherwise kept as written, except that each NUL becomes U+FFFD in UTF-8.
TEST(TitleDetection, FirstNonBlankLineDecides) {
    const TitleCase cases[] = {
        {"indented level 2 with closing hashes after blank lines", "\n \t\r\n  ## Heading ##\nbody\n",
         "Heading", "\n \t\r\n  ## Heading ##\n"},
        {"hash glued to a letter", "#x\nmore\n", std::nullopt, "#x"},
        {"seven hashes", "####### seven\n", std::nullopt, "#######"},
        {"four spaces", "    # four\n", std::nullopt, "    #"},
        {"leading tab", "\t# tab\n", std::nullopt, "\t#"},
        {"tab after spaces", "  \t# tab\n", std::nullopt, "  \t#"},
        {"glued closing hash stays", "# Title#\nx", "Title#", "# Title#\n"},
        {"heading of hashes only", "# ###\n", "###", "# ###\n"},
        {"lone hash", "#", "", "#"},
        {"lone hash line", "#\nbody\n", "", "#\n"},
        {"paragraph first", "Paragraph\n# Heading\n", std::nullopt, "P"},
        {"two closing runs", "# A # #\n", "A", "# A # #\n"},
        {"carriage return line end", "# Title\r\nx", "Title", "# Title\r\n"},
        {"three spaces, inner tab, trailing blanks", "   ### Three\tspaces ###   \n", "Three\tspaces",
         "   ### Three\tspaces ###   \n"},
        {"tab after the opening run", "#\tTab\n", "Tab", "#\tTab\n"},
        {"level six at end of input", "###### Six", "Six", "###### Six"},
        {"no markdown interpreted", "# *a* &amp; `b`\n", "*a* &amp; `b`", "# *a* &amp; `b`\n"},
        {"a NUL is kept as U+FFFD", std::string("# ab\0cd\n", 8), "ab\xEF\xBF\xBD" "cd",
         std::string("# ab\0cd\n", 8)},
        {"NULs at both ends", std::string("# \0a\0", 5), "\xEF\xBF\xBD" "a\xEF\xBF\xBD", std::string("# \0a\0", 5)},
        {"empty input", "", std::nullopt, ""},
        {"blank lines only", " \t \r\n\n  ", std::nullopt, " \t \r\n\n  "},
    };
    for (const TitleCase &c : cases) {
        SCOPED_TRACE(c.name);
        InputFile file(c.input);
        const auto detection = detect_html_title(file.fd());
        EXPECT_EQ(detection.error, 0);
        EXPECT_EQ(detection.title, c.title);
        // Detection may read past the deciding bytes, so only the start of the prefix is compared.
        EXPECT_EQ(detection.prefix.substr(0, c.decided.size()), c.decided);
        // Nothing is lost: the prefix and the unread rest make the input.
        EXPECT_EQ(detection.prefix + file.rest(), c.input);

        // Scanned as the input arrives, a byte at a time: the same title,
        // decided by the same bytes.
        tavlo::cli::TitleScan scan;
        std::size_t arrived = 0;
        // Each round passes a view one byte longer than the last and stops once scan reports a
        // decision, leaving `arrived` at the count that decided it. For example, "#x" decides at
        // 2, since a letter glued to the hash rules out a heading.
        while (arrived < c.input.size() && !scan.scan(std::string_view(c.input).substr(0, ++arrived))) {
        }
        // Input that ends undecided, such as "###### Six" or blank lines only, is settled by
        // finish over the whole input.
        if (!scan.decided()) scan.finish(c.input);
        EXPECT_EQ(scan.title(), c.title);
        EXPECT_EQ(arrived, c.decided.size());
    }
}

// The error field carries the errno of the failed read: EISDIR for a directory descriptor, EBADF
// for -1.
TEST(TitleDetection, ReadFailuresAreReported) {
    const int dir = ::open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dir, 0);
    EXPECT_EQ(detect_html_title(dir).error, EISDIR);
    ::close(dir);
    EXPECT_EQ(detect_html_title(-1).error, EBADF);
}

TEST(TitleDetection, LongHeadingLineIsKeptWhole) {
    const std::string text(5000, 'w');
    InputFile file("# " + text + " #\nrest");
    const auto detection = detect_html_title(file.fd());
    EXPECT_EQ(detection.title, text);
    EXPECT_EQ(detection.prefix, "# " + text + " #\nrest");
}

// Detection reads blocks, not single bytes: a short input is taken by the
// first read, also past the heading line.
TEST(TitleDetection, ReadsInBlocks) {
    // The 1008-byte input is taken by one read, so nothing remains on the descriptor even though
    // the title is decided after the first 8 bytes.
    const std::string input = "# Title\n" + std::string(1000, 'x');
    InputFile file(input);
    const auto detection = detect_html_title(file.fd());
    EXPECT_EQ(detection.title, "Title");
    EXPECT_EQ(detection.prefix, input);
    EXPECT_EQ(file.rest(), "");
}

// What detection holds is bounded: a first line that has not ended (or
// blank lines that go on) past the limit give no title, and every byte read
// is still handed back.
TEST(TitleDetection, HoldsABoundedPrefix) {
    // Going three blocks past the limit ensures detection stops before the end. The three inputs
    // are an unended first line, a long run of line feeds and a long run of spaces, and none of
    // them may give a title.
    const std::size_t beyond = tavlo::cli::kTitleHeldLimit + 3 * tavlo::cli::kTitleReadBlock;
    const std::string inputs[] = {
        "# " + std::string(beyond, 'w') + "\nrest\n",
        std::string(beyond, '\n') + "# Late\n",
        std::string(beyond, ' ') + "# Late\n",
    };
    for (const std::string &input : inputs) {
        InputFile file(input);
        const auto detection = detect_html_title(file.fd());
        EXPECT_EQ(detection.error, 0);
        EXPECT_EQ(detection.title, std::nullopt);
        EXPECT_GE(detection.prefix.size(), tavlo::cli::kTitleHeldLimit);
        // The held prefix reaches the limit but exceeds it by at most one read block.
        EXPECT_LE(detection.prefix.size(), tavlo::cli::kTitleHeldLimit + tavlo::cli::kTitleReadBlock);
        EXPECT_EQ(detection.prefix + file.rest(), input);
    }
}

}  // namespace
