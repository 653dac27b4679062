// The executable fed through a pipe one line at a time: every word of a
// completed line is on the output pipe while the tool waits for the next
// line, unless what follows can still change how it is shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "installed_documents.h"
#include "sgr_runs.h"
#include "subprocess.h"

namespace {

using tavlo_test::lines_of;
using tavlo_test::run_tavlo_streamed;
using tavlo_test::StreamedRun;
using tavlo::test::visible_text;

const std::vector<std::string> kBoring80 = {"-w", "80", "--boring"};

// What the tool shows while it waits for more input after being given every
// line of `input`.
std::string shown_after_all_lines(const char *input, const std::vector<std::string> &args = kBoring80) {
    const std::vector<std::string> lines = lines_of(input);
    const StreamedRun run = run_tavlo_streamed(args, lines);
    EXPECT_EQ(run.visible.size(), lines.size() + 1) << input;
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    return run.visible.empty() ? std::string() : run.visible.back();
}

struct Case {
    const char *input;
    const char *shown;
};

TEST(LineLatency, LastWordOfEachLineShownBeforeTheNextLine) {
    const Case cases[] = {
        {"Hello world, this is the end.\n\n", "Hello world, this is the end."},
        {"- first item\n\n", "- first item"},
        {"- [x] done\n\n", "- [x] done"},
        {"some *emph* text\n\n", "some emph text"},
        {"first line of para\n", "first line of para"},
        {"1. one\n   two\n", "1. one two"},
        {"a line\ncontinued here\n", "a line continued here"},
        {"- item\n  continued\n", "- item continued"},
        {"ends in *emphasis*\n", "ends in emphasis"},
        {"ends in a [link](http://host.invalid/)\n", "ends in a link (http://host.invalid/)"},
        {"ends in `code`\n", "ends in code"},
        {"ends in an escape \\*\n", "ends in an escape *"},
        {"ends in a comma,\n", "ends in a comma,"},
        {"ends in a bracket (x)\n", "ends in a bracket (x)"},
        {"ends in a reference [1]\n", "ends in a reference [1]"},
        {"an *open emphasis\n\n", "an open emphasis"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(shown_after_all_lines(c.input), c.shown) << c.input;
        // Given one byte at a time, the tool writes what it writes for the whole.
        std::vector<std::string> bytes;
        for (const char b : std::string_view(c.input)) bytes.emplace_back(1, b);
        EXPECT_EQ(run_tavlo_streamed(kBoring80, bytes).result.out,
                  tavlo_test::run_tavlo(kBoring80, c.input).out)
            << c.input;
    }
}

// The extensions hold no completed line back either.
TEST(LineLatency, ExtendedConstructsShownBeforeTheNextLine) {
    std::vector<std::string> args = kBoring80;
    args.emplace_back("--extended");
    const Case cases[] = {
        {"text ![alt](p.png) and more\n", "text \u25A3 alt (p.png) and more"},
        {"[id]: https://x.y/z\n", "[id] \u2192 https://x.y/z\n"},
        {"~~~sh\necho hi\n", "echo hi\n"},
        {"Title\n=====\n", "Title\n\u2550\u2550\u2550\u2550\u2550"},
        {"<!-- c -->\nafter\n", "after"},
        {"[id]: https://x.y/z\n\nsee [a][id], [b][later]\n", "[id] \u2192 https://x.y/z\n\nsee a (https://x.y/z), b"},
        {"a note[^1]\n", "a note[1]"},
        {"a <!-- c --> b\n", "a b"},
        // A line with a "|" may be a table's header until the next line
        // shows that it is not.
        {"x | y\nplain line\n", "x | y plain line"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(shown_after_all_lines(c.input, args), c.shown) << c.input;
        std::vector<std::string> bytes;
        for (const char b : std::string_view(c.input)) bytes.emplace_back(1, b);
        EXPECT_EQ(run_tavlo_streamed(args, bytes).result.out, tavlo_test::run_tavlo(args, c.input).out) << c.input;
    }
}

// Constructs that the next line can still change keep waiting.
TEST(LineLatency, OpenConstructsWaitForTheNextLine) {
    const Case cases[] = {
        {"an *open emphasis\n", "an open"},
        {"a [link text\n", "a"},
        {"a `code span\n", "a"},
        {"a **span**(\n", "a"},
    };
    for (const Case &c : cases) EXPECT_EQ(shown_after_all_lines(c.input), c.shown) << c.input;
    std::vector<std::string> extended = kBoring80;
    extended.emplace_back("--extended");
    EXPECT_EQ(shown_after_all_lines("some | header\n", extended), "");
}

// The parts of a source word that stay together on screen: a line may
// break after these punctuation characters and inside URLs.
std::vector<std::string> word_parts(std::string_view line) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : line) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || std::string_view("!,:;?./").find(c) !=
                                                                    std::string_view::npos) {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

bool has_inline_markup(std::string_view text) {
    return text.find_first_of("*_`[]<>&\\|~") != std::string_view::npos;
}

// The text of a line with its quote markers, list marker, task box and
// heading marks taken off.
std::string_view line_content(std::string_view line) {
    auto skip_blanks = [&] {
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    };
    skip_blanks();
    while (!line.empty() && line.front() == '>') {
        line.remove_prefix(1);
        skip_blanks();
    }
    std::size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
    if (digits > 0 && digits + 1 < line.size() && (line[digits] == '.' || line[digits] == ')') &&
        line[digits + 1] == ' ') {
        line.remove_prefix(digits + 2);
    } else if (line.size() >= 2 && std::string_view("-*+").find(line[0]) != std::string_view::npos &&
               line[1] == ' ') {
        line.remove_prefix(2);
        skip_blanks();
        if (line.size() >= 4 && line[0] == '[' && line[2] == ']' && line[3] == ' ') line.remove_prefix(4);
    }
    while (!line.empty() && line.front() == '#') line.remove_prefix(1);
    skip_blanks();
    return line;
}

// The lines of a document whose every word must be shown as soon as the
// line is complete: prose lines of blocks that carry no inline markup so
// far (markup may open a construct that the next line closes). Fenced and
// indented code, tables, front matter and rules are left out.
std::vector<bool> prose_lines(const std::vector<std::string> &lines) {
    std::vector<bool> checked(lines.size(), false);
    bool in_fence = false;
    bool block_has_markup = false;
    std::size_t i = 0;
    if (!lines.empty() && lines[0] == "---\n") {
        for (i = 1; i < lines.size() && lines[i] != "---\n"; ++i) {
        }
        ++i;
    }
    for (; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        const std::string_view content = line_content(line);
        if (content.substr(0, 3) == "```" || content.substr(0, 3) == "~~~") {
            in_fence = !in_fence;
            continue;
        }
        if (in_fence) continue;
        if (content.empty()) {
            block_has_markup = false;
            continue;
        }
        if (has_inline_markup(content)) block_has_markup = true;
        const bool indented = line.substr(0, 4) == "    " || (!line.empty() && line[0] == '\t');
        const bool rule_like = content.find_first_not_of("-=*_ ") == std::string_view::npos;
        checked[i] = !block_has_markup && !indented && !rule_like;
    }
    return checked;
}

// The fixtures and a few small real documents of the corpus (a streamed run
// waits for the tool at every line, so the whole corpus would be slow).
std::vector<std::filesystem::path> corpus() {
    const auto real = tavlo_test::corpus_documents();
    std::vector<std::filesystem::path> paths;
    std::size_t taken = 0;
    std::error_code error;
    for (const std::filesystem::path &path : tavlo_test::fixture_documents()) {
        if (std::find(real.begin(), real.end(), path) != real.end()) {
            if (taken == 6 || std::filesystem::file_size(path, error) >= 16384) continue;
            ++taken;
        }
        paths.push_back(path);
    }
    return paths;
}

TEST(LineLatency, EveryWordOfACompletedProseLineIsShown) {
    const std::vector<std::vector<std::string>> modes = {
        {"-w", "80", "--boring"},
        {"-w", "40", "--margin-left", "2"},
    };
    for (const std::filesystem::path &path : corpus()) {
        const std::vector<std::string> lines = lines_of(tavlo_test::read_file(path.string()));
        if (lines.empty() || lines.size() > 2000) continue;
        const std::vector<bool> checked = prose_lines(lines);
        for (const std::vector<std::string> &args : modes) {
            const StreamedRun run = run_tavlo_streamed(args, lines, {"OSC8=0"});
            ASSERT_EQ(run.visible.size(), lines.size() + 1) << path;
            EXPECT_EQ(run.result.status, 0) << path << ": " << run.result.err;
            for (std::size_t given = 1; given <= lines.size(); ++given) {
                const std::string shown = visible_text(run.visible[given]);
                // Each checked line's words, in order, from where the last
                // checked line's words were found.
                std::size_t cursor = 0;
                for (std::size_t i = 0; i < given; ++i) {
                    if (!checked[i]) continue;
                    for (const std::string &part : word_parts(line_content(lines[i]))) {
                        if (part.size() > 30) continue;  // may be cut at the line's edge
                        const std::size_t at = shown.find(part, cursor);
                        ASSERT_NE(at, std::string::npos)
                            << path << " " << args[1] << ": \"" << part << "\" of line " << i + 1
                            << " not shown after " << given << " lines:\n"
                            << shown;
                        cursor = at + part.size();
                    }
                }
            }
        }
    }
}

}  // namespace
