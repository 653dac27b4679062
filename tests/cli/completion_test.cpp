// The bash completion script, run by bash the way the shell calls it.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "subprocess.h"

namespace {

using tavlo_test::find_program;
using tavlo_test::run_program;
using tavlo_test::run_tavlo;

// Drives the bash completion script by sourcing it in a fresh bash, setting COMP_WORDS and
// COMP_CWORD as the shell would, calling _tavlo, and printing COMPREPLY one entry per line.
// Replies are compared as sorted sets of distinct non-empty lines, so order and duplicates don't
// matter. The theme list and the long options come from the executable's own --list-themes and
// --help output, so the script must keep in step with them. Both tests skip when bash cannot be
// found.
std::vector<std::string> sorted_lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

// Appended piece by piece: g++ 12 at -O3 misreads `"literal" + std::string`
// as an overlapping copy (-Wrestrict).
std::string quoted(const std::string &word) {
    std::string text(1, '\'');
    text += word;
    text += '\'';
    return text;
}

// The completions offered for the last of `words` typed after the tool's
// name.
std::vector<std::string> complete(const std::string &bash, const std::vector<std::string> &words) {
    std::string script = "source ";
    script += quoted(std::string(TAVLO_SOURCE_DIR) + "/completion/tavlo.bash");
    script += "; COMP_WORDS=(";
    script += quoted(TAVLO_EXE);
    for (const std::string &word : words) {
        script += ' ';
        script += quoted(word);
    }
    // COMP_CWORD equals the number of words, which is the index of the last word because index 0
    // holds the executable.
    script += "); COMP_CWORD=";
    script += std::to_string(words.size());
    script += "; _tavlo; printf '%s\\n' \"${COMPREPLY[@]}\"";
    // --norc keeps the user's bash startup file from changing completion state.
    const auto result = run_program(bash, {"--norc", "-c", script});
    EXPECT_EQ(result.status, 0) << result.err;
    return sorted_lines(result.out);
}

}  // namespace

// A value after -t or --theme completes from the theme list in the case typed, so NO gives
// nothing. The word list --theme, =, nor is how bash splits --theme=nor. --width offers nothing,
// and other words complete as file paths.
TEST(Completion, OffersOptionsThemesValuesAndFiles) {
    const std::string bash = find_program("bash");
    if (bash.empty()) GTEST_SKIP() << "bash is not installed";
    const std::vector<std::string> themes = sorted_lines(run_tavlo({"--list-themes"}).out);
    ASSERT_FALSE(themes.empty());
    const std::string parser_fixtures = std::string(TAVLO_FIXTURES) + "/parser/";

    const struct {
        std::vector<std::string> words;
        std::vector<std::string> offered;
    } cases[] = {
        {{"--th"}, {"--theme"}},
        {{"--simulate-"}, {"--simulate-chunk", "--simulate-delay"}},
        {{"--theme", "solarized-n"}, {"solarized-nightfall"}},
        {{"-t", "NO"}, {}},
        {{"--theme", "=", "nor"}, {"nord"}},
        {{"-t", ""}, themes},
        {{"--osc8", ""}, {"auto", "off", "on"}},
        {{"--table-buffer", "r"}, {"row"}},
        {{"--table-wire", "a"}, {"ascii"}},
        {{"--width", ""}, {}},
        {{parser_fixtures + "ne"}, {parser_fixtures + "nesting.md"}},
        {{"-o", parser_fixtures + "fr"}, {parser_fixtures + "front_matter.md"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(complete(bash, c.words), c.offered) << c.words.back();
    }
}

TEST(Completion, OffersEveryLongOptionOfTheUsageText) {
    const std::string bash = find_program("bash");
    if (bash.empty()) GTEST_SKIP() << "bash is not installed";
    const std::string help = run_tavlo({"--help"}).out;
    // Matches a line starting with two spaces and either a short option with a comma or four
    // spaces, capturing the long option: "  -h, --help" gives --help.
    const std::regex option_start(R"(^  (?:-\w, |    )(--[\w-]+))");
    std::string options;
    std::istringstream in(help);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, option_start)) options += m[1].str() + "\n";
    }
    EXPECT_EQ(complete(bash, {"--"}), sorted_lines(options));
}
