// Every line within the width: cuts use the room the prefix leaves, text
// without spaces breaks between ideographs, emoji clusters are one glyph,
// tabs in code expand to tab stops. The exact cases, then the property over
// every Markdown document under tests/fixtures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/display_width.h"
#include "terminal_harness.h"
#include "width_property.h"

using namespace terminal_test;

namespace {

Options boring(int width, int margin_left = 0, int margin_right = 0) {
    Options options{width, margin_left, margin_right};
    options.boring = true;
    return options;
}

int width_of(std::string_view text) { return tavlo::text_width(text.data(), text.size()); }

std::vector<std::string> lines_of(const std::string &bytes) {
    std::vector<std::string> lines;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}


struct Case {
    const char *name;
    std::string markdown;
    Options options;
    std::string expected;
};

const std::string kJapanese =
    "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87\xE7\xAB\xA0\xE3\x81\xAF"  // 日本語の文章は
    "\xE9\x95\xB7\xE3\x81\x84\xE3\x81\xAE\xE3\x81\xA7\xE3\x80\x81"                          // 長いので、
    "\xE3\x81\x93\xE3\x81\xAE\xE8\xA1\x8C\xE3\x81\xAF\xE6\x8A\x98\xE3\x82\x8A"              // この行は折り
    "\xE8\xBF\x94\xE3\x81\x95\xE3\x82\x8C\xE3\x82\x8B\xE3\x81\xB9\xE3\x81\x8D"              // 返されるべき
    "\xE3\x81\xA7\xE3\x81\x99\xE3\x80\x82";                                                 // です。

std::vector<Case> cases() {
    const std::string letters90 = [] {
        std::string s;
        for (int i = 0; i < 90; ++i) s += static_cast<char>('a' + i % 26);
        return s;
    }();
    return {
        // A quote or list marker takes the first piece of a word without
        // spaces beside it; every line holds at most 40 columns.
        {"japanese in a quote at width 40", "> " + kJapanese + kJapanese + "\n", boring(40),
         "> \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87\xE7\xAB\xA0\xE3\x81\xAF"
         "\xE9\x95\xB7\xE3\x81\x84\xE3\x81\xAE\xE3\x81\xA7\xE3\x80\x81\xE3\x81\x93\xE3\x81\xAE"
         "\xE8\xA1\x8C\xE3\x81\xAF\xE6\x8A\x98\xE3\x82\x8A\xE8\xBF\x94\n"
         "> \xE3\x81\x95\xE3\x82\x8C\xE3\x82\x8B\xE3\x81\xB9\xE3\x81\x8D\xE3\x81\xA7\xE3\x81\x99"
         "\xE3\x80\x82\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87\xE7\xAB\xA0"
         "\xE3\x81\xAF\xE9\x95\xB7\xE3\x81\x84\xE3\x81\xAE\n"
         "> \xE3\x81\xA7\xE3\x80\x81\xE3\x81\x93\xE3\x81\xAE\xE8\xA1\x8C\xE3\x81\xAF\xE6\x8A\x98"
         "\xE3\x82\x8A\xE8\xBF\x94\xE3\x81\x95\xE3\x82\x8C\xE3\x82\x8B\xE3\x81\xB9\xE3\x81\x8D"
         "\xE3\x81\xA7\xE3\x81\x99\xE3\x80\x82\n"},
        {"japanese in a list item at width 20", "- " + kJapanese + "\n", boring(20),
         "- \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87\xE7\xAB\xA0\xE3\x81\xAF"
         "\xE9\x95\xB7\xE3\x81\x84\n"
         "  \xE3\x81\xAE\xE3\x81\xA7\xE3\x80\x81\xE3\x81\x93\xE3\x81\xAE\xE8\xA1\x8C\xE3\x81\xAF"
         "\xE6\x8A\x98\xE3\x82\x8A\n"
         "  \xE8\xBF\x94\xE3\x81\x95\xE3\x82\x8C\xE3\x82\x8B\xE3\x81\xB9\xE3\x81\x8D\xE3\x81\xA7"
         "\xE3\x81\x99\xE3\x80\x82\n"},
        // A word two quotes deep is cut to the 26 columns the markers leave.
        {"90 letters two quotes deep at width 30", "> > " + letters90 + "\n", boring(30),
         "> > " + letters90.substr(0, 26) + "\n> > " + letters90.substr(26, 26) + "\n> > " +
             letters90.substr(52, 26) + "\n> > " + letters90.substr(78) + "\n"},
        // Ideographs share the line with what precedes them; "。" and "」"
        // never start a line, "「" never ends one.
        {"japanese after a word at width 20",
         "x \xE3\x81\x93\xE3\x82\x8C\xE3\x81\xAF\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE"
         "\xE6\x96\x87\xE7\xAB\xA0\xE3\x81\xA7\xE3\x81\x99\xE3\x80\x82"
         "\xE3\x81\x93\xE3\x82\x8C\xE3\x81\xAF\xE3\x80\x8C\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"
         "\xE3\x80\x8D\xE3\x81\xAE\xE6\x96\x87\xE7\xAB\xA0\xE3\x81\xA7\xE3\x81\x99\xE3\x80\x82\n",
         boring(20),
         "x \xE3\x81\x93\xE3\x82\x8C\xE3\x81\xAF\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE"
         "\xE6\x96\x87\xE7\xAB\xA0\n"
         "\xE3\x81\xA7\xE3\x81\x99\xE3\x80\x82\xE3\x81\x93\xE3\x82\x8C\xE3\x81\xAF"
         "\xE3\x80\x8C\xE6\x97\xA5\xE6\x9C\xAC\n"
         "\xE8\xAA\x9E\xE3\x80\x8D\xE3\x81\xAE\xE6\x96\x87\xE7\xAB\xA0\xE3\x81\xA7\xE3\x81\x99"
         "\xE3\x80\x82\n"},
        {"a period stays with its ideograph",
         "\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89\xE5\x9B\x9B\xE3\x80\x82\n", boring(8),
         "\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89\n\xE5\x9B\x9B\xE3\x80\x82\n"},
        // Tabs in code stop every 8 columns from the code line's start; the
        // line then fits where the terminal would have wrapped it.
        {"tabs in code", "```\n\tx := 1\na\tb\n```\n", boring(40),
         "        x := 1\na       b\n"},
        {"tabs in a code line cut at width 40",
         "```go\n\t\t[]string{\"1/1/2014\", \"January Hosting\", \"2233\", \"$54.95\"},\n```\n",
         boring(40),
         "                []string{\"1/1/2014\",\n \"January Hosting\", \"2233\", \"$54.95\"},\n"},
        {"tabs in code inside a list item", "- a\n\n  ```\n  \tb\n  ```\n", boring(40),
         "- a\n\n          b\n"},
        // A code line cut inside a list item goes on at the item's
        // indentation; under a list-like lead word in a quote, at the hang
        // after the quote markers.
        {"code line cut in a task item",
         "- a\n  - [ ] b\n\n    ```\n    We will release new versions of <add versions> release lines on "
         "or shortly\n    ```\n",
         boring(80),
         "- a\n  - [ ] b\n\n        We will release new versions of <add versions>\n"
         "         release lines on or shortly\n"},
        {"quoted code line cut after a list-like lead word",
         "> ```\n> - We will release new versions of <add versions> release lines on or shortly and "
         "more\n> ```\n",
         boring(60), "> - We will release new versions of <add versions>\n>    release lines on or shortly and more\n"},
        // A span's last word with the punctuation after it is cut like any
        // word when it is wider than the room after the prefix.
        {"strong span and a colon at a line start", "- **a (CVE-2018-7158)**: b\n", boring(14),
         "- a\n  (CVE-2018-71\n  58): b\n"},
        {"strong span and a colon in a narrow line", "**a CVE2018**: b\n", boring(5), "a\nCVE20\n18: b\n"},
        // A path-like span with punctuation after it that does not fit goes
        // to the next line whole.
        {"emphasised path and a comma at the edge",
         "1. a\n   1. If target does not start with a _\"./\"_, then more\n", boring(40),
         "1. a\n  1. If target does not start with a\n     \"./\", then more\n"},
        // An anchor wider than the line is cut, not written whole.
        {"anchor destination wider than the line",
         "- [a](#aaaaaaaaaa-bbbbbbbbbb-cccccccccc)\n", boring(20),
         "- a\n  (#aaaaaaaaaa-bbbbb\n  bbbbb-cccccccccc)\n"},
        // The period after a destination that ends at the edge moves down
        // with it.
        {"destination and period at the edge",
         "aaaa [t](uuuuuuuuuuuuu).\n", boring(22), "aaaa t \n(uuuuuuuuuuuuu).\n"},
        // Punctuation after an autolink at the edge stays on its line: a
        // shortened address gives up one more character for it.
        {"shortened autolink and a comma",
         "See <https://www.example.invalid/a/very/long/path>, then go on.\n", boring(20),
         "See\nhttps://www.exampl\xE2\x80\xA6,\nthen go on.\n"},
        {"whole autolink and a comma at the edge", "xx yyyyyyyyyy <http://h.invalid/a>, z\n",
         boring(20), "xx yyyyyyyyyy\nhttp://h.invalid/a,\nz\n"},
        {"destination and period one column past the edge",
         "aaaa bb [t](uuuuuuuu).\n", boring(20), "aaaa bb t \n(uuuuuuuu).\n"},
    };
}

TEST(WidthLimits, RendersExactly) {
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        const Output out = render_markdown(c.markdown, c.options);
        ASSERT_EQ(out.status, STATUS_OK);
        EXPECT_EQ(visible(out.bytes), visible(c.expected));
        for (const std::string &line : lines_of(out.bytes)) {
            EXPECT_LE(width_of(line), c.options.width) << line;
        }
        for (std::size_t reads : {1, 2, 3, 5}) {
            EXPECT_EQ(render_markdown_reads(c.markdown, reads, c.options).bytes, out.bytes)
                << "reads of " << reads;
        }
    }
}

TEST(WidthLimits, EmojiClustersAreOneGlyph) {
    const std::string technologist = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB";  // 👩‍💻
    const std::string rainbow = "\xF0\x9F\x8F\xB3\xEF\xB8\x8F\xE2\x80\x8D\xF0\x9F\x8C\x88";  // 🏳️‍🌈
    const std::string heart = "\xE2\x9D\xA4\xEF\xB8\x8F";  // ❤️
    const std::string thumbs = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";  // 👍🏽
    for (const std::string &glyph : {technologist, rainbow, heart, thumbs}) {
        EXPECT_EQ(width_of(glyph), 2) << glyph;
        // A cut never falls inside the cluster.
        EXPECT_EQ(tavlo::fit_prefix(glyph.data(), glyph.size(), 1), 0u) << glyph;
        EXPECT_EQ(tavlo::fit_prefix(glyph.data(), glyph.size(), 2), glyph.size()) << glyph;
    }
    // A lone ZWJ or VS16 keeps its width of one column.
    EXPECT_EQ(width_of("a\xE2\x80\x8D" "b"), 3);
    // A table row holding clusters lines up with its border.
    const std::string table = "| a | b |\n|---|---|\n| " + technologist + " | " + rainbow +
                              " |\n| xx | yy |\n";
    const Output out = render_markdown(table, boring(80));
    ASSERT_EQ(out.status, STATUS_OK);
    EXPECT_EQ(out.bytes,
              "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\xAC\xE2\x94\x80"
              "\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x90\n"
              "\xE2\x94\x82 a  \xE2\x94\x82 b  \xE2\x94\x82\n"
              "\xE2\x94\x9C\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\xBC\xE2\x94\x80"
              "\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\xA4\n"
              "\xE2\x94\x82 " + technologist + " \xE2\x94\x82 " + rainbow + " \xE2\x94\x82\n"
              "\xE2\x94\x82 xx \xE2\x94\x82 yy \xE2\x94\x82\n"
              "\xE2\x94\x94\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\xB4\xE2\x94\x80"
              "\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x98\n");
}

// A tab in a table cell takes its columns from a tab stop before the cell
// is measured: the row lines up with the border and no tab reaches the
// terminal.
TEST(WidthLimits, TabsInTableCells) {
    const std::string rule = "\xE2\x94\x80";
    const Output out = render_markdown("| a\tb | `c\td` |\n|---|---|\n| e | f |\n", boring(80));
    ASSERT_EQ(out.status, STATUS_OK);
    EXPECT_EQ(out.bytes.find('\t'), std::string::npos) << out.bytes;
    const std::vector<std::string> lines = lines_of(out.bytes);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], "\xE2\x94\x82 a b \xE2\x94\x82 c       d \xE2\x94\x82");
    for (const std::string &line : lines) EXPECT_EQ(width_of(line), width_of(lines[0])) << line;
}

std::vector<std::filesystem::path> fixture_documents() {
    std::vector<std::filesystem::path> paths;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(TAVLO_FIXTURES)) {
        if (entry.is_regular_file() && entry.path().extension() == ".md") paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::string read_file(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every Markdown document under tests/fixtures (the corpus included), at
// widths 80, 40 and 20, without and with margins, boring and styled with
// hyperlinks: no line is wider than the width, except table lines at their
// narrowest and lines whose first character alone is wider than the room
// the prefix leaves. The counts and every exception with its cause are
// printed.
TEST(WidthLimits, NoLineWiderThanTheWidthOverTheFixtures) {
    std::vector<std::string> documents;
    std::vector<std::string> names;
    for (const auto &path : fixture_documents()) {
        documents.push_back(read_file(path));
        names.push_back(path.string());
    }
    const tavlo_test::WidthCounts counts = tavlo_test::check_widths(documents, names);
    std::printf("%s\n%s", counts.summary().c_str(), counts.exceptions.c_str());
    EXPECT_EQ(counts.faults, 0) << counts.faults_shown;
}

}  // namespace
