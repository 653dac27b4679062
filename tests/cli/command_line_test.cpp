// The option table read in-process: values, overrides and the simulation
// settings.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"
#include "run.h"
#include "subprocess.h"

namespace {

using tavlo::cli::Settings;

// Calls parse_command_line in-process on a built argv and checks the Settings it fills, with its
// out and err streams sent to temporary files that drain reads back and closes. parse returns an
// exit code only when parsing ends the run, as on a bad value; otherwise exit is empty and the
// settings are checked. Tests cover simulation defaults through effective_simulate_chunk, where
// values land in the renderer options, later occurrences overriding, -- making the rest
// positional, parse_integer's rules, and HTML inference from a path's last extension.
struct Parsed {
    std::optional<int> exit;
    Settings settings;
    std::string out;
    std::string err;
};

// Reads back what was written to the temporary stream, then closes it, so the FILE pointer must
// not be used afterwards.
std::string drain(std::FILE *file) {
    std::string text = tavlo_test::read_back(file);
    std::fclose(file);
    return text;
}

// Prepends the program name as argv[0] and builds a null-terminated char* array pointing into
// args, so args must outlive the call. The options start from renderer_options_defaults, so fields
// no argument touches keep their defaults.
Parsed parse(std::vector<std::string> args) {
    args.insert(args.begin(), "tavlo");
    std::vector<char *> argv;
    // args is taken by value and iterated by non-const reference, so data() gives the writable
    // char* that argv needs.
    for (std::string &arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    Parsed parsed;
    renderer_options_defaults(&parsed.settings.options);
    tavlo::cli::Streams streams{stdin, std::tmpfile(), std::tmpfile()};
    parsed.exit = tavlo::cli::parse_command_line(static_cast<int>(args.size()), argv.data(), parsed.settings,
                                                 streams);
    parsed.out = drain(streams.out);
    parsed.err = drain(streams.err);
    return parsed;
}

// With no arguments, chunk and delay are both 0.
struct SimulateCase {
    std::vector<std::string> args;
    std::size_t chunk;  // after the run's defaulting
    double delay;
};

// --simulate alone gives chunk 3 and delay 0.02. A -S before --simulate is reset to 3, while one
// after it stays. A delay alone gives chunk 3 and keeps its value, e.g. 1m30s is 90 seconds.
// --simulate after a delay resets it to 0.02. Of two delays the last wins, 2ms giving 0.002.
TEST(CommandLine, SimulationSettings) {
    const SimulateCase cases[] = {
        {{}, 0, 0.0},
        {{"--simulate"}, 3, 0.02},
        {{"-S", "7", "--simulate"}, 3, 0.02},
        {{"--simulate", "-S", "7"}, 7, 0.02},
        {{"--simulate-chunk=5"}, 5, 0.0},
        {{"--simulate-delay", "1m30s"}, 3, 90.0},
        {{"--simulate-delay", "1s", "--simulate"}, 3, 0.02},
        {{"--simulate", "--simulate-delay", "250ms", "-S", "9"}, 9, 0.25},
        {{"--simulate-delay=1s", "--simulate-delay=2ms"}, 3, 0.002},
    };
    for (const SimulateCase &c : cases) {
        const Parsed parsed = parse(c.args);
        ASSERT_FALSE(parsed.exit.has_value()) << parsed.err;
        EXPECT_EQ(tavlo::cli::effective_simulate_chunk(parsed.settings), c.chunk) << testing::PrintToString(c.args);
        EXPECT_DOUBLE_EQ(parsed.settings.simulate_delay, c.delay) << testing::PrintToString(c.args);
    }
}

// A prefix (--margin-r), a leading blank, a plus sign and an empty -T all parse. The width is
// stored both in settings and in the renderer options, and the theme keeps the case it was given.
// An output path ending in .txt leaves html false.
TEST(CommandLine, ValuesLandInTheOptions) {
    const Parsed parsed = parse({"in.md", "-w", " 42", "--margin-left=0", "--margin-r", "+3", "-b", "-8", "on",
                                 "--table-buffer", "row", "--table-wire=space", "--html-content-width", "70.5",
                                 "-t", "Nord", "-T", "", "-o", "out.txt", "--trace-writes", "-"});
    ASSERT_FALSE(parsed.exit.has_value()) << parsed.err;
    const Settings &s = parsed.settings;
    EXPECT_EQ(s.width, 42);
    EXPECT_EQ(s.options.width, 42);
    EXPECT_EQ(s.options.margin_left, 0);
    EXPECT_EQ(s.options.margin_right, 3);
    EXPECT_EQ(s.options.boring, 1);
    EXPECT_EQ(s.options.osc8, 1);
    EXPECT_EQ(s.options.table_buffer, TABLE_BUFFER_ROW);
    EXPECT_EQ(s.options.table_wire, TABLE_WIRE_SPACE);
    EXPECT_DOUBLE_EQ(s.options.html_content_width, 70.5);
    EXPECT_TRUE(s.html_content_width_given);
    EXPECT_EQ(s.theme, "Nord");
    EXPECT_EQ(s.title, std::optional<std::string>(""));
    EXPECT_EQ(s.output_path, std::optional<std::string>("out.txt"));
    EXPECT_EQ(s.trace_path, std::optional<std::string>("-"));
    EXPECT_EQ(s.inputs, std::vector<std::string>{"in.md"});
    EXPECT_FALSE(s.html);
}

// An empty --table-wire after ascii resets the mode to line.
TEST(CommandLine, LaterOccurrencesOverride) {
    const Parsed parsed = parse({"-8", "on", "-8", "off", "-w", "10", "--width", "30", "--table-wire", "ascii",
                                 "--table-wire", "", "-t", "a", "--theme=b"});
    ASSERT_FALSE(parsed.exit.has_value());
    EXPECT_EQ(parsed.settings.options.osc8, 0);
    EXPECT_EQ(parsed.settings.options.width, 30);
    EXPECT_EQ(parsed.settings.options.table_wire, TABLE_WIRE_LINE);
    EXPECT_EQ(parsed.settings.theme, "b");
}

TEST(CommandLine, OptionsAfterDoubleDashArePositional) {
    const Parsed parsed = parse({"--", "-w", "x"});
    ASSERT_FALSE(parsed.exit.has_value());
    EXPECT_EQ(parsed.settings.inputs, (std::vector<std::string>{"-w", "x"}));
}

// Parsing stops at the first bad value, so the bad -8 value and -h are never reached: one message,
// exit 2, nothing on stdout.
TEST(CommandLine, FirstInvalidValueEndsTheParse) {
    const Parsed parsed = parse({"-w", "0", "-8", "bad", "-h"});
    EXPECT_EQ(parsed.exit, std::optional<int>(2));
    EXPECT_EQ(parsed.err, "tavlo: invalid width: 0\n");
    EXPECT_EQ(parsed.out, "");
}

// parse_integer accepts leading blanks or tabs and a sign. It refuses trailing text, hex, empty or
// blank input, values above the maximum, and digits that overflow.
TEST(CommandLine, IntegerReading) {
    using tavlo::cli::parse_integer;
    EXPECT_EQ(parse_integer(" 12", 1, 100), std::optional<long>(12));
    EXPECT_EQ(parse_integer("+12", 1, 100), std::optional<long>(12));
    EXPECT_EQ(parse_integer("\t-3", -5, 5), std::optional<long>(-3));
    EXPECT_FALSE(parse_integer("", 1, 100));
    EXPECT_FALSE(parse_integer(" ", 1, 100));
    EXPECT_FALSE(parse_integer("12 ", 1, 100));
    EXPECT_FALSE(parse_integer("12x", 1, 100));
    EXPECT_FALSE(parse_integer("0x10", 1, 100));
    EXPECT_FALSE(parse_integer("101", 1, 100));
    EXPECT_FALSE(parse_integer("99999999999999999999999", 1, 100));
}

}  // namespace

namespace {

TEST(CommandLine, FormatInferenceFromTheLastExtension) {
    const std::pair<const char *, bool> cases[] = {
        {"page.html", true},     {"PAGE.HTM", true},   {"a.b.HtMl", true},     {".htm", true},
        {"page.html.txt", false}, {"dir.html/x", false}, {"page.htmlx", false}, {"page.ht", false},
        {"noextension", false},  {"page.", false},     {"", false},
    };
    for (const auto &[path, html] : cases) EXPECT_EQ(tavlo::cli::path_implies_html(path), html) << path;
}

}  // namespace
