// Ending a streamed render with SIGINT, SIGTERM or SIGHUP: the output shows
// what was decided and ends with no style or hyperlink open, and the tool
// dies of the signal it was sent, so its caller sees the usual status.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "sgr_runs.h"
#include "subprocess.h"

namespace {

using tavlo::test::show_escapes;

struct InterruptCase {
    const char *name;
    std::vector<std::string> args;
    std::string input;    // given, and standard input left open
    std::string visible;  // output to wait for before the signal
    int signal_number;
};

TEST(Interrupt, EndsTheOutputClosedAndDiesOfTheSignal) {
    const InterruptCase cases[] = {
        {"heading while waiting for input", {"-t", "dracula", "-w", "80"},
         "# A very long heading that goes on and", "goes on", SIGINT},
        {"emphasis while waiting for input", {"-w", "80", "-8", "on"},
         "Some [link](http://x.invalid/) and *emphasis that goes on and", "goes on", SIGTERM},
        {"heading during a simulated pause", {"--simulate-delay", "10s", "-S", "16", "-w", "80"},
         "# Heading that is long\n\nMore.\n", "Heading that", SIGHUP},
        {"rows of a table", {"--table-buffer", "row", "-w", "80"}, "| *a* | b |\n|---|---|\n| *c* | d |\n| *e", "d",
         SIGINT},
    };
    for (const InterruptCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = tavlo_test::run_tavlo_interrupted(c.args, c.input, c.visible, c.signal_number);
        EXPECT_EQ(result.signal, c.signal_number);
        EXPECT_EQ(result.err, "");
        EXPECT_NE(result.out.find(c.visible), std::string::npos);
        // What a terminal would apply to the text that comes next.
        const tavlo::test::SgrRun next = tavlo::test::sgr_runs(result.out + "x").back();
        EXPECT_EQ(next.style, "") << show_escapes(result.out);
        EXPECT_EQ(next.link, "") << show_escapes(result.out);
    }
}

TEST(Interrupt, BoringOutputGetsNoEscapeSequence) {
    const auto result = tavlo_test::run_tavlo_interrupted({"-b", "-w", "80"}, "# A heading that goes on and",
                                                          "goes on", SIGINT);
    EXPECT_EQ(result.signal, SIGINT);
    EXPECT_EQ(result.out, "# A heading that goes on");
}

TEST(Interrupt, HtmlOutputDiesOfTheSignal) {
    const auto result =
        tavlo_test::run_tavlo_interrupted({"--html", "-T", "t"}, "# Heading\n\nSome text that", "Heading", SIGTERM);
    EXPECT_EQ(result.signal, SIGTERM);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out.find('\x1b'), std::string::npos);
}

}  // namespace

namespace {

// Closed standard descriptors are opened onto /dev/null at start, so no
// file the run opens takes their place.
TEST(StandardDescriptors, ClosedOnesDoNotCatchOutput) {
    tavlo_test::TempDir dir;
    dir.write("doc.md", "# Title\n\nText.\n");
    const std::string exe = TAVLO_EXE;
    const std::string doc = dir.file("doc.md");
    const std::string trace = dir.file("tr.json");
    const std::string out = dir.file("out.txt");

    auto closed_stdout = tavlo_test::run_program(
        "sh", {"-c", "exec \"$0\" -b --trace-writes \"$1\" < \"$2\" >&-", exe, trace, doc});
    EXPECT_EQ(closed_stdout.status, 0) << closed_stdout.err;
    const std::string records = tavlo_test::read_file(trace);
    ASSERT_FALSE(records.empty());
    for (const std::string &line : tavlo_test::lines_of(records)) EXPECT_EQ(line.front(), '{') << line;

    auto closed_both = tavlo_test::run_program("sh", {"-c", "exec \"$0\" \"$1\" -o \"$2\" >&- 2>&-", exe,
                                                      dir.path(), out});
    EXPECT_EQ(closed_both.status, 1);
    EXPECT_EQ(tavlo_test::read_file(out), "");

    auto closed_stdin = tavlo_test::run_program("sh", {"-c", "exec \"$0\" -b <&-", exe});
    EXPECT_EQ(closed_stdin.status, 0) << closed_stdin.err;
    EXPECT_EQ(closed_stdin.out, "");
}

}  // namespace
