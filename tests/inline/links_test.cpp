// Links and autolinks: the table of inputs and their styled runs, the OSC 8
// byte sequences, and the layout of destination suffixes and autolinks.
#include <gtest/gtest.h>

#include "inline_cases.h"

namespace tavlo::test {
namespace {

// Expected style openings for a link inside emphasis (emphasis first), emphasis inside link text
// (link first), and a link inside strong.
const std::string kLinkEm = std::string(style::emphasis) + style::link_text;
const std::string kLinkAndEm = std::string(style::link_text) + style::emphasis;
const std::string kLinkStrong = std::string(style::strong) + style::link_text;

class LinkRuns : public ::testing::TestWithParam<RunCase> {};

// Every case runs twice, as one text token and as one token per byte, so the runs must not depend
// on token boundaries.
TEST_P(LinkRuns, GivesStyledRuns) {
    const RunCase &c = GetParam();
    EXPECT_EQ(paragraph_runs(c.input), c.expected);
    EXPECT_EQ(paragraph_runs(c.input, {}, Split::per_byte), c.expected);
}

// Without OSC 8 the destination follows the link text in parentheses as its own run; "[a]()" shows
// no destination run, a blank between "]" and "(" gives no link, and an image keeps its "!" as
// plain text. Autolinks show only the address. "<host.invalid>", "<a b>", "<a@b>" and a bare URL
// stay plain.
INSTANTIATE_TEST_SUITE_P(
    Table, LinkRuns,
    ::testing::Values(
        RunCase{"x [a](u) y", {plain("x "), link("a"), plain(" ("), url("u"), plain(") y")}},
        RunCase{"x [a](u). y", {plain("x "), link("a"), plain(" ("), url("u"), plain("). y")}},
        RunCase{"x ([a](u)) y", {plain("x ("), link("a"), plain(" ("), url("u"), plain(")) y")}},
        RunCase{"x [a](#top) y",
                {plain("x "), link("a"), plain(" ("), url("#top"), plain(") y")}},
        RunCase{"x [a]( u ) y", {plain("x "), link("a"), plain(" ("), url(" u "), plain(") y")}},
        RunCase{"x [a](u)v) y", {plain("x "), link("a"), plain(" ("), url("u"), plain(")v) y")}},
        RunCase{"x [a]() y", {plain("x "), link("a"), plain(" () y")}},
        RunCase{"x [a] (u) y", {plain("x [a] (u) y")}},
        RunCase{"x ![img](p.png) y",
                {plain("x !"), link("img"), plain(" ("), url("p.png"), plain(") y")}},
        RunCase{"x [*a*](u) y",
                {plain("x "), styled(kLinkAndEm.c_str(), "a"), plain(" ("), url("u"), plain(") y")}},
        RunCase{"x *a [b](u) c* y",
                {plain("x "), em("a "), styled(kLinkEm.c_str(), "b"), plain(" ("), url("u"),
                 plain(")"), em(" c"), plain(" y")}},
        RunCase{"x <http://host.invalid/p> y",
                {plain("x "), link("http://host.invalid/p"), plain(" y")}},
        RunCase{"x <user@host.invalid> y", {plain("x "), link("user@host.invalid"), plain(" y")}},
        RunCase{"x <host.invalid> y", {plain("x <host.invalid> y")}},
        RunCase{"x <a b> y", {plain("x <a b> y")}},
        RunCase{"x <a@b> y", {plain("x <a@b> y")}},
        RunCase{"x http://host.invalid/p y", {plain("x http://host.invalid/p y")}},
        RunCase{"x **[b](u)** y",
                {plain("x "), styled(kLinkStrong.c_str(), "b"), plain(" ("), url("u"), plain(") y")}},
        RunCase{"x *<http://h.invalid> z* y",
                {plain("x "), link("http://h.invalid"), em(" z"), plain(" y")}},
        // The second "[" abandons the first link and is text itself.
        RunCase{"x [a][b](u) y", {plain("x [a][b](u) y")}},
        RunCase{"x [a]*b* y", {plain("x [a]*b "), em("y")}}));

// Default setup except for the hyperlink and boring flags.
RenderSetup with_osc8(bool boring = false) {
    RenderSetup setup;
    setup.osc8 = true;
    setup.boring = boring;
    return setup;
}

// With OSC 8 the destination goes into the opening hyperlink sequence instead of a parenthesised
// suffix; the link style sits inside the hyperlink and is reset after it closes, before the ". y".
TEST(Osc8, LinkIsAHyperlinkAroundItsStyledText) {
    EXPECT_EQ(render_paragraph("x [a](u). y", with_osc8()),
              std::string("x \x1b]8;;u\x1b\\") + style::link_text + "a\x1b]8;;\x1b\\\x1b[0m. y\n");
}

// An email autolink's target gets a mailto: prefix while the shown text stays the bare address.
TEST(Osc8, EmailAutolinkTargetsMailto) {
    const std::string out = render_paragraph("x <user@host.invalid> y", with_osc8());
    EXPECT_EQ(out, std::string("x \x1b]8;;mailto:user@host.invalid\x1b\\") + style::link_text +
                       "user@host.invalid\x1b]8;;\x1b\\\x1b[0m y\n");
}

// Boring mode drops the SGR styles but keeps the hyperlink sequences around the text.
TEST(Osc8, BoringModeKeepsHyperlinks) {
    EXPECT_EQ(render_paragraph("x [b](u) y", with_osc8(true)),
              "x \x1b]8;;u\x1b\\b\x1b]8;;\x1b\\ y\n");
}

// Compares raw bytes, not runs, between whole and per-byte tokens.
TEST(Osc8, SameBytesForAnyTokenSplit) {
    for (const char *text : {"x [a](u). y", "x ([a](u)) y", "x *a [b](u) c* y",
                             "x <http://host.invalid/p>! y"}) {
        EXPECT_EQ(render_paragraph(text, with_osc8()),
                  render_paragraph(text, with_osc8(), Split::per_byte))
            << text;
    }
}

// Default setup with only the width changed.
std::vector<std::string> lines_at(std::string_view text, int width) {
    RenderSetup setup;
    setup.width = width;
    return visible_lines(render_paragraph(text, setup));
}

// "aaaa tt (uuuuuuuu)" is 18 columns, so from width 18 it stays on the first line. From 10 to 17
// the suffix moves to the next line whole, starting right after the newline with the destination
// styled; at 10 the 10-column "(uuuuuuuu)" just fits.
TEST(LinkLayout, SuffixOnTheLineOrOnItsOwn) {
    const char *text = "aaaa [tt](uuuuuuuu) bb";
    for (int width : {18, 19, 30}) {
        EXPECT_EQ(lines_at(text, width)[0].substr(0, 18), "aaaa tt (uuuuuuuu)") << width;
    }
    for (int width = 10; width <= 17; ++width) {
        RenderSetup setup;
        setup.width = width;
        const std::string out = render_paragraph(text, setup);
        const auto lines = visible_lines(out);
        ASSERT_GE(lines.size(), 2u) << width;
        EXPECT_EQ(lines[0], "aaaa tt") << width;
        EXPECT_EQ(lines[1].substr(0, 10), "(uuuuuuuu)") << width;
        EXPECT_NE(out.find(std::string("\n(") + style::link_url + "uuuuuuuu\x1b[0m)"),
                  std::string::npos)
            << width << ": " << show_escapes(out);
    }
}

// At width 9 the 10-column suffix fits on no line: it is cut after 9 columns, ") bb" follows on a
// third line, and the destination style is not used anywhere.
TEST(LinkLayout, SuffixWiderThanTheLineIsCutWithoutStyle) {
    RenderSetup setup;
    setup.width = 9;
    const std::string out = render_paragraph("aaaa [tt](uuuuuuuu) bb", setup);
    const auto lines = visible_lines(out);
    ASSERT_EQ(lines.size(), 3u) << show_escapes(out);
    EXPECT_EQ(lines[1], "(uuuuuuuu");
    EXPECT_EQ(lines[2], ") bb");
    EXPECT_EQ(out.find(style::link_url), std::string::npos) << show_escapes(out);
}

// At width 10, "(uuuuuuuu)." needs 11 columns, so the period drops to a third line and the
// destination loses its style; at 12 the period fits after the suffix and the style stays.
TEST(LinkLayout, PeriodAfterADeferredSuffix) {
    RenderSetup setup;
    setup.width = 10;
    std::string out = render_paragraph("aaaa [tt](uuuuuuuu).", setup);
    EXPECT_EQ(visible_lines(out), (std::vector<std::string>{"aaaa tt", "(uuuuuuuu)", "."}));
    EXPECT_EQ(out.find(style::link_url), std::string::npos) << show_escapes(out);
    setup.width = 12;
    out = render_paragraph("aaaa [tt](uuuuuuuu).", setup);
    EXPECT_EQ(visible_lines(out), (std::vector<std::string>{"aaaa tt", "(uuuuuuuu)."}));
    EXPECT_NE(out.find(std::string("(") + style::link_url + "uuuuuuuu\x1b[0m)."),
              std::string::npos)
        << show_escapes(out);
}

// "dddddddddddd" is 12 columns, wider than 10, so it must be broken. Every run holding link
// letters carries the link style, so the style is opened again on each new line.
TEST(LinkLayout, LinkTextWrapsLikeEmphasis) {
    RenderSetup setup;
    setup.width = 10;
    const std::string out = render_paragraph("aa [bbb ccc dddddddddddd ee](u) ff", setup);
    for (const auto &line : visible_lines(out)) EXPECT_LE(line.size(), 10u) << show_escapes(out);
    // Every line holding link text opens the link style.
    for (const auto &run : sgr_runs(out)) {
        if (run.text.find_first_of("bcde") != std::string::npos) {
            EXPECT_EQ(run.style, style::link_text) << show_escapes(out);
        }
    }
}

// At width 20, "aaaa bbbb see http:" takes 19 columns and the break falls after the colon, leaving
// "//host.invalid/path" (19) for the next line.
TEST(LinkLayout, LinkTextBreaksAfterTheSchemeColon) {
    EXPECT_EQ(lines_at("aaaa bbbb [see http://host.invalid/path](u) x", 20),
              (std::vector<std::string>{"aaaa bbbb see http:", "//host.invalid/path", "(u) x"}));
}

// "(#uu) bb" fits in 12 columns beside nothing else. The long anchor's "(#uuuuuuuuuuuu)" is 15
// columns, so it is cut at 12, "(#" plus ten "u".
TEST(LinkLayout, AnchorAndParenthesisedSuffixes) {
    EXPECT_EQ(lines_at("aaaa [tt](#uu) bb", 12),
              (std::vector<std::string>{"aaaa tt", "(#uu) bb"}));
    // An anchor wider than the line goes to a line of its own and is cut
    // there, so no line passes the width.
    EXPECT_EQ(lines_at("aaaa [tt](#uuuuuuuuuuuu) bb", 12),
              (std::vector<std::string>{"aaaa tt", "(#uuuuuuuuuu", "uu) bb"}));
    // Inside parentheses the suffix and the outer ")" move down together.
    EXPECT_EQ(lines_at("aaaa ([tt](uuuuuuuu)) bb", 14),
              (std::vector<std::string>{"aaaa (tt", "(uuuuuuuu)) bb"}));
    // "(uuuuuuuu)) bb" is 14 columns: it fits at 14, but at 12 "bb" wraps; at 30 the whole
    // 23-column text is one line.
    EXPECT_EQ(lines_at("aaaa ([tt](uuuuuuuu)) bb", 12),
              (std::vector<std::string>{"aaaa (tt", "(uuuuuuuu))", "bb"}));
    EXPECT_EQ(lines_at("aaaa ([tt](uuuuuuuu)) bb", 30),
              (std::vector<std::string>{"aaaa (tt (uuuuuuuu)) bb"}));
}

// The link comes out as a hyperlink although osc8 is not set in the setup. The 20-column code
// span, wider than width 10, is shown with no line break inside it.
TEST(HtmlBranch, LinksAreHyperlinksAndCodeSpansStayWhole) {
    RenderSetup setup;
    setup.html_branch = true;
    setup.width = 10;
    EXPECT_EQ(trim_final_newline(render_paragraph("[a](u)", setup)),
              std::string("\x1b]8;;u\x1b\\") + style::link_text + "a\x1b]8;;\x1b\\\x1b[0m");
    const std::string out = render_paragraph("`aaaaaaaaaaaaaaaaaaaa`", setup);
    EXPECT_EQ(visible_text(trim_final_newline(out)), "aaaaaaaaaaaaaaaaaaaa");
}

// Everything lands on one visible line, with the same runs as an unbroken layout: the destination
// still in parentheses and the autolink shown whole, scheme included.
TEST(NoWrapping, NothingIsBrokenAndEveryPieceKeepsItsStyle) {
    RenderSetup setup;
    setup.no_wrap = true;
    const std::string text =
        "aaaa *bbbb cccc dddd* [eeee ffff](uuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuu). `gggg hhhh iiii` "
        "<http://jjjj.invalid/kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk> llll";
    const std::string out = render_paragraph(text, setup);
    EXPECT_EQ(visible_lines(out).size(), 1u) << show_escapes(out);
    EXPECT_EQ(sgr_runs(trim_final_newline(out)),
              (std::vector<SgrRun>{plain("aaaa "), em("bbbb cccc dddd"), plain(" "),
                                   link("eeee ffff"), plain(" ("),
                                   url("uuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuu"), plain("). "),
                                   code("gggg hhhh iiii"), plain(" "),
                                   link("http://jjjj.invalid/"
                                        "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk"),
                                   plain(" llll")}));
}

struct AutolinkCase {
    int width;
    std::vector<std::string> lines;
};

// At 30, "aa " plus the 26-column address (29) fits. At 28 and 26 the address gets its own line.
// At 24 and 22 the scheme is dropped so "aa ab.invalid/aaaa?b=1" (22) fits, and at 20 the
// 19-column short form gets its own line. Below that the full form is cut and ends in one extra
// character: 17 characters at 18, 11 at 12, 5 at 6.
TEST(AutolinkLayout, ShownWholeWithoutSchemeOrShortened) {
    const char *text = "aa <http://ab.invalid/aaaa?b=1> bb";
    const std::vector<AutolinkCase> cases = {
        {30, {"aa http://ab.invalid/aaaa?b=1", "bb"}},
        {28, {"aa", "http://ab.invalid/aaaa?b=1", "bb"}},
        {26, {"aa", "http://ab.invalid/aaaa?b=1", "bb"}},
        {24, {"aa ab.invalid/aaaa?b=1", "bb"}},
        {22, {"aa ab.invalid/aaaa?b=1", "bb"}},
        {20, {"aa", "ab.invalid/aaaa?b=1", "bb"}},
        {18, {"aa", "http://ab.invalid\xE2\x80\xA6", "bb"}},
        {12, {"aa", "http://ab.i\xE2\x80\xA6", "bb"}},
        {6, {"aa", "http:\xE2\x80\xA6", "bb"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(lines_at(text, c.width), c.lines) << "width " << c.width;
    }
}

TEST(AutolinkLayout, TrailingPunctuationStaysWithTheAddress) {
    EXPECT_EQ(lines_at("aaaa <http://h.invalid/abc>! y", 26),
              (std::vector<std::string>{"aaaa http://h.invalid/abc!", "y"}));
}

}  // namespace
}  // namespace tavlo::test

namespace tavlo::test {
namespace {

// Goes through the parser with a margin of 2. No line may hold only the margin and the quote
// marker; the last line is 2 + 2 + 20 = 24 columns, exactly the width.
TEST(AutolinkLayout, NoEmptyQuoteLineBeforeAnAddressWithAMargin) {
    RenderSetup setup;
    setup.width = 24;
    setup.margin_left = 2;
    const std::string out =
        render_markdown("> quoted text here. Also <http://auto.invalid/x>.\n", setup);
    const auto lines = visible_lines(out);
    ASSERT_FALSE(lines.empty());
    for (const auto &line : lines) {
        EXPECT_NE(line, "  > ") << show_escapes(out);
    }
    // The address without its scheme fits beside margin and marker.
    EXPECT_EQ(lines.back(), "  > Also auto.invalid/x.");
}

}  // namespace
}  // namespace tavlo::test
