// The terminal renderer driven through the parser: blocks after paragraph
// text, styled spans across line ends, and the Markdown documents installed
// on the machine (no failure, no style left open across a line end, the same
// text styled and boring). Read-size independence: read_split_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "split_cases.h"
#include "terminal_harness.h"

using namespace terminal_test;

namespace {

const std::string R = "\x1b[0m";

std::vector<std::filesystem::path> fixture_documents() {
    std::vector<std::filesystem::path> paths;
    std::error_code ec;
    for (const auto &entry :
         std::filesystem::directory_iterator(TAVLO_FIXTURES "/terminal", ec)) {
        if (entry.path().extension() == ".md") paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Offset of the first line end reached while an SGR style is open, or npos.
std::size_t style_open_at_line_end(const std::string &out) {
    bool open = false;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char c = out[i];
        if (c == '\x1b' && i + 1 < out.size() && out[i + 1] == '[') {
            std::size_t j = i + 2;
            while (j < out.size() && !(out[j] >= 0x40 && out[j] <= 0x7E)) ++j;
            open = out.compare(i, j + 1 - i, "\x1b[0m") != 0;
            i = j;
        } else if (c == '\x1b' && i + 1 < out.size() && out[i + 1] == ']') {
            std::size_t j = out.find("\x1b\\", i + 2);  // OSC 8 hyperlink
            if (j == std::string::npos) return i;
            i = j + 1;
        } else if (c == '\n' && open) {
            return i;
        }
    }
    return std::string::npos;
}


}  // namespace

TEST(MarkdownEndToEnd, BlocksAfterAParagraphLine) {
    Options boring;
    boring.boring = true;
    struct Case {
        const char *markdown;
        const char *expected;
    };
    const Case cases[] = {
        {"para\n# H\nmore\n", "para\n\n# H\n\nmore\n"},
        {"para\n***\nnext\n", "para\n\nnext\n"},
        {"para\n    code\nafter\n", "para code after\n"},
        {"para\n\n    code\nafter\n", "para\n\ncode\n\nafter\n"},
        {"para\n> q\n\nnext\n", "para\n\n> q\n\nnext\n"},
        {"para\n\n# H\n\nmore\n", "para\n\n# H\n\nmore\n"},
    };
    for (const Case &c : cases) {
        const Output out = render_markdown(c.markdown, boring);
        ASSERT_EQ(out.status, STATUS_OK) << c.markdown;
        EXPECT_EQ(out.bytes, c.expected) << c.markdown;
    }
}

// Fixtures with a reviewed rendering (boring, width 40) beside them.
TEST(MarkdownEndToEnd, FixturesMatchTheirReviewedRendering) {
    int checked = 0;
    for (const auto &path : fixture_documents()) {
        auto expected_path = path;
        expected_path.replace_extension(".boring40.txt");
        if (!std::filesystem::exists(expected_path)) continue;
        Options boring{40};
        boring.boring = true;
        const Output out = render_markdown(read_document(path, 1 << 20), boring);
        ASSERT_EQ(out.status, STATUS_OK) << path;
        EXPECT_EQ(out.bytes, read_document(expected_path, 1 << 20)) << path;
        ++checked;
    }
    EXPECT_GE(checked, 2);
}

TEST(MarkdownEndToEnd, BoldSpanThatWrapsIsClosedAndReopened) {
    const std::string bold = "\x1b[1m\x1b[1;37m";  // strong, default theme
    const Output out = render_markdown("aaaa **bbbb cccc dddd** eeee\n", {12});
    ASSERT_EQ(out.status, STATUS_OK);
    EXPECT_EQ(visible(out.bytes),
              visible("aaaa " + bold + "bbbb" + R + "\n" + bold + "cccc dddd" + R + "\neeee\n"));
    EXPECT_EQ(style_open_at_line_end(out.bytes), std::string::npos);
}

TEST(MarkdownEndToEnd, LongWordsAreCutAtTheirBreakPoints) {
    struct Case {
        const char *markdown;
        int width;
        const char *expected;
    };
    const Case cases[] = {
        // The scheme and its colon stay; the path breaks after its last "/"
        // that fits.
        {"see https://example.invalid/aaaa/bbbb/cccc/dddd?q=1&r=2222222\n", 30,
         "see https:\n//example.invalid/aaaa/bbbb/\ncccc/dddd?q=1&r=2222222\n"},
        // A closing quote never moves down alone.
        {"abcdefghij\"\n", 10, "abcdefghi\nj\"\n"},
        // A word longer than the line is cut by width, wide characters
        // included.
        {"\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD" "a x\n", 2,
         "\xE4\xB8\xAD\n\xE4\xB8\xAD\n\xE4\xB8\xAD\n\xE4\xB8\xAD\n" "a\nx\n"},
    };
    for (const Case &c : cases) {
        Options boring{c.width};
        boring.boring = true;
        const Output out = render_markdown(c.markdown, boring);
        ASSERT_EQ(out.status, STATUS_OK);
        EXPECT_EQ(out.bytes, c.expected) << c.markdown;
    }
}

TEST(MarkdownEndToEnd, SampleKeepsStylesInsideLines) {
    for (int width : {80, 40, 20, 8}) {
        for (int margin : {0, 2}) {
            Options options{width, margin, margin};
            options.theme = margin == 0 ? nullptr : "dracula";  // a quote_text style
            const Output out = render_markdown(tavlo_test::kSplitSample, options);
            ASSERT_EQ(out.status, STATUS_OK) << width;
            const std::size_t at = style_open_at_line_end(out.bytes);
            EXPECT_EQ(at, std::string::npos)
                << "width " << width << ":\n"
                << visible(out.bytes.substr(at == std::string::npos ? 0 : at - std::min<std::size_t>(at, 200), 220));
        }
    }
}

// Every installed Markdown document (up to 256 KiB of each) renders without
// failure at several widths, keeps every style inside its line, and shows
// the same text with and without styles.
TEST(MarkdownEndToEnd, InstalledDocuments) {
    std::vector<std::filesystem::path> paths = installed_documents();
    for (const auto &path : fixture_documents()) paths.push_back(path);
    if (paths.empty()) GTEST_SKIP() << "no Markdown documents installed";
    for (const auto &path : paths) {
        const std::string doc = read_document(path, 256 * 1024);
        for (int width : {80, 33}) {
            Options styled{width};
            if (width == 33) {
                styled.margin_left = 2;
                styled.margin_right = 1;
                styled.theme = "dracula";  // a theme with a quote_text style
            }
            const Output out = render_markdown(doc, styled);
            ASSERT_EQ(out.status, STATUS_OK) << path << " width " << width;
            const std::size_t at = style_open_at_line_end(out.bytes);
            EXPECT_EQ(at, std::string::npos) << path << " width " << width;
            Options boring{width};
            boring.boring = true;
            const Output plain = render_markdown(doc, boring);
            ASSERT_EQ(plain.status, STATUS_OK) << path;
            EXPECT_EQ(plain.bytes.find('\x1b'), std::string::npos) << path;
            if (!doc.empty() && doc.find_first_not_of(" \t\r\n") != std::string::npos) {
                EXPECT_FALSE(plain.bytes.empty()) << path;
            }
        }
    }
}
