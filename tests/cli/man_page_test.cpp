// The manual page: it formats without warnings and documents every option
// of the usage text in its words, every flag of the README and the version.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "subprocess.h"

namespace {

using tavlo_test::find_program;
using tavlo_test::read_file;
using tavlo_test::run_program;
using tavlo_test::run_tavlo;

// The page source with the escapes it uses resolved: "\-" is "-", font
// changes and "\&" are dropped.
std::string page_words() {
    // The escapes are removed in this order, so "\fB\-\-width\fP" first loses its font changes,
    // giving "\-\-width", and then becomes "--width".
    std::string text = read_file(TAVLO_MAN_PAGE);
    text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
    text = std::regex_replace(text, std::regex(R"(\\&)"), "");
    return std::regex_replace(text, std::regex(R"(\\-)"), "-");
}

// Matches the option only as a whole token: the characters before and after must be neither a dash
// nor a word character, so "-w" is not found inside "--width" or "-wx". The option goes into the
// pattern as it stands.
bool mentions_option(const std::string &page, const std::string &option) {
    return std::regex_search(page, std::regex("(^|[^-\\w])" + option + "([^-\\w]|$)"));
}

// Uses getline, so lines lose their newline and a final newline adds no empty last line.
std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

// Runs the built tool with --help, so the check follows whatever options the usage text lists at
// build time.
TEST(ManPage, DocumentsEveryOptionOfTheUsageTextInItsWords) {
    const std::string page = page_words();
    const auto help = run_tavlo({"--help"});
    ASSERT_EQ(help.status, 0);
    // "  -b, --boring               Boring ANSI output": options, then the
    // description from column 29.
    const std::regex option_line(R"(^  (?:(-\w), |    )(--[\w-]+)(?: \w+)? +(.+)$)");
    int options = 0;
    for (const std::string &line : lines_of(help.out)) {
        std::smatch m;
        if (!std::regex_match(line, m, option_line)) continue;
        ++options;
        EXPECT_TRUE(mentions_option(page, m[2])) << m[2];
        if (m[1].matched) {
            EXPECT_TRUE(mentions_option(page, m[1])) << m[1];
        }
        // The description has to appear verbatim in the page once escapes are resolved, so the
        // page must use the usage text's own sentence.
        EXPECT_NE(page.find(m[3]), std::string::npos) << "description of " << m[2] << ": " << m[3];
    }
    // Without this check, a pattern that matched no line would let the test pass with no checks at
    // all.
    EXPECT_GT(options, 0) << "no option found in --help";
}

TEST(ManPage, DocumentsEveryFlagOfTheReadme) {
    const std::string page = page_words();
    const std::string readme = read_file(std::string(TAVLO_SOURCE_DIR) + "/README.md");
    // Only table rows whose first cell is backquoted code count. Each backquoted name that starts
    // with one or two dashes is one flag, so "`-b`, `--boring`" gives two.
    const std::regex flag_cell(R"(^\| (`[^|]+`) \|)");
    const std::regex flag("`(--?[\\w-]+)");
    int flags = 0;
    for (const std::string &line : lines_of(readme)) {
        std::smatch cell;
        if (!std::regex_search(line, cell, flag_cell)) continue;
        const std::string names = cell[1];
        for (std::sregex_iterator it(names.begin(), names.end(), flag), end; it != end; ++it) {
            ++flags;
            EXPECT_TRUE(mentions_option(page, (*it)[1])) << (*it)[1];
        }
    }
    EXPECT_GT(flags, 0) << "no flag found in the README";
}

TEST(ManPage, CarriesTheVersion) {
    const auto version = run_tavlo({"--version"});
    ASSERT_EQ(version.status, 0);
    // The title comes from the raw page, with no escapes resolved. It must hold the quoted "tavlo
    // V", where V is the first line of the --version output without its newline.
    const std::string title = lines_of(read_file(TAVLO_MAN_PAGE)).front();
    EXPECT_NE(title.find("\"tavlo " + lines_of(version.out).front() + "\""), std::string::npos) << title;
}

TEST(ManPage, FormatsWithoutWarnings) {
    const std::string groff = find_program("groff");
    // Where groff is not found on PATH, the test is skipped rather than failed.
    if (groff.empty()) GTEST_SKIP() << "groff is not installed; the page was not formatted";
    // -ww turns on all warnings and -z discards the formatted output, so only diagnostics can
    // reach the error stream, and it must stay empty.
    const auto result = run_program(groff, {"-man", "-ww", "-z", TAVLO_MAN_PAGE});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
}
