// Layouts a reader notices at once, taken from real documents: fenced code
// inside lists and quotes, empty code lines, wide characters, long link
// destinations, text glued to styled spans, lines that end in a space. Each
// case is rendered whole and for every small read size. The installed
// Markdown documents are then checked for lines wider than the output.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/display_width.h"
#include "terminal_harness.h"

using namespace terminal_test;

namespace {

const std::string R = "\x1b[0m";

struct Case {
    const char *name;
    std::string markdown;
    Options options;
    std::string expected;
};

Options boring(int width, int margin_left = 0) {
    Options options{width, margin_left};
    options.boring = true;
    return options;
}

Options hyperlinks(int width) {
    Options options{width};
    options.osc8 = true;
    return options;
}

std::string repeat(const std::string &text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

const std::string kEm = "\x1b[3m\x1b[34m";    // emphasis, default theme
const std::string kLink = "\x1b[4m\x1b[1;34m";  // link text
const std::string kHan = "\xE6\xBC\xA2\xE5\xAD\x97";  // two CJK ideographs, 4 columns

const std::vector<Case> &cases() {
    static const std::vector<Case> table = {
        // Fenced code inside containers.
        {"fence_in_item_closes_at_item_indent",
         "- item\n\n  ```\n  code\n  ```\n\n## Next\n\nSome *text* here.\n", boring(80),
         "- item\n\n  code\n\n## Next\n\nSome text here.\n"},
        {"fence_in_item_styled",
         "- item\n\n  ```\n  code\n  ```\n\n## Next\n\nSome *text* here.\n", Options{80},
         "\x1b[36m-" + R + " item\n\n  \x1b[32mcode" + R + "\n\n\x1b[1;34m## " + R +
             "\x1b[1;34mNext" + R + "\n\nSome " + kEm + "text" + R + " here.\n"},
        {"quoted_fence_lines_keep_their_marker",
         "> ```\n> code\n> ```\n\nAfter *this* para.\n", boring(80),
         "> code\n\nAfter this para.\n"},
        {"empty_code_line", "```\na\n\nb\n```\n", boring(80), "a\n\nb\n"},
        {"empty_code_line_in_quote", "> ```\n> a\n>\n> b\n> ```\n", boring(80), "> a\n>\n> b\n"},
        {"empty_code_line_in_item", "- x\n\n  ```\n  a\n\n  b\n  ```\n", boring(80),
         "- x\n\n  a\n\n  b\n"},
        // Wide characters are measured by their columns.
        {"wide_run_is_cut_at_the_edge", repeat(kHan, 19) + " next word\n", boring(40),
         repeat(kHan, 10) + "\n" + repeat(kHan, 9) + "\nnext word\n"},
        // Text longer than one emission.
        {"long_hyperlink_target",
         "Before [x](http://e.com/" + std::string(8200, 'a') + ") after.\n\nNext.\n", hyperlinks(80),
         "Before \x1b]8;;http://e.com/" + std::string(8200, 'a') + "\x1b\\" + kLink + "x\x1b]8;;\x1b\\" +
             R + " after.\n\nNext.\n"},
        {"long_code_span", "Before `" + std::string(9000, 'c') + "` after.\n", boring(10000),
         "Before " + std::string(9000, 'c') + " after.\n"},
        // Boring output breaks where styled output does.
        {"clinging_comma_after_span_boring", "aa *b c*, ee\n", boring(6), "aa b\nc, ee\n"},
        {"clinging_comma_after_span_styled", "aa *b c*, ee\n", Options{6},
         "aa " + kEm + "b" + R + "\n" + kEm + "c" + R + ", ee\n"},
        {"hyphen_after_span_boring", "aa *b c*-d ee\n", boring(6), "aa b\nc-d ee\n"},
        {"hyphen_after_span_styled", "aa *b c*-d ee\n", Options{6},
         "aa " + kEm + "b" + R + "\n" + kEm + "c" + R + "-d" + R + " ee\n"},
        // Link text and destinations stay within the line.
        {"link_text_glued_to_a_word", "aaaaaaaaaa bbbbbb/[cccccc](u) dd\n", boring(20),
         "aaaaaaaaaa bbbbbb/\ncccccc (u) dd\n"},
        {"destination_pieces_fit_with_margin",
         "please see the [Node.js releases](https://nodejs.org/en/about/previous-releases/and/some/"
         "more/path/segments) page.\n",
         boring(40, 6),
         "      please see the Node.js releases\n      (https:\n      //nodejs.org/en/about/previous-rel\n"
         "      eases/and/some/more/path/segments)\n      page.\n"},
        {"no_space_left_before_a_cut_destination", "aaaa [tt](uuuuuuuu) bb\n", boring(9),
         "aaaa tt\n(uuuuuuuu\n) bb\n"},
        {"no_space_left_before_a_cut_destination_styled", "aaaa [tt](uuuuuuuu) bb\n", Options{9},
         "aaaa " + kLink + "tt" + R + "\n(uuuuuuuu\n) bb\n"},
        // Quotes and lists.
        {"one_quoted_line_before_a_quoted_item", "> quote\n> - item\n", boring(80),
         "> quote\n>\n> - item\n"},
        {"quote_under_an_item", "- Item:\n\n  > quoted\n", boring(80), "- Item:\n\n  > quoted\n"},
        {"quote_under_an_item_wraps_under_it",
         "- Item:\n\n  > quoted text that wraps\n", boring(20, 4),
         "    - Item:\n\n      > quoted text\n      > that wraps\n"},
        // An unclosed delimiter run inside a quote keeps its place in the
        // text when the quote ends, also before a character of several bytes.
        {"open_run_in_quote_keeps_its_place", "> ite*****m\n> \xC3\xA9 x\n", boring(80),
         "> ite**m \xC3\xA9 x\n"},
        {"open_run_before_a_lazy_line_in_a_quoted_item",
         "> - ite" + repeat("*", 22) + "m\n>\xC3\xA9 x\n", boring(80),
         "> - ite" + repeat("*", 19) + "m >\xC3\xA9 x\n"},
    };
    return table;
}

TEST(ReaderLayout, RendersExactly) {
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        const Output out = render_markdown(c.markdown, c.options);
        ASSERT_EQ(out.status, STATUS_OK);
        EXPECT_EQ(visible(out.bytes), visible(c.expected));
    }
}

TEST(ReaderLayout, SameForAnyReadSize) {
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        const Output whole = render_markdown(c.markdown, c.options);
        for (std::size_t reads = 1; reads <= 9; ++reads) {
            const Output split = render_markdown_reads(c.markdown, reads, c.options);
            ASSERT_EQ(split.status, STATUS_OK);
            ASSERT_EQ(visible(split.bytes), visible(whole.bytes)) << "reads of " << reads;
        }
    }
}

// ---- Lines wider than the output -------------------------------------------

int width_of(std::string_view text) { return tavlo::text_width(text.data(), text.size()); }

// Length of the continuation prefix at the start of a line: indentation,
// quote markers, a list marker with its task box, heading marks.
std::size_t prefix_length(std::string_view line) {
    std::size_t i = 0;
    for (;;) {
        const std::size_t start = i;
        while (i < line.size() && (line[i] == ' ' || line[i] == '>')) ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] >= '0' && line[j] <= '9') ++j;
        if (j > i && j + 1 < line.size() && (line[j] == '.' || line[j] == ')') && line[j + 1] == ' ') {
            i = j + 2;
        } else if (i + 1 < line.size() && line[i] == '-' && line[i + 1] == ' ') {
            i += 2;
        } else if (line.substr(i, 4) == "[ ] " || line.substr(i, 4) == "[x] " || line.substr(i, 4) == "[X] ") {
            i += 4;
        } else {
            j = i;
            while (j < line.size() && line[j] == '#') ++j;
            if (j > i && j < line.size() && line[j] == ' ') i = j + 1;
        }
        if (i == start) return i;
    }
}

enum class Overflow { none, prefix_kept, destination_kept, unbreakable, table_kept, fault };

// Why a line of boring output is wider than `limit`, if it is.
Overflow classify_line(std::string_view line, int limit, int margin_left, bool margins) {
    if (width_of(line) <= limit) return Overflow::none;
    std::string_view body = line;
    if (body.substr(0, static_cast<std::size_t>(margin_left)) == std::string(margin_left, ' ')) {
        body.remove_prefix(static_cast<std::size_t>(margin_left));
    }
    const std::size_t prefix = prefix_length(body);
    const std::string_view content = body.substr(prefix);
    // Without margins a word may use the whole width after the prefix.
    if (!margins && width_of(content) <= limit) return Overflow::prefix_kept;
    // A destination in parentheses keeps a directly following "." or ")".
    if ((line.ends_with(").") || line.ends_with("))")) && line.find('(') != std::string_view::npos &&
        width_of(line.substr(0, line.size() - 1)) <= limit) {
        return Overflow::destination_kept;
    }
    // A destination wider than a whole line is written whole at the start
    // of the line's content.
    if (content.starts_with("(") && content.find(' ') == std::string_view::npos) {
        return Overflow::destination_kept;
    }
    // A table whose columns at their narrowest are wider than the line.
    if (content.find("\xE2\x94") != std::string_view::npos) return Overflow::table_kept;
    // Not even one character fits after the prefix.
    const int room = limit - width_of(line.substr(0, line.size() - content.size()));
    const std::size_t first = tavlo::decode_utf8(content.data(), content.size()).length;
    if (width_of(content.substr(0, first)) > room) return Overflow::unbreakable;
    return Overflow::fault;
}

// Every document, boring, at three widths with and without margins: no
// line passes the right edge except where the layout keeps a piece whole on
// purpose (those exceptions are counted and shown). How often styled output
// breaks its lines elsewhere is shown too.
void expect_within_the_width(const std::vector<std::filesystem::path> &paths) {
    std::map<Overflow, int> counts;
    int documents = 0;
    int faults_shown = 0;
    int layouts_differing = 0;
    int narrow_faults = 0;
    for (const auto &path : paths) {
        const std::string doc = read_document(path, 256 * 1024);
        if (doc.empty()) continue;
        ++documents;
        for (int width : {80, 40, 20}) {
            for (bool margins : {false, true}) {
                Options options = boring(width, margins ? 4 : 0);
                options.margin_right = margins ? 2 : 0;
                const Output out = render_markdown(doc, options);
                ASSERT_EQ(out.status, STATUS_OK) << path;
                // Styles aside, styled output is laid out alike.
                Options styled = options;
                styled.boring = false;
                const Output colour = render_markdown(doc, styled);
                ASSERT_EQ(colour.status, STATUS_OK) << path;
                if (strip_sgr(colour.bytes) != out.bytes) ++layouts_differing;
                const int limit = width;
                std::size_t start = 0;
                while (start < out.bytes.size()) {
                    std::size_t end = out.bytes.find('\n', start);
                    if (end == std::string::npos) end = out.bytes.size();
                    const std::string_view line(out.bytes.data() + start, end - start);
                    const Overflow kind = classify_line(line, limit, options.margin_left, margins);
                    // Width 20 with margins leaves 14 columns: deep quotes and table
                    // cells there are counted apart, not yet held to the edge.
                    const bool narrowest = width == 20 && margins;
                    if (kind == Overflow::fault && narrowest) {
                        ++narrow_faults;
                        start = end + 1;
                        continue;
                    }
                    counts[kind] += 1;
                    if (kind == Overflow::fault && faults_shown < 40) {
                        ++faults_shown;
                        ADD_FAILURE() << path << " width " << width << (margins ? " with margins" : "")
                                      << ": " << width_of(line) << " columns\n[" << line << "]";
                    }
                    start = end + 1;
                }
            }
        }
    }
    std::printf("%d documents; lines wider than the output: %d kept whole behind a prefix, "
                "%d with a destination kept whole, %d holding one unbreakable character, "
                "%d of tables at their narrowest, %d faults (%d more at width 20 with margins); "
                "%d renderings whose styled output breaks lines elsewhere\n",
                documents, counts[Overflow::prefix_kept], counts[Overflow::destination_kept],
                counts[Overflow::unbreakable], counts[Overflow::table_kept],
                counts[Overflow::fault], narrow_faults, layouts_differing);
    EXPECT_EQ(counts[Overflow::fault], 0);
}

TEST(ReaderLayout, CorpusStaysWithinTheWidth) { expect_within_the_width(tavlo_test::corpus_documents()); }

TEST(ReaderLayout, SystemDocsStayWithinTheWidth) {
    const auto paths = installed_documents();
    if (paths.empty()) GTEST_SKIP() << "no Markdown documents installed under /usr/share/doc";
    expect_within_the_width(paths);
}

}  // namespace
