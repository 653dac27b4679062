// Emphasis spans and code spans: the table of inputs and their styled runs,
// and the layout cases at fixed widths.
#include <gtest/gtest.h>

#include "inline_cases.h"

namespace tavlo::test {
namespace {

class EmphasisRuns : public ::testing::TestWithParam<RunCase> {};

// Both the whole input and the per_byte split must give the same styled runs.
TEST_P(EmphasisRuns, GivesStyledRuns) {
    const RunCase &c = GetParam();
    EXPECT_EQ(paragraph_runs(c.input), c.expected);
    EXPECT_EQ(paragraph_runs(c.input, {}, Split::per_byte), c.expected);
}

// Worth noting from the table: an opener followed by a space still opens ("x * y" styles "y"), and
// an unclosed opener styles to the end. An inner span of the outer span's own style turns that
// style off ("c" is plain), while an inner span of the other style combines with it. The byte \x01
// comes out as a space. Two code spans written back to back become one.
INSTANTIATE_TEST_SUITE_P(
    Table, EmphasisRuns,
    ::testing::Values(
        RunCase{"x *a* y", {plain("x "), em("a"), plain(" y")}},
        RunCase{"x **a** y", {plain("x "), strong("a"), plain(" y")}},
        RunCase{"x ***a*** y", {plain("x "), strong_em("a"), plain(" y")}},
        RunCase{"x _a_ y", {plain("x "), em("a"), plain(" y")}},
        RunCase{"x __a__ y", {plain("x "), strong("a"), plain(" y")}},
        RunCase{"x *a b c* y", {plain("x "), em("a b c"), plain(" y")}},
        RunCase{"x *a b *c* d* e", {plain("x "), em("a b "), plain("c"), em(" d"), plain(" e")}},
        RunCase{"x **a b *c* d** e",
                {plain("x "), strong("a b "), strong_em("c"), strong(" d"), plain(" e")}},
        RunCase{"x *a b **c** d* e",
                {plain("x "), em("a b "), strong_em("c"), em(" d"), plain(" e")}},
        RunCase{"x **a b **c** d** e",
                {plain("x "), strong("a b "), plain("c"), strong(" d"), plain(" e")}},
        RunCase{"x *a b _c_ d* e", {plain("x "), em("a b "), plain("c"), em(" d"), plain(" e")}},
        RunCase{"x __a b _c_ d__ e",
                {plain("x "), strong("a b "), strong_em("c"), strong(" d"), plain(" e")}},
        RunCase{"x **_a_** y", {plain("x "), strong_em("a"), plain(" y")}},
        RunCase{"x ****a**** y", {plain("x "), strong_em("a"), plain(" y")}},
        RunCase{"x *a", {plain("x "), em("a")}},
        RunCase{"x * y", {plain("x "), em("y")}},
        RunCase{"x a*", {plain("x a*")}},
        RunCase{"x *a** y", {plain("x "), em("a"), plain(" "), em("y")}},
        RunCase{"x **a* y", {plain("x "), strong("a* y")}},
        RunCase{"x *a*, y", {plain("x "), em("a"), plain(", y")}},
        RunCase{"x *a*b y", {plain("x "), em("a"), plain("b y")}},
        RunCase{"x (*a*) y", {plain("x ("), em("a"), plain(") y")}},
        RunCase{"x *a_b* y", {plain("x "), em("a_b"), plain(" y")}},
        RunCase{"x *a `b` c* y", {plain("x "), em("a `b` c"), plain(" y")}},
        RunCase{"x *a &amp; b* y", {plain("x "), em("a &amp; b"), plain(" y")}},
        RunCase{"x *a\x01"
                "b* c",
                {plain("x "), em("a b"), plain(" c")}},
        RunCase{"x *a _bb cc dd* e", {plain("x "), em("a _bb cc dd"), plain(" e")}},
        RunCase{"x **a *bb cc** e",
                {plain("x "), strong("a "), strong_em("bb cc"), strong("* e")}},
        RunCase{"x *a _bb_ cc* e", {plain("x "), em("a "), plain("bb"), em(" cc"), plain(" e")}},
        RunCase{"x `a` y", {plain("x "), code("a"), plain(" y")}},
        RunCase{"x ``a`b`` y", {plain("x "), code("a`b"), plain(" y")}},
        RunCase{"x ` a ` y", {plain("x "), code("a"), plain(" y")}},
        RunCase{"x `a  b` y", {plain("x "), code("a  b"), plain(" y")}},
        RunCase{"x `a``b` y", {plain("x "), code("ab"), plain(" y")}},
        RunCase{"x `a y", {plain("x `a y")}},
        RunCase{"x a`b`c y", {plain("x a"), code("b"), plain("c y")}},
        RunCase{"x a*b*c y", {plain("x a"), em("b"), plain("c y")}},
        RunCase{"snake_case and x _a_ y", {plain("snake_case and x "), em("a"), plain(" y")}},
        RunCase{"x \\*a\\* y", {plain("x *a* y")}}));

// A nested run that never got content leaves no delimiters at the end of
// the span's last word; delimiters that are text stay.
INSTANTIATE_TEST_SUITE_P(
    DanglingNestedRun, EmphasisRuns,
    ::testing::Values(
        RunCase{"x *a b_* y", {plain("x "), em("a b"), plain(" y")}},
        RunCase{"x **a b_** y", {plain("x "), strong("a b"), plain(" y")}},
        RunCase{"x *a b__* y", {plain("x "), em("a b"), plain(" y")}},
        RunCase{"x *a __b_* y", {plain("x "), em("a __b"), plain(" y")}},
        RunCase{"x *a b_*c y", {plain("x "), em("a b"), plain("c y")}},
        RunCase{"x *a b_** y", {plain("x "), em("a b"), plain(" "), em("y")}},
        RunCase{"x *a _b* y", {plain("x "), em("a _b"), plain(" y")}},
        RunCase{"x *a b\\_* y", {plain("x "), em("a b_"), plain(" y")}},
        RunCase{"x *a b_c_* y", {plain("x "), em("a b_c_"), plain(" y")}},
        RunCase{"x **a b_* c** y", {plain("x "), strong("a b_* c"), plain(" y")}},
        RunCase{"x **a b_* cd** y", {plain("x "), strong("a b_* cd"), plain(" y")}}));

// Exact bytes: the emphasis sequence, the text "a b" and then a reset, with no underscore left
// before the reset.
TEST(EmphasisBytes, DanglingNestedRunLeavesNoDelimiterBehind) {
    const std::string e = style::emphasis;
    EXPECT_EQ(render_paragraph("x *a b_* y", {}), "x " + e + "a b\x1b[0m y\n");
    EXPECT_EQ(render_paragraph("x *a b_* y", {}, Split::per_byte), "x " + e + "a b\x1b[0m y\n");
}

// Renders text at the given width with default settings and returns its visible lines.
std::vector<std::string> lines_at(std::string_view text, int width) {
    RenderSetup setup;
    setup.width = width;
    return visible_lines(render_paragraph(text, setup));
}

// "x aaaa bbbb cccc dddd eeee" is 26 columns, and adding " ffff" would make 31, so the line breaks
// there. The style is reset before the newline and opened again at the start of the next line.
TEST(EmphasisLayout, WrappedSpanReopensItsStyleOnTheNextLine) {
    RenderSetup setup;
    setup.width = 30;
    const std::string out =
        render_paragraph("x aaaa *bbbb cccc dddd eeee ffff gggg hhhh* iiii", setup);
    const std::string e = style::emphasis;
    EXPECT_EQ(out, "x aaaa " + e + "bbbb cccc dddd eeee\x1b[0m\n" + e +
                       "ffff gggg hhhh\x1b[0m iiii\n");
}

// A code span too wide for 12 columns stays on one line and is cut, ending in an ellipsis (bytes
// E2 80 A6), instead of wrapping: "cc dd ee ff" plus the ellipsis is 12 columns. At width 16, the
// 12-column span plus " ii" fits on one line.
TEST(EmphasisLayout, CodeSpanIsNeverBroken) {
    EXPECT_EQ(lines_at("aaaa bbbb `cc dd ee ff gg hh ii jj` kk", 12),
              (std::vector<std::string>{"aaaa bbbb", "cc dd ee ff\xE2\x80\xA6", "kk"}));
    EXPECT_EQ(lines_at("aaaa bbbb `ccddeeffgghh` ii", 16),
              (std::vector<std::string>{"aaaa bbbb", "ccddeeffgghh ii"}));
}

// Each wrapped line reopens the styles that are open at that point. The run list shows the plain
// newlines between lines, and the trailing space that is kept at each line's end.
TEST(EmphasisLayout, NestedSpanIsCutByWidth) {
    RenderSetup setup;
    setup.width = 12;
    const std::string out = render_paragraph("x **a *bb cc dd ee ff gg hh* ii**", setup);
    EXPECT_EQ(visible_lines(out),
              (std::vector<std::string>{"x a ", "bb cc dd ee ", "ff gg hh ii"}));
    EXPECT_EQ(sgr_runs(trim_final_newline(out)),
              (std::vector<SgrRun>{plain("x "), strong("a "), plain("\n"), strong_em("bb cc dd ee "),
                                   plain("\n"), strong_em("ff gg hh"), strong(" ii")}));
}

// Each width is chosen so the span alone fits on the first line but not together with what follows
// it; "aa b c" is exactly 6 columns.
TEST(EmphasisLayout, SpanEndInsideAWord) {
    EXPECT_EQ(lines_at("aa *b c*d ee", 6), (std::vector<std::string>{"aa b c", "d ee"}));
    EXPECT_EQ(lines_at("aa *b c*, ee", 6), (std::vector<std::string>{"aa b", "c, ee"}));
    EXPECT_EQ(lines_at("aa *b c*-d ee", 6), (std::vector<std::string>{"aa b", "c-d ee"}));
}

// "dddddddddddd" is 12 letters, too long for width 8, so it is cut hard into 8 and 4. The rest of
// the span wraps at its spaces.
TEST(EmphasisLayout, LongSpanWrapsAtItsSpaces) {
    EXPECT_EQ(lines_at("aa *bbb ccc dddddddddddd ee* ff", 8),
              (std::vector<std::string>{"aa bbb", "ccc", "dddddddd", "dddd ee", "ff"}));
}

// All characters here are ASCII, so byte length equals columns: "aaaa bb (" is 9.
TEST(EmphasisLayout, ParenthesisedSpanStaysWithinTheWidth) {
    const auto lines = lines_at("aaaa bb (*cc*) dd", 10);
    EXPECT_EQ(lines, (std::vector<std::string>{"aaaa bb (", "cc) dd"}));
    for (const auto &line : lines) EXPECT_LE(line.size(), 10u);
}

// The heading style is written before the emphasis sequence. After the span, the heading style is
// written again before " b".
TEST(EmphasisLayout, HeadingSpanFollowsTheHeadingStyle) {
    const std::string out = render_heading("*a* b", 1, {});
    const std::string h = style::heading1;
    EXPECT_NE(out.find(h + style::emphasis + "a"), std::string::npos) << show_escapes(out);
    EXPECT_NE(out.find(h + " b"), std::string::npos) << show_escapes(out);
}

// A closed span followed directly by more text forms one word with it: the
// span's text styled, the rest plain, placed as one unit.
struct JoinedCase {
    // The width to render at, the markdown, and the exact bytes expected.
    int width;
    const char *input;
    std::string expected;
};

// gtest calls PrintTo to name a failing case, and escapes in the input are shown readably.
void PrintTo(const JoinedCase &c, std::ostream *out) {
    *out << c.width << " \"" << show_escapes(c.input) << '"';
}

class JoinedSpanWord : public ::testing::TestWithParam<JoinedCase> {};

TEST_P(JoinedSpanWord, GivesExactBytes) {
    const JoinedCase &c = GetParam();
    RenderSetup setup;
    setup.width = c.width;
    // Comparing through show_escapes makes a failure print escape sequences readably; equality is
    // unchanged.
    EXPECT_EQ(show_escapes(render_paragraph(c.input, setup)), show_escapes(c.expected));
    EXPECT_EQ(show_escapes(render_paragraph(c.input, setup, Split::per_byte)),
              show_escapes(c.expected));
}

const std::string kEm = style::emphasis;
const std::string kReset = "\x1b[0m";

// At width 9, "xxxx abcd" is exactly 9 columns, so "yy" wraps; at width 8 the joined word moves
// down as one unit. Each CJK character here takes 2 columns, so "xxxx " plus two of them plus "ab"
// is 5 + 4 + 2 = 11, which wraps at width 10 and fits at 11. A reset follows both the span and its
// trailing text.
INSTANTIATE_TEST_SUITE_P(
    Table, JoinedSpanWord,
    ::testing::Values(
        // ASCII: the column count and the character count agree.
        JoinedCase{80, "x *a*b y", "x " + kEm + "a" + kReset + "b" + kReset + " y\n"},
        JoinedCase{9, "xxxx *ab*cd yy",
                   "xxxx " + kEm + "ab" + kReset + "cd" + kReset + "\nyy\n"},
        JoinedCase{8, "xxxx *ab*cd yy",
                   "xxxx\n" + kEm + "ab" + kReset + "cd" + kReset + " yy\n"},
        JoinedCase{8, "xxxx *ab*cd", "xxxx\n" + kEm + "ab" + kReset + "cd" + kReset + "\n"},
        // Wide characters: placed by their columns, so the line never
        // exceeds the width.
        JoinedCase{10, "xxxx *\u6F22\u5B57*ab yy",
                   "xxxx\n" + kEm + "\u6F22\u5B57" + kReset + "ab" + kReset + " yy\n"},
        JoinedCase{10, "xxxx *\u6F22\u5B57*ab",
                   "xxxx\n" + kEm + "\u6F22\u5B57" + kReset + "ab" + kReset + "\n"},
        JoinedCase{11, "xxxx *\u6F22\u5B57*ab yy",
                   "xxxx " + kEm + "\u6F22\u5B57" + kReset + "ab" + kReset + "\nyy\n"}));

// The joined word is 20 columns, too wide for 12. It starts on a new line after "x" and is cut at
// 12 columns, yet only the ten a's are styled.
TEST(EmphasisLayout, JoinedWordWiderThanTheLineStylesOnlyTheSpan) {
    RenderSetup setup;
    setup.width = 12;
    for (Split split : {Split::whole, Split::per_byte}) {
        const std::string out = render_paragraph("x *aaaaaaaaaa*bbbbbbbbbb y", setup, split);
        EXPECT_EQ(visible_lines(out),
                  (std::vector<std::string>{"x", "aaaaaaaaaabb", "bbbbbbbb y"}));
        std::string styled_text;
        std::string plain_text;
        for (const SgrRun &run : sgr_runs(trim_final_newline(out))) {
            (run.style.empty() ? plain_text : styled_text) += run.text;
        }
        EXPECT_EQ(styled_text, "aaaaaaaaaa") << show_escapes(out);
        EXPECT_EQ(plain_text, "x\nbb\nbbbbbbbb y") << show_escapes(out);
    }
}

// Boring mode keeps the same line breaks but writes no escapes. No-wrap keeps the styles and puts
// everything on one line.
TEST(EmphasisLayout, JoinedWordWithoutWrappingOrStyles) {
    const std::string text = "xxxx *aaaaaaaaaa*bbbbbbbbbb y";
    RenderSetup boring;
    boring.width = 12;
    boring.boring = true;
    RenderSetup no_wrap;
    no_wrap.no_wrap = true;
    for (Split split : {Split::whole, Split::per_byte}) {
        EXPECT_EQ(render_paragraph(text, boring, split), "xxxx\naaaaaaaaaabb\nbbbbbbbb y\n");
        EXPECT_EQ(show_escapes(render_paragraph(text, no_wrap, split)),
                  show_escapes("xxxx " + kEm + "aaaaaaaaaa" + kReset + "bbbbbbbbbb" + kReset +
                               " y\n"));
    }
}

// Boring mode also drops the backticks and asterisks themselves, leaving only the text.
TEST(EmphasisLayout, BoringModeDropsEveryStyle) {
    RenderSetup setup;
    setup.boring = true;
    EXPECT_EQ(render_paragraph("x `a` *b* y", setup), "x a b y\n");
}

}  // namespace
}  // namespace tavlo::test
