// Property tests without an oracle: the same bytes for any split of the
// text into tokens, and no text lost over real Markdown documents.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "inline_cases.h"
#include "installed_documents.h"

namespace tavlo::test {
namespace {

// Inputs that exercise every construct, their fallbacks and their layout.
const std::vector<std::string> &corpus() {
    static const std::vector<std::string> inputs = {
        "x *a* y **b** z ***c*** _d_ __e__",
        "x *a b *c* d* e **a b *c* d** e *a b **c** d* e",
        "x **a b **c** d** e *a b _c_ d* e __a b _c_ d__ e",
        "x **_a_** y ****a**** y *a** y **a* y *a*, y *a*b y (*a*) y",
        "x *a_b* y *a `b` c* y *a &amp; b* y *a _bb cc dd* e",
        "x **a *bb cc** e *a _bb_ cc* e x a*b*c y x a`b`c y",
        "x `a` y ``a`b`` y ` a ` y `a  b` y `a``b` y `a y",
        "x [a](u) y [a](u). y ([a](u)) y [a](#top) y [a]( u ) y",
        "x [a](u)v) y [a]() y [a] (u) y ![img](p.png) y [*a*](u) y",
        "x *a [b](u) c* y <http://host.invalid/p> y <user@host.invalid> y",
        "x <host.invalid> y <a b> y http://host.invalid/p y [a][b](u) y [a]*b* y",
        "&amp; &lt; &gt; &quot; &copy; &#65; a&nbsp;b 1&nbsp;000 &aaa",
        "\\*a\\* \\[a](u) \\`a` \\&amp; \\\\ \\a \\$ *a\\*b* [a\\]b](u\\)v)",
        "aaaa bbb,ccc aaaa bbb,\"c aaaa bbb.Ccc aaaa bbb.ccc aaaa bb?)cc",
        "aa *bbb ccc dddddddddddd ee* ff aaaa bb (*cc*) dd aa *b c*d ee aa *b c*, ee",
        "aa [bbb ccc dddddddddddd ee](uuuuuuuuuuuuuuuuuuuuuu) ff [tt](uuuuuuuu). bb",
        "aa <http://ab.invalid/aaaa?b=1>! bb `cc dd ee ff gg hh ii jj` kk (`ccddeeffgghh`).",
        "x *a\nb* c `d\ne` [f\ng](h) <i\nj> k*l*m, n_o_p *q _r* s",
        "x [*a b c d e f g h*](#anchor-that-is-long) and ([link](dest)) and (`code`)",
        "x *a <http://h.invalid/q> b* y *c [d](e) f* g *h [i](jjjjjjjjjjjjjjjjjjjjjjjjjj) k*",
        "unfinished [a](u *b `c <d &e (f",
    };
    return inputs;
}

std::string render_split(std::string_view text, const RenderSetup &setup,
                         const std::vector<std::size_t> &cuts) {
    // Cuts are turned into token boundaries by rendering piece by piece.
    return render_paragraph_pieces(text, setup, cuts);
}

TEST(TokenBoundaries, AnySplitGivesTheSameBytes) {
    std::mt19937 random(12345);
    for (bool osc8 : {false, true}) {
        for (bool boring : {false, true}) {
            for (int width : {6, 9, 10, 12, 18, 30, 80}) {
                RenderSetup setup;
                setup.width = width;
                setup.osc8 = osc8;
                setup.boring = boring;
                for (const std::string &text : corpus()) {
                    const std::string whole = render_paragraph(text, setup);
                    EXPECT_EQ(render_paragraph(text, setup, Split::per_byte), whole)
                        << text << " width " << width << " osc8 " << osc8 << " boring " << boring;
                    std::vector<std::size_t> cuts;
                    for (std::size_t i = 1; i < text.size(); ++i) {
                        if (random() % 3 == 0) cuts.push_back(i);
                    }
                    EXPECT_EQ(render_split(text, setup, cuts), whole)
                        << text << " width " << width << " osc8 " << osc8 << " boring " << boring;
                }
            }
        }
    }
}

std::string alnum_of(std::string_view text);
std::string without_references(std::string text, bool drop_info);
std::size_t subsequence_mismatch(const std::string &part, const std::string &whole);

TEST(TokenBoundaries, RandomMarkupGivesTheSameBytesForAnySplit) {
    std::mt19937 random(2024);
    const std::vector<std::string> alphabet = {
        "a", "b", " ", "c", "*", "_", "`", "[", "]", "(", ")", "<", ">", "&", ";", "\\", "!",
        ".", ",", ":", "#", "@", "/", "\"", "'", "x", "?", "Y", "\t", "\n", "amp", "nbsp",
        "://", "\xE2\x80\x9D", "\xE2\x80\x94", "\xC3\xA9", "\xE4\xB8\xAD"};
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const std::size_t length = 1 + random() % 40;
        for (std::size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
        // A paragraph never starts with a blank (the block layer drops it).
        text.erase(0, text.find_first_not_of(" \n\t"));
        if (text.empty()) continue;
        RenderSetup setup;
        setup.width = 4 + static_cast<int>(random() % 20);
        setup.osc8 = random() % 2 == 0;
        setup.boring = random() % 4 == 0;
        const std::string whole = render_paragraph(text, setup);
        const std::string bytewise = render_paragraph(text, setup, Split::per_byte);
        std::vector<std::size_t> cuts;
        for (std::size_t i = 1; i < text.size(); ++i) {
            if (random() % 4 == 0) cuts.push_back(i);
        }
        ASSERT_EQ(render_split(text, setup, cuts), whole) << "\"" << show_escapes(text) << "\"";
        if (setup.boring && !setup.osc8) {
            // Markup consumes only punctuation: every letter and digit stays.
            RenderSetup wide = setup;
            wide.width = 10000;
            // (A reference inside a code span stays as written.)
            const std::string got = alnum_of(render_paragraph(text, wide));
            ASSERT_EQ(subsequence_mismatch(alnum_of(without_references(text, false)), got),
                      std::string::npos)
                << "\"" << show_escapes(text) << "\"";
            ASSERT_EQ(subsequence_mismatch(got, alnum_of(text)), std::string::npos)
                << "\"" << show_escapes(text) << "\"";
        }
        ASSERT_EQ(bytewise, whole) << "\"" << text << "\" width " << setup.width << " osc8 "
                                   << setup.osc8 << " boring " << setup.boring;
    }
}

TEST(TokenBoundaries, NoLineIsWiderThanTheWidthForWrappableText) {
    // Words here are all shorter than the width: nothing may overflow.
    for (int width : {8, 10, 12, 16}) {
        RenderSetup setup;
        setup.width = width;
        const std::string out = render_paragraph(
            "aa *bb cc dd* ee [ff gg](hh) ii `jj` kk <http://a.invalid> ll _mm nn_ oo", setup);
        for (const auto &line : visible_lines(out)) {
            const auto chars = std::count_if(line.begin(), line.end(), [](char c) {
                return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
            });
            EXPECT_LE(chars, width) << show_escapes(out);
        }
    }
}

// The alphanumeric characters of a text, in order.
std::string alnum_of(std::string_view text) {
    std::string out;
    for (char c : text) {
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            out.push_back(c);
        }
    }
    return out;
}

// The input as the reader should see it: the decoded character references
// lose their names, and the info strings of code fences are not shown.
std::string without_references(std::string text, bool drop_info) {
    std::string shown;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        const std::size_t lead = line.find_first_not_of(' ');
        if (drop_info && lead != std::string_view::npos &&
            (line.substr(lead, 3) == "```" || line.substr(lead, 3) == "~~~")) {
            line = line.substr(0, lead + 3);
        }
        shown.append(line);
        shown.push_back('\n');
        pos = end + 1;
    }
    text = shown;
    for (const char *ref : {"&amp;", "&lt;", "&gt;", "&quot;", "&nbsp;", "&#160;", "&#xA0;",
                            "&#xa0;"}) {
        std::size_t pos = 0;
        while ((pos = text.find(ref, pos)) != std::string::npos) text.replace(pos, std::strlen(ref), 1, ' ');
    }
    return text;
}

// Where `part` stops being a subsequence of `whole` (npos: it is one).
std::size_t subsequence_mismatch(const std::string &part, const std::string &whole) {
    std::size_t j = 0;
    for (std::size_t i = 0; i < part.size(); ++i) {
        j = whole.find(part[i], j);
        if (j == std::string::npos) return i;
        ++j;
    }
    return std::string::npos;
}

// The text with the number of every ordered list marker dropped (a line
// that starts, after blanks and quote marks, with digits and "." or ")"):
// a list may be written "1." throughout and is shown numbered 1, 2, 3.
std::string without_list_numbers(const std::string &text) {
    std::string kept;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + pos, end - pos);
        std::size_t digits = line.find_first_not_of(" \t>");
        if (digits == std::string_view::npos) digits = line.size();
        std::size_t after = digits;
        while (after < line.size() && after - digits < 9 && line[after] >= '0' && line[after] <= '9') ++after;
        const bool marker = after > digits && after < line.size() && (line[after] == '.' || line[after] == ')') &&
                            (after + 1 == line.size() || line[after + 1] == ' ' || line[after + 1] == '\t');
        kept.append(line.substr(0, marker ? digits : line.size()));
        if (marker) kept.append(line.substr(after));
        kept.push_back('\n');
        pos = end + 1;
    }
    return kept;
}

// Every letter and digit of each document's text comes out, in order (a
// fence's info string may or may not be shown), and nothing else does.
void expect_no_text_lost(const std::vector<std::filesystem::path> &files) {
    RenderSetup setup;
    setup.boring = true;
    setup.width = 10000;
    int checked = 0;
    for (const auto &path : files) {
        const std::string markdown = tavlo_test::read_document(path, 1 << 20);
        if (markdown.empty() || markdown.find('|') != std::string::npos ||
            markdown.rfind("---", 0) == 0) {
            continue;  // tables and front matter are not inline text
        }
        const std::string out = without_list_numbers(render_markdown(markdown, setup));
        const std::string shown = alnum_of(without_list_numbers(without_references(markdown, true)));
        const std::string source = alnum_of(without_list_numbers(without_references(markdown, false)));
        const std::string got = alnum_of(out);
        EXPECT_GE(got.size(), shown.size()) << path;
        EXPECT_LE(got.size(), source.size()) << path;
        if (shown == source && got != source) {
            std::size_t at = 0;
            while (at < got.size() && at < source.size() && got[at] == source[at]) ++at;
            ADD_FAILURE() << path << ": text differs near \"" << source.substr(at > 30 ? at - 30 : 0, 60)
                          << "\"";
        }
        const std::size_t lost = subsequence_mismatch(shown, got);
        if (lost != std::string::npos) {
            ADD_FAILURE() << path << ": text lost near \"" << shown.substr(lost > 30 ? lost - 30 : 0, 60)
                          << "\"";
        }
        const std::size_t invented = subsequence_mismatch(got, source);
        if (invented != std::string::npos) {
            ADD_FAILURE() << path << ": text not in the input near \""
                          << got.substr(invented > 30 ? invented - 30 : 0, 60) << "\"";
        }
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

// The construct sample, a list numbered "1." throughout and the real-world
// corpus.
TEST(NoTextLost, FixtureDocuments) {
    const std::filesystem::path inline_fixtures = std::filesystem::path(TAVLO_FIXTURES) / "inline";
    std::vector<std::filesystem::path> files = {inline_fixtures / "constructs.md", inline_fixtures / "every_item_one.md"};
    for (const auto &path : tavlo_test::corpus_documents()) files.push_back(path);
    expect_no_text_lost(files);
}

// The uncompressed ones: the check reads entities and escapes only roughly,
// and the compressed documents of some packages spell their text in ways it
// does not follow (escaped entities such as "&amp;gt;").
TEST(NoTextLost, SystemDocs) {
    auto files = tavlo_test::installed_documents();
    std::erase_if(files, [](const std::filesystem::path &path) { return path.extension() != ".md"; });
    if (files.empty()) GTEST_SKIP() << "no Markdown documents under /usr/share/doc";
    expect_no_text_lost(files);
}

}  // namespace
}  // namespace tavlo::test
