// The inline scanner: escapes, character references, break opportunities
// after punctuation, literal fallbacks of unfinished constructs.
#include <gtest/gtest.h>

#include "inline_cases.h"

namespace tavlo::test {
namespace {

struct TextCase {
    const char *input;
    const char *output;  // visible text, boring mode
};

class BoringText : public ::testing::TestWithParam<TextCase> {};

// Each case is rendered twice, once whole and once split into single bytes, and both outputs are
// compared with the same text after a final newline is trimmed. A construct still open at a chunk
// edge must therefore fall back exactly as it does when the scanner sees the whole paragraph.
TEST_P(BoringText, RendersAsExpected) {
    RenderSetup setup;
    setup.boring = true;
    const TextCase &c = GetParam();
    EXPECT_EQ(trim_final_newline(render_paragraph(c.input, setup)), c.output);
    EXPECT_EQ(trim_final_newline(render_paragraph(c.input, setup, Split::per_byte)), c.output);
}

// Unclosed brackets, backticks, angle brackets, parentheses and references all come back as their
// literal bytes. The lone star in "x *" stays, but the leading star of "x *a [b" and "x *a <b" is
// removed while the unclosed bracket after it is kept.
INSTANTIATE_TEST_SUITE_P(
    Unfinished, BoringText,
    ::testing::Values(TextCase{"x [a", "x [a"}, TextCase{"x [a]", "x [a]"},
                      TextCase{"x [a](u", "x [a](u"}, TextCase{"x `a", "x `a"},
                      TextCase{"x ``a`", "x ``a`"}, TextCase{"x ``", "x ``"},
                      TextCase{"x <a", "x <a"}, TextCase{"x &amp", "x &amp"},
                      TextCase{"x & y", "x & y"}, TextCase{"x (", "x ("},
                      TextCase{"x (a", "x (a"}, TextCase{"x ([a", "x ([a"},
                      TextCase{"x (`a", "x (`a"}, TextCase{"x *", "x *"},
                      TextCase{"x \\", "x \\"}, TextCase{"x *a [b", "x a [b"},
                      TextCase{"x *a <b", "x a <b"}));

// Only the four named references in the first row and the non-breaking space forms are decoded.
// &copy;, decimal &#65;, an uppercase X prefix, the uppercase &AMP; and a 37-letter name all stay
// literal. The hex digits may be upper or lower case, so "&#xa0;" at the end gives the second
// trailing space.
INSTANTIATE_TEST_SUITE_P(
    References, BoringText,
    ::testing::Values(TextCase{"&amp; &lt; &gt; &quot;", "& < > \""},
                      TextCase{"&copy; &#65; &#XA0;", "&copy; &#65; &#XA0;"},
                      TextCase{"a&nbsp;b", "a b"}, TextCase{"a&#160;b", "a b"},
                      TextCase{"a&#xA0;b &#xa0;", "a b  "},
                      TextCase{"&aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa;",
                               "&aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa;"},
                      TextCase{"&AMP;", "&AMP;"}));

// A backslash removes itself only before the punctuation shown here, so "\a" and "\$" keep it.
// Inside a code span the backslash is literal: "`a\`b" closes the span at the second backtick and
// yields "a\b". Underscores inside words never start emphasis.
INSTANTIATE_TEST_SUITE_P(
    Escapes, BoringText,
    ::testing::Values(TextCase{"\\*a\\*", "*a*"}, TextCase{"\\[a](u)", "[a](u)"},
                      TextCase{"\\`a`", "`a`"}, TextCase{"\\&amp;", "&amp;"},
                      TextCase{"\\\\", "\\"}, TextCase{"\\a \\$", "\\a \\$"},
                      TextCase{"\\<http://h.invalid>", "<http://h.invalid>"},
                      TextCase{"*a\\*b*", "a*b"}, TextCase{"[a\\]b](u)", "a]b (u)"},
                      TextCase{"[a](u\\)v)", "a (u)v)"}, TextCase{"`a\\`b", "a\\b"},
                      TextCase{"snake_case", "snake_case"}, TextCase{"a_b_c d", "a_b_c d"}));

// Renders at the given column width and keeps only the visible lines, so one table row can be
// checked against several ways of splitting the input.
std::vector<std::string> lines_at(std::string_view text, int width,
                                  Split split = Split::whole) {
    RenderSetup setup;
    setup.width = width;
    return visible_lines(render_paragraph(text, setup, split));
}

struct BreakCase {
    const char *input;
    int width;
    std::vector<std::string> lines;
};

class BreakAfterPunctuation : public ::testing::TestWithParam<BreakCase> {};

// Every row must wrap identically whether the paragraph is scanned whole or one byte at a time.
TEST_P(BreakAfterPunctuation, SameLinesForAnySplit) {
    const BreakCase &c = GetParam();
    EXPECT_EQ(lines_at(c.input, c.width), c.lines);
    EXPECT_EQ(lines_at(c.input, c.width, Split::per_byte), c.lines);
}

// A break is allowed after "," ":" "!" and "?" and before an em dash, but not before a quote or
// apostrophe. After "." a break needs an uppercase letter next. At width 10 "aaaa bbb,ccc" fits
// "aaaa bbb," (9 columns), while "bbb.ccc" is one word and moves down whole. A run of 13 ">"
// longer than the width is cut after 9 bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, BreakAfterPunctuation,
    ::testing::Values(
        BreakCase{"aaaa bbb,ccc", 10, {"aaaa bbb,", "ccc"}},
        BreakCase{"aaaa bbb,\"c", 10, {"aaaa", "bbb,\"c"}},
        BreakCase{"aaaa bbb.Ccc", 10, {"aaaa bbb.", "Ccc"}},
        BreakCase{"aaaa bbb.ccc", 10, {"aaaa", "bbb.ccc"}},
        BreakCase{"aaaa bb?)cc", 9, {"aaaa bb?", ")cc"}},
        BreakCase{"aaaa bbb!ccc", 10, {"aaaa bbb!", "ccc"}},
        BreakCase{"aaaa bbb!\xE2\x80\x9D"
                  "cc",
                  10,
                  {"aaaa", "bbb!\xE2\x80\x9D"
                           "cc"}},
        BreakCase{"aaaa bbb!\xE2\x80\x94"
                  "c",
                  10,
                  {"aaaa bbb!", "\xE2\x80\x94"
                                "c"}},
        BreakCase{"aaaa bbb:ccc", 10, {"aaaa bbb:", "ccc"}},
        BreakCase{"aaaa bbb;'cc", 10, {"aaaa", "bbb;'cc"}},
        // A closing bracket after an escaped "!" still starts a new word;
        // the punctuation no rule looks at stays inside its word.
        BreakCase{"aaaa bb\\!]cc", 9, {"aaaa bb!", "]cc"}},
        BreakCase{"aaaa b>|{'\"c\" d", 9, {"aaaa", "b>|{'\"c\"", "d"}},
        BreakCase{"aa \"b|c\" {d>e} f", 9, {"aa \"b|c\"", "{d>e} f"}},
        BreakCase{">>>>>>>>>>>>> x", 9, {">>>>>>>>>", ">>>> x"}}));

// Compares the complete rendered output, not only the visible lines. This holds when the byte that
// allows or forbids the break arrives in a later chunk than the punctuation.
TEST(Scanner, BreakDecisionAcrossTokens) {
    // The punctuation ends one token, the byte that decides begins the next.
    for (const char *text : {"aaaa bbb!ccc", "aaaa bbb.Ccc", "aaaa bbb?\"cc", "aaaa bbb,ccc"}) {
        RenderSetup setup;
        setup.width = 10;
        EXPECT_EQ(render_paragraph(text, setup), render_paragraph(text, setup, Split::per_byte))
            << text;
    }
}

// The non-breaking space glues "bbb" and "ccc": "aaaa bbb ccc" needs 12 columns, so the whole
// 7-column "bbb ccc" moves to the second line.
TEST(Scanner, NonBreakingSpaceNeverBreaksTheLine) {
    EXPECT_EQ(lines_at("aaaa bbb&nbsp;ccc", 10), (std::vector<std::string>{"aaaa", "bbb ccc"}));
}

// A tab is not a break opportunity. "bb\tcc" moves down as one word at width 9, and it is kept as
// a tab even when the line has room.
TEST(Scanner, TabStaysInsideItsWord) {
    EXPECT_EQ(lines_at("aaaa bb\tcc", 9), (std::vector<std::string>{"aaaa", "bb\tcc"}));
    EXPECT_EQ(lines_at("a\tb", 80), (std::vector<std::string>{"a\tb"}));
}

TEST(Scanner, LineFeedInATextTokenEndsTheLine) {
    EXPECT_EQ(lines_at("aa\nbb", 80), (std::vector<std::string>{"aa", "bb"}));
}

// Every width from 3 to 20 is tried. No line may contain "( " or consist of "(" alone, so the
// parenthesis always shares a line with the link text that follows it.
TEST(Scanner, ParenthesisStaysBeforeTheLink) {
    // "x (" + link: no break can separate "(" and the link text.
    for (int width = 3; width <= 20; ++width) {
        for (const auto &line : lines_at("x ([a](u)) b", width)) {
            EXPECT_EQ(line.find("( "), std::string::npos) << width;
            EXPECT_NE(line, "(") << width;
        }
    }
}

// In the HTML branch the entity must become the two UTF-8 bytes of U+00A0 between digits, with no
// "nbsp" text left. Between letters the test looks for "a b" instead.
TEST(Scanner, HtmlKeepsADigitGroupTogetherWithANonBreakingSpace) {
    RenderSetup setup;
    setup.html_branch = true;
    const std::string digits = render_paragraph("1&nbsp;000", setup);
    EXPECT_NE(digits.find("1\xC2\xA0" "000"), std::string::npos) << digits;
    EXPECT_EQ(digits.find("nbsp"), std::string::npos) << digits;
    const std::string words = render_paragraph("a&nbsp;b", setup);
    EXPECT_NE(words.find("a b"), std::string::npos) << words;
}

}  // namespace
}  // namespace tavlo::test
