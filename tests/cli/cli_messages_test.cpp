// The executable run as a child process: messages, output and exit status
// for argument vectors, inputs and environments.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "subprocess.h"

namespace {

using tavlo_test::run_tavlo;
using tavlo_test::TempDir;

// Runs the executable as a child process with given arguments, stdin and environment, and checks
// its stdout, stderr and exit status exactly. Each test builds a table of CliCase rows and hands
// each row to check, which traces the row name so a failure points to it. Usage errors exit with
// 2, file and renderer failures with 1, and success with 0. kUsage is the complete help text:
// --help prints it alone on stdout, and each usage error expects it after its message on stderr.
const std::string kUsage =
    "tavlo 0.4.0\n"
    "Usage: tavlo [flags] [input]\n\n"
    "Flags:\n"
    "  -h, --help                 Show help\n"
    "  -V, --version              Show version\n"
    "      --html                 Render HTML\n"
    "  -b, --boring               Boring ANSI output\n"
    "  -o, --output PATH          Output file\n"
    "  -t, --theme NAME           Theme name\n"
    "  -T, --title TITLE          HTML document title\n"
    "  -w, --width WIDTH          ANSI output width\n"
    "      --margin-left N        ANSI left margin in spaces\n"
    "      --margin-right N       ANSI right margin in spaces\n"
    "  -8, --osc8 MODE            OSC8 mode: auto|on|off\n"
    "      --list-themes          List available themes\n"
    "      --html-content-width N HTML content max width in ch\n"
    "      --table-buffer MODE    Table buffering mode: full|row\n"
    "      --table-wire MODE      Table wire mode: line|ascii|space\n"
    "      --simulate             Simulate input streaming with default chunk\n"
    "      --simulate-chunk N     Simulate input streaming with max N bytes per read\n"
    "      --simulate-delay D     Delay duration between simulated reads; implies --simulate\n"
    "      --trace-writes PATH    Write ANSI renderer-emission NDJSON trace to PATH or - for stderr\n"
    "      --no-config            Skip the configuration file\n"
    "      --extended             Render extended Markdown\n"

    "      --highlight            Colour fenced code by the language its info string names\n";

// The theme list, sorted, one name per line. --list-themes prints it on stdout, and an unknown
// theme prints it on stderr after the message.
const std::string kThemes =
    "ayu-light\nayu-mirage\ncatppuccin-mocha\ndefault\ndracula\neverforest\neverforest-light\n"
    "github-dark\ngithub-light\ngruvbox\ngruvbox-light\nhorizon\niosvkem\nkanagawa\nmonokai-vibrant\n"
    "night-owl\nnord\noceanic-next\none-dark\none-dark-aurora\none-light\noutrun-electric\npalenight\n"
    "papercolor-dark\npapercolor-light\nrose-pine\nrose-pine-dawn\nsolarized-dark\nsolarized-light\n"
    "solarized-nightfall\nsynthwave-84\ntokyo-night\n";

// One expected run. An out of nullopt skips the stdout comparison, for runs whose rendered output
// is not under test.
struct CliCase {
    const char *name;
    std::vector<std::string> args;
    std::string input;
    std::optional<std::string> out;  // nothing: not compared
    std::string err;
    int status;
};

// Runs one case, with env entries given as NAME=value strings. Stderr and status are always
// compared; stdout is compared only when the case gives it.
void check(const CliCase &c, const std::vector<std::string> &env = {}) {
    SCOPED_TRACE(c.name);
    const auto result = run_tavlo(c.args, c.input, env);
    if (c.out) {
        EXPECT_EQ(result.out, *c.out);
    }
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
}

// Builds the message for a refused option value, e.g. invalid("width", "0") gives "tavlo: invalid
// width: 0" and a newline.
std::string invalid(const std::string &what, const std::string &value) {
    return "tavlo: invalid " + what + ": " + value + "\n";
}

// A refused duration names the units it needs.
std::string invalid_delay(const std::string &value) {
    return "tavlo: invalid simulate delay: " + value +
           " (a duration above 0, each number followed by a unit: h, m, s, ms, us or ns; e.g. 250ms or 1m30s)\n";
}

// Options are read in order, and the first one that ends the run decides the outcome. Help or
// version met first exits 0 even when a bad option follows; an unknown option or bad value met
// first exits 2. Options after the input path still count. Long options take unique prefixes, so
// --wid reports as --width and --vers acts as --version. --t matches five options and is refused
// with all of them listed.
TEST(CliMessages, HelpVersionAndUsageErrors) {
    const CliCase cases[] = {
        {"help", {"--help"}, "", kUsage, "", 0},
        {"help before an unknown option", {"-h", "--bogus"}, "", kUsage, "", 0},
        {"unknown option before help", {"--bogus", "-h"}, "", "", "tavlo: unrecognized option '--bogus'\n" + kUsage,
         2},
        {"unknown option with a value", {"--bogus=3"}, "", "", "tavlo: unrecognized option '--bogus'\n" + kUsage, 2},
        {"unknown short option", {"-x"}, "", "", "tavlo: invalid option -- 'x'\n" + kUsage, 2},
        {"unknown short option in a cluster", {"-bx"}, "", "", "tavlo: invalid option -- 'x'\n" + kUsage, 2},
        {"missing value", {"-w"}, "", "", "tavlo: option requires an argument -- 'w'\n" + kUsage, 2},
        {"missing long value", {"--theme"}, "", "", "tavlo: option '--theme' requires an argument\n" + kUsage, 2},
        {"missing value of a bare --width", {"--width"}, "", "",
         "tavlo: option '--width' requires an argument\n" + kUsage, 2},
        {"missing value after a prefix", {"--wid"}, "", "", "tavlo: option '--width' requires an argument\n" + kUsage,
         2},
        {"value given to a flag", {"--help=yes"}, "", "",
         "tavlo: option '--help' doesn't allow an argument\n" + kUsage, 2},
        {"ambiguous prefix", {"--t", "x"}, "", "",
         "tavlo: option '--t' is ambiguous; possibilities: '--theme' '--title' '--table-buffer' '--table-wire' "
         "'--trace-writes'\n" +
             kUsage,
         2},
        {"version", {"-V"}, "", "0.4.0\n", "", 0},
        {"version by prefix", {"--vers", "--bogus"}, "", "0.4.0\n", "", 0},
        {"help after the input path", {"in.md", "-h"}, "", kUsage, "", 0},
        {"invalid value before help", {"-w", "0", "-h"}, "", "", invalid("width", "0"), 2},
    };
    for (const CliCase &c : cases) check(c);
}

// Widths, margins and chunks are bounded integers: 0 and 10001 are refused for width, -1 for a
// margin. Content width must be a finite number above 0 and no more than 1000, so 1000.01, 1e9,
// inf and nan fail. Mode words are case-sensitive. A delay needs a unit directly after every
// number and must be above 0.
TEST(CliMessages, InvalidValues) {
    const CliCase cases[] = {
        {"width 0", {"-w", "0"}, "", "", invalid("width", "0"), 2},
        {"width 10001", {"--width", "10001"}, "", "", invalid("width", "10001"), 2},
        {"width with letters", {"-w", "12x"}, "", "", invalid("width", "12x"), 2},
        {"empty width", {"--width="}, "", "", invalid("width", ""), 2},
        {"negative left margin", {"--margin-left", "-1"}, "", "", invalid("left margin", "-1"), 2},
        {"right margin too big", {"--margin-right=10001"}, "", "", invalid("right margin", "10001"), 2},
        {"right margin not a number", {"--margin-right", "x"}, "", "", invalid("right margin", "x"), 2},
        {"empty OSC8 mode", {"-8", ""}, "", "", invalid("OSC8 mode", ""), 2},
        {"upper-case OSC8 mode", {"--osc8", "ON"}, "", "", invalid("OSC8 mode", "ON"), 2},
        {"zero content width", {"--html-content-width", "0"}, "", "", invalid("html content width", "0"), 2},
        {"negative content width", {"--html-content-width=-4"}, "", "", invalid("html content width", "-4"), 2},
        {"content width with letters", {"--html-content-width", "80ch"}, "", "",
         invalid("html content width", "80ch"), 2},
        {"infinite content width", {"--html-content-width", "inf"}, "", "", invalid("html content width", "inf"),
         2},
        {"content width above 1000", {"--html-content-width", "1000.01"}, "", "",
         invalid("html content width", "1000.01"), 2},
        {"huge content width", {"--html-content-width=1e9"}, "", "", invalid("html content width", "1e9"), 2},
        {"content width not a number", {"--html-content-width", "nan"}, "", "", invalid("html content width", "nan"),
         2},
        {"upper-case buffer mode", {"--table-buffer", "Row"}, "", "", invalid("table buffer mode", "Row"), 2},
        {"upper-case wire mode", {"--table-wire", "ASCII"}, "", "", invalid("table wire mode", "ASCII"), 2},
        {"chunk 0", {"-S", "0"}, "", "", invalid("simulate chunk", "0"), 2},
        {"chunk 10001", {"--simulate-chunk", "10001"}, "", "", invalid("simulate chunk", "10001"), 2},
        {"delay without unit", {"--simulate-delay", "5"}, "", "", invalid_delay("5"), 2},
        {"zero delay", {"--simulate-delay", "0s"}, "", "", invalid_delay("0s"), 2},
        {"negative delay", {"--simulate-delay=-1s"}, "", "", invalid_delay("-1s"), 2},
        {"empty delay", {"--simulate-delay", ""}, "", "", invalid_delay(""), 2},
        {"delay with a blank before the unit", {"--simulate-delay", "1 s"}, "", "",
         invalid_delay("1 s"), 2},
    };
    for (const CliCase &c : cases) check(c);
}

// With empty stdin an accepted value renders nothing, so empty stdout and stderr with status 0
// show the value passed parsing. Integers may have leading blanks or a plus sign. Empty table
// modes and an empty theme are accepted, theme names ignore case, and -T is accepted without
// --html.
TEST(CliMessages, AcceptedValuesRenderNothingFromEmptyInput) {
    const CliCase cases[] = {
        {"width with blanks", {"-w", " 12"}, "", "", "", 0},
        {"width with plus", {"-w", "+12"}, "", "", "", 0},
        {"left margin 0", {"--margin-left", "0"}, "", "", "", 0},
        {"empty buffer mode", {"--table-buffer", ""}, "", "", "", 0},
        {"empty wire mode", {"--table-wire="}, "", "", "", 0},
        {"OSC8 auto", {"-8", "auto"}, "", "", "", 0},
        {"theme in upper case", {"-t", "DRACULA"}, "", "", "", 0},
        {"empty theme", {"--theme="}, "", "", "", 0},
        {"minute and seconds delay", {"--simulate-delay", "1us"}, "", "", "", 0},
        {"title ignored for ANSI", {"-T", "x"}, "", "", "", 0},
    };
    for (const CliCase &c : cases) check(c);
}

// --list-themes wins over an unknown theme and over two inputs, exiting 0. An unknown theme exits
// 2 before a missing input file is opened.
TEST(CliMessages, Themes) {
    const CliCase cases[] = {
        {"theme list", {"--list-themes"}, "", kThemes, "", 0},
        {"theme list with an unknown theme", {"--list-themes", "-t", "nope"}, "", kThemes, "", 0},
        {"theme list with two inputs", {"a", "b", "--list-themes"}, "", kThemes, "", 0},
        // The list goes with the message, so none of it lands in a
        // redirected output.
        {"unknown theme", {"-t", "nope"}, "", "", "tavlo: unknown theme nope\n" + kThemes, 2},
        {"unknown theme before any file", {"-t", "nope", "/nonexistent/in.md"}, "", "",
         "tavlo: unknown theme nope\n" + kThemes, 2},
    };
    for (const CliCase &c : cases) check(c);
}

// Only the last extension counts, .htm or .html in any case. Inferring HTML warns on stderr; an
// explicit --html or -H does not. HTML refuses the ascii table wire and the write trace, and when
// both are given only the wire error is reported, after the warning if there is one.
TEST(CliMessages, FormatInference) {
    TempDir dir;
    const std::string htm = dir.file("PAGE.HTM");
    const std::string html = dir.file("page.html");
    const std::string txt = dir.file("page.html.txt");
    const std::string warning = "tavlo: warning: inferring --html from output path ";
    const std::string ascii = "tavlo: --table-wire ascii is not supported with --html; use line or space\n";
    const std::string trace = "tavlo: --trace-writes is only supported for ANSI output\n";
    const CliCase cases[] = {
        {"upper-case .HTM", {"-o", htm}, "", "", warning + htm + "\n", 0},
        {"explicit --html has no warning", {"--html", "-o", html}, "", "", "", 0},
        {"-H has no warning", {"-o", html, "-H"}, "", "", "", 0},
        {"longer last extension stays ANSI", {"-o", txt}, "", "", "", 0},
        {"inferred HTML with wire ascii", {"--table-wire", "ascii", "-o", htm}, "", "", warning + htm + "\n" + ascii,
         2},
        {"HTML with wire ascii", {"--html", "--table-wire=ascii"}, "", "", ascii, 2},
        {"HTML with a trace", {"--html", "--trace-writes", "-"}, "", "", trace, 2},
        {"wire ascii is checked before the trace", {"-H", "--trace-writes", "-", "--table-wire", "ascii"}, "", "",
         ascii, 2},
    };
    for (const CliCase &c : cases) check(c);
    // The .txt output was rendered as ANSI, which for empty input writes nothing into the file.
    EXPECT_EQ(dir.read("page.html.txt"), "");
}

TEST(CliMessages, FilesAndRendererFailures) {
    TempDir dir;
    dir.write("in.md", "");
    dir.write("keep.md", "# Keep me\n");
    const std::string in = dir.file("in.md");
    const std::string keep = dir.file("keep.md");
    const std::string missing = dir.file("missing.md");
    const std::string no_dir_out = dir.file("no/such/out.txt");
    const std::string enoent = std::strerror(ENOENT);
    const std::string enospc = std::strerror(ENOSPC);
    // For ANSI, the margins must leave at least one column of the width: 10 plus 10 of 20 is
    // refused, while the same margins pass with HTML. /dev/full makes writes fail with ENOSPC. A
    // directory as input fails reading with EISDIR; with --html, title detection reads first, so
    // its message is the one seen.
    const CliCase cases[] = {
        {"two inputs", {in, in, "-o", dir.file("never.txt")}, "", "", "tavlo: expected at most one input\n", 2},
        {"missing input", {missing}, "", "", "tavlo: open input " + missing + ": " + enoent + "\n", 1},
        {"output cannot be opened", {in, "-o", no_dir_out}, "", "",
         "tavlo: open output " + no_dir_out + ": " + enoent + "\n", 1},
        {"trace cannot be opened", {in, "--trace-writes", no_dir_out}, "", "",
         "tavlo: open trace output " + no_dir_out + ": " + enoent + "\n", 1},
        {"output is the input", {keep, "-o", keep}, "", "", "tavlo: open output " + keep + ": is the input file\n",
         1},
        {"trace is the input", {keep, "--trace-writes", keep}, "", "",
         "tavlo: open trace output " + keep + ": is the input file\n", 1},
        {"margins reach the width", {"-w", "20", "--margin-left", "10", "--margin-right=10", in}, "", "",
         "tavlo: create renderer: invalid argument: left margin 10 and right margin 10 leave no column of "
         "width 20\n",
         1},
        {"margins beyond the width", {"-w", "20", "--margin-left", "30", in}, "", "",
         "tavlo: create renderer: invalid argument: left margin 30 and right margin 0 leave no column of width "
         "20\n",
         1},
        {"options after the input", {in, "-w", "40"}, "", "", "", 0},
        {"margins with HTML are fine", {"-H", "-w", "20", "--margin-left", "10", "--margin-right=10", in}, "",
         std::nullopt, "", 0},
        {"output write fails", {"-o", "/dev/full"}, "# Title\n", "",
         "tavlo: render: io error: sink write failed: " + enospc + "\n", 1},
        {"trace write fails", {"--trace-writes", "/dev/full"}, "# Title\n", std::nullopt,
         "tavlo: render: io error: sink write failed: " + enospc + "\n", 1},
        {"input read error", {dir.path()}, "", "",
         "tavlo: render: io error: source read failed: " + std::string(std::strerror(EISDIR)) + "\n", 1},
        {"input read error during title detection", {"--html", dir.path()}, "", "",
         "tavlo: detect HTML title: " + std::string(std::strerror(EISDIR)) + "\n", 1},
    };
    for (const CliCase &c : cases) check(c);
    // Both checks hold only because every failing row stopped before touching these files.
    EXPECT_FALSE(dir.exists("never.txt"));
    EXPECT_EQ(dir.read("keep.md"), "# Keep me\n");
}

// Malformed or overflowing values of COLUMNS, VTE_VERSION, TERM and OSC8 must neither fail the run
// nor print anything for empty input.
TEST(CliMessages, TerminalProbingNeverFailsWithAnyEnvironment) {
    const CliCase c{"odd environment", {}, "", "", "", 0};
    check(c, {"COLUMNS=abc", "VTE_VERSION=x", "TERM=", "OSC8=0"});
    check(c, {"COLUMNS=99999999999999999999", "VTE_VERSION=99999999999999999999"});
}

}  // namespace
