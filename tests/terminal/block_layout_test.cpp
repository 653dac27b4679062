// Byte-exact layout of headings, paragraphs, quotes, lists and code blocks,
// driven by token sequences, in the default theme and in boring mode.
#include <gtest/gtest.h>

#include <string>

#include "terminal_harness.h"

using namespace terminal_test;

namespace {

// The default theme's quote marker: `>` wrapped in a style sequence and the reset R, as written
// before each quoted line.
const std::string M = "\x1b[90m>\x1b[0m";  // quote marker, default theme
const std::string R = "\x1b[0m";

// `s` joined n times; zero or a negative n gives the empty string.
std::string repeat(const std::string &s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// A token sequence, the options to render it under, and the output expected styled and boring.
// `check` sets the boring flag itself, so the one in `options` has no effect.
struct LayoutCase {
    const char *name;
    Tokens tokens;
    Options options;
    std::string styled;
    std::string boring;
};

// Renders the tokens styled and then boring, and compares each output against its expected text
// through `visible`. The boring output must also hold no escape byte at all, which is checked on
// the raw bytes. A failed status stops the case before its output is compared.
void check(const LayoutCase &c) {
    Options styled = c.options;
    styled.boring = false;
    Output out = render_tokens(c.tokens, styled);
    ASSERT_EQ(out.status, STATUS_OK) << c.name;
    EXPECT_EQ(visible(out.bytes), visible(c.styled)) << c.name << " (styled)";
    Options boring = c.options;
    boring.boring = true;
    out = render_tokens(c.tokens, boring);
    ASSERT_EQ(out.status, STATUS_OK) << c.name;
    EXPECT_EQ(visible(out.bytes), visible(c.boring)) << c.name << " (boring)";
    EXPECT_EQ(out.bytes.find('\x1b'), std::string::npos) << c.name;
}

// A list item as these tests feed it: the item token with its marker and the quote depth it sits
// at, the body text, a line break token with argument -1, and the item end.
Tokens item(const std::string &marker, const std::string &body, int quote_depth = 0) {
    return tok(TOKEN_LIST_ITEM, marker, quote_depth) + text(body) + tok(TOKEN_LINE_BREAK, -1) +
           tok(TOKEN_ITEM_END);
}

// Each byte becomes its own code text token, so the renderer must join the pieces of a line before
// measuring or cutting it. The lines passed here are ASCII, so no character is split across
// tokens.
Tokens code_line(const std::string &line) {
    Tokens tokens;
    for (char c : line) tokens.push_back(tok(TOKEN_CODE_TEXT, std::string(1, c)));
    tokens.push_back(tok(TOKEN_LINE_BREAK));
    return tokens;
}

Tokens code_block(const std::string &line) {
    return tok(TOKEN_CODE_START) + code_line(line) + tok(TOKEN_CODE_END);
}

// Forty letters with no space, so a line holding them can only be cut, never wrapped at a space.
const std::string kLetters40 = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";
// Five four-letter words, 24 columns in all. After a prefix of two or three columns at width 20,
// three words fit: 2 + 14 = 16, and " dddd" would make 21.
const std::string kWords = "aaaa bbbb cccc dddd eeee";

}  // namespace

// In the level 2 heading, "## " takes 3 columns and "aaaa bbbb cccc" brings the line to 17, so "
// dddd" (22) goes down, hung 3 under the heading text. At width 19, nine letters, a space and ten
// letters make 20, so the second word moves down. The 100-letter word is cut into 40, 40 and 20.
TEST(BlockLayout, HeadingsAndParagraphs) {
    // Thirty CJK ideographs are two columns each, so twenty fill the 40 columns and the other ten
    // start the next line with " b". With {20, 0, 4} the right margin leaves 16 columns: "aaaaa
    // bbbbb" is 11, " ccccc" would make 17, so it wraps. An unknown token kind writes nothing
    // between its neighbours.
    const LayoutCase cases[] = {
        {"heading then paragraph",
         tok(TOKEN_HEADING_START, 1) + text("A") + tok(TOKEN_HEADING_END, 1) +
             tok(TOKEN_PARAGRAPH_END) + text("b"),
         {},
         "\x1b[1;32m# " + R + "\x1b[1;32mA" + R + "\n\nb\n",
         "# A\n\nb\n"},
        {"two paragraphs", text("a") + tok(TOKEN_PARAGRAPH_END) + text("b"), {}, "a\n\nb\n",
         "a\n\nb\n"},
        {"level 3 heading", tok(TOKEN_HEADING_START, 3) + text("x y") + tok(TOKEN_HEADING_END, 3),
         {},
         "\x1b[1;35m### " + R + "\x1b[1;35mx y" + R + "\n",
         "### x y\n"},
        {"level 2 heading that wraps",
         tok(TOKEN_HEADING_START, 2) + text(kWords) + tok(TOKEN_HEADING_END, 2),
         {20},
         "\x1b[1;34m## " + R + "\x1b[1;34maaaa bbbb cccc" + R + "\n   \x1b[1;34mdddd eeee" + R +
             "\n",
         "## aaaa bbbb cccc\n   dddd eeee\n"},
        {"five-letter words at width 20", text("aaaaa bbbbb ccccc ddddd eeeee"), {20},
         "aaaaa bbbbb ccccc\nddddd eeeee\n", "aaaaa bbbbb ccccc\nddddd eeeee\n"},
        {"spaces collapse between words", text("a   b"), {}, "a b\n", "a b\n"},
        {"a word filling the rest after a space moves down", text("aaaaaaaaa bbbbbbbbbb"),
         {19}, "aaaaaaaaa\nbbbbbbbbbb\n", "aaaaaaaaa\nbbbbbbbbbb\n"},
        {"100-letter word at width 40", text(repeat("x", 100)), {40},
         repeat("x", 40) + "\n" + repeat("x", 40) + "\n" + repeat("x", 20) + "\n",
         repeat("x", 40) + "\n" + repeat("x", 40) + "\n" + repeat("x", 20) + "\n"},
        {"30 CJK ideographs at width 40 are cut at the edge", text(repeat("\xE4\xB8\xAD", 30) + " b"),
         {40}, repeat("\xE4\xB8\xAD", 20) + "\n" + repeat("\xE4\xB8\xAD", 10) + " b\n",
         repeat("\xE4\xB8\xAD", 20) + "\n" + repeat("\xE4\xB8\xAD", 10) + " b\n"},
        {"right margin 4 at width 20 wraps at 16", text("aaaaa bbbbb ccccc ddddd eeeee"),
         {20, 0, 4}, "aaaaa bbbbb\nccccc ddddd\neeeee\n", "aaaaa bbbbb\nccccc ddddd\neeeee\n"},
        {"both margins", text("aaaaa bbbbb ccccc ddddd eeeee"), {20, 2, 2},
         "  aaaaa bbbbb\n  ccccc ddddd\n  eeeee\n", "  aaaaa bbbbb\n  ccccc ddddd\n  eeeee\n"},
        {"left margin 4", text("a") + tok(TOKEN_PARAGRAPH_END) + text("b"), {80, 4},
         "    a\n\n    b\n", "    a\n\n    b\n"},
        {"rule between paragraphs draws nothing",
         text("a") + tok(TOKEN_PARAGRAPH_END) + tok(TOKEN_RULE) + tok(TOKEN_PARAGRAPH_END) +
             text("b"),
         {}, "a\n\nb\n", "a\n\nb\n"},
        {"unknown token kind is ignored", text("a") + tok(42) + text("b"), {}, "ab\n", "ab\n"},
        {"empty heading does not style the next paragraph",
         tok(TOKEN_HEADING_START, 1) + tok(TOKEN_HEADING_END, 1) + text("b"), {},
         "\x1b[1;32m# " + R + R + "\n\nb\n", "# \n\nb\n"},
    };
    for (const LayoutCase &c : cases) check(c);
}

// Two quotes deep, the prefix "> > " takes 4 of the 20 columns and leaves 16, so the 40 letters
// are cut into 16, 16 and 8. A left margin of 1 leaves 15, giving 15, 15 and 10. Every piece gets
// the whole prefix again.
TEST(BlockLayout, BlockQuotes) {
    // The styled prefix two quotes deep: each marker and a space, four columns wide.
    const std::string P2 = M + " " + M + " ";
    // Consecutive quote start and end pairs with text join into one quoted paragraph. A quote
    // start with argument 1 and no text gives a line holding only the marker.
    const LayoutCase cases[] = {
        // The word starts beside the markers and every piece fills what the
        // prefix leaves of the 20 columns.
        {"40-letter word two quotes deep at width 20",
         tok(TOKEN_QUOTE_START) + tok(TOKEN_QUOTE_START) + text(kLetters40) +
             tok(TOKEN_QUOTE_END) + tok(TOKEN_QUOTE_END),
         {20},
         P2 + kLetters40.substr(0, 16) + "\n" + P2 + kLetters40.substr(16, 16) + "\n" + P2 +
             kLetters40.substr(32) + "\n",
         "> > " + kLetters40.substr(0, 16) + "\n> > " + kLetters40.substr(16, 16) + "\n> > " +
             kLetters40.substr(32) + "\n"},
        {"with margin_left 1 the pieces fit beside margin and markers",
         tok(TOKEN_QUOTE_START) + tok(TOKEN_QUOTE_START) + text(kLetters40) +
             tok(TOKEN_QUOTE_END) + tok(TOKEN_QUOTE_END),
         {20, 1},
         " " + P2 + kLetters40.substr(0, 15) + "\n " + P2 + kLetters40.substr(15, 15) + "\n " +
             P2 + kLetters40.substr(30) + "\n",
         " > > " + kLetters40.substr(0, 15) + "\n > > " + kLetters40.substr(15, 15) + "\n > > " +
             kLetters40.substr(30) + "\n"},
        {"quoted line and its continuation join",
         tok(TOKEN_QUOTE_START) + text("a") + tok(TOKEN_QUOTE_END) + tok(TOKEN_QUOTE_START) +
             text("b") + tok(TOKEN_QUOTE_END),
         {}, M + " a b\n", "> a b\n"},
        {"quoted empty line between quoted paragraphs",
         tok(TOKEN_QUOTE_START) + text("a") + tok(TOKEN_QUOTE_END) + tok(TOKEN_QUOTE_START, 1) +
             tok(TOKEN_QUOTE_END) + tok(TOKEN_QUOTE_START) + text("b") + tok(TOKEN_QUOTE_END),
         {}, M + " a\n" + M + "\n" + M + " b\n", "> a\n>\n> b\n"},
        {"quoted paragraph then paragraph",
         tok(TOKEN_QUOTE_START) + text("a") + tok(TOKEN_QUOTE_END) + tok(TOKEN_PARAGRAPH_END) +
             text("b"),
         {}, M + " a\n\nb\n", "> a\n\nb\n"},
    };
    for (const LayoutCase &c : cases) check(c);
}

// Counts the writes that are the whole two-level prefix in one piece. In both modes the two
// continuation lines each write it so, but the first line's prefix is not written as that single
// piece, so three lines give a count of 2.
TEST(BlockLayout, QuoteContinuationPrefixIsOnePiece) {
    const Tokens tokens = tok(TOKEN_QUOTE_START) + tok(TOKEN_QUOTE_START) + text(kLetters40) +
                          tok(TOKEN_QUOTE_END) + tok(TOKEN_QUOTE_END);
    Output out = render_tokens(tokens, {20});
    int prefixes = 0;
    for (const std::string &w : out.writes) prefixes += w == M + " " + M + " ";
    EXPECT_EQ(prefixes, 2);
    Options boring{20};
    boring.boring = true;
    out = render_tokens(tokens, boring);
    prefixes = 0;
    for (const std::string &w : out.writes) prefixes += w == "> > ";
    EXPECT_EQ(prefixes, 2);
}

// A bullet's continuation lines hang 2, and "1." and "10." both hang 3, so under "10." the text
// sits one column left of the first line's. A task item's text follows "- [ ] " and wraps 6 in.
// Inside a quote the continuation keeps the `>` and hangs 2 past the "> " prefix.
TEST(BlockLayout, ListItems) {
    const std::string D = "\x1b[36m";  // list_marker, default theme
    const LayoutCase cases[] = {
        {"two bullet items", item("-", "a") + item("-", "b"), {},
         D + "-" + R + " a\n" + D + "-" + R + " b\n", "- a\n- b\n"},
        {"bullet item that wraps hangs 2", item("-", kWords), {20},
         D + "-" + R + " aaaa bbbb cccc\n  dddd eeee\n", "- aaaa bbbb cccc\n  dddd eeee\n"},
        {"ordered item that wraps hangs 3", item("1.", kWords), {20},
         D + "1." + R + " aaaa bbbb cccc\n   dddd eeee\n", "1. aaaa bbbb cccc\n   dddd eeee\n"},
        {"item 10 hangs 3, one left of its text", item("10.", kWords), {20},
         D + "10." + R + " aaaa bbbb cccc\n   dddd eeee\n",
         "10. aaaa bbbb cccc\n   dddd eeee\n"},
        {"nested item keeps its indent", item("  -", "a"), {},
         "  " + D + "-" + R + " a\n", "  - a\n"},
        {"empty item still shows its marker",
         tok(TOKEN_LIST_ITEM, "-") + tok(TOKEN_LINE_BREAK, -1) + tok(TOKEN_ITEM_END), {},
         D + "-" + R + "\n", "-\n"},
        {"task boxes",
         tok(TOKEN_LIST_ITEM, "-") + tok(TOKEN_TASK_DONE, "X") + text(" a") +
             tok(TOKEN_LINE_BREAK, -1) + tok(TOKEN_ITEM_END) + tok(TOKEN_LIST_ITEM, "-") +
             tok(TOKEN_TASK_DONE, "x") + text(" b") + tok(TOKEN_LINE_BREAK, -1) +
             tok(TOKEN_ITEM_END) + tok(TOKEN_LIST_ITEM, "-") + tok(TOKEN_TASK_OPEN) + text(" c") +
             tok(TOKEN_LINE_BREAK, -1) + tok(TOKEN_ITEM_END),
         {},
         D + "-" + R + " [X] a\n" + D + "-" + R + " [x] b\n" + D + "-" + R + " [ ] c\n",
         "- [X] a\n- [x] b\n- [ ] c\n"},
        {"task item wraps under its text",
         tok(TOKEN_LIST_ITEM, "-") + tok(TOKEN_TASK_OPEN) + text(" " + kWords) +
             tok(TOKEN_LINE_BREAK, -1) + tok(TOKEN_ITEM_END),
         {20}, D + "-" + R + " [ ] aaaa bbbb cccc\n      dddd eeee\n",
         "- [ ] aaaa bbbb cccc\n      dddd eeee\n"},
        {"hard break in an item keeps the continuation's indentation",
         tok(TOKEN_LIST_ITEM, "-") + text("a") + tok(TOKEN_LINE_BREAK) + tok(TOKEN_TEXT, "  b") +
             tok(TOKEN_LINE_BREAK, -1) + tok(TOKEN_ITEM_END),
         {}, D + "-" + R + " a\n  b\n", "- a\n  b\n"},
        {"task item after an item that ended with line breaks keeps its space",
         tok(TOKEN_LIST_ITEM, "1.") + text("a") + tok(TOKEN_LINE_BREAK, -1) +
             tok(TOKEN_LINE_BREAK) + tok(TOKEN_LINE_BREAK) + tok(TOKEN_ITEM_END) +
             tok(TOKEN_LIST_ITEM, "-") + tok(TOKEN_TASK_OPEN) + text(" t") +
             tok(TOKEN_LINE_BREAK, -1) + tok(TOKEN_ITEM_END),
         {}, D + "1." + R + " a\n\n" + D + "-" + R + " [ ] t\n", "1. a\n\n- [ ] t\n"},
        {"item in a quote",
         tok(TOKEN_QUOTE_START) + item("-", "a", 1) + tok(TOKEN_QUOTE_END), {},
         M + " " + D + "-" + R + " a\n", "> - a\n"},
        {"item in a quote that wraps repeats the marker, then hangs",
         tok(TOKEN_QUOTE_START) + item("-", kWords, 1) + tok(TOKEN_QUOTE_END), {20},
         M + " " + D + "-" + R + " aaaa bbbb cccc\n" + M + "   dddd eeee\n",
         "> - aaaa bbbb cccc\n>   dddd eeee\n"},
    };
    for (const LayoutCase &c : cases) check(c);
}

// A code line is not rewrapped at spaces. It is broken after punctuation: `call` at width 20
// breaks after "(aaaaa,", which is exactly 20 columns, and continues with the space. A line with
// no such break is shortened to 19 columns and an ellipsis, and the rest is dropped.
TEST(BlockLayout, CodeBlocks) {
    const std::string C = "\x1b[32m";  // code_block, default theme
    // 35 columns, with a comma ending the first 20.
    const std::string call = "abcdefghijklm(aaaaa, bbbbb, ccccc);";
    // A marker, a space and 29 letters: 31 columns. It is written as a separately styled "-" and
    // then the rest, shortened at width 20 to 17 letters and an ellipsis.
    const std::string list_like = "- " + repeat("w", 29);
    // Fifty columns with no break point, so only the first 19 survive.
    const std::string ident = repeat("i", 50);
    // At width 12 the numbered line breaks after each "/", and each continuation hangs 3 under the
    // text after "1."; the last piece, "dddd/eeee", fills the 12 columns exactly with its hang.
    const LayoutCase cases[] = {
        {"a line that fits", code_block("x = 1;"), {}, C + "x = 1;" + R + "\n", "x = 1;\n"},
        {"each line styled on its own", tok(TOKEN_CODE_START) + code_line("a") + code_line("b") +
                                            tok(TOKEN_CODE_END),
         {}, C + "a" + R + "\n" + C + "b" + R + "\n", "a\nb\n"},
        {"cut after punctuation", code_block(call), {20},
         C + "abcdefghijklm(aaaaa," + R + "\n" + C + " bbbbb, ccccc);" + R + "\n",
         "abcdefghijklm(aaaaa,\n bbbbb, ccccc);\n"},
        {"list-like line is shortened, not moved", code_block(list_like), {20},
         C + "-" + R + C + " " + repeat("w", 17) + "\xE2\x80\xA6" + R + "\n",
         "- " + repeat("w", 17) + "\xE2\x80\xA6\n"},
        {"50-character identifier at width 20", code_block(ident), {20},
         C + repeat("i", 19) + "\xE2\x80\xA6" + R + "\n", repeat("i", 19) + "\xE2\x80\xA6\n"},
        {"list-like line that fits keeps its marker apart", code_block("- item"), {},
         C + "-" + R + C + " item" + R + "\n", "- item\n"},
        {"code block then paragraph", code_block("x") + text("b"), {},
         C + "x" + R + "\n\nb\n", "x\n\nb\n"},
        {"paragraph then code block after a blank line",
         text("a") + tok(TOKEN_PARAGRAPH_END) + code_block("x"), {},
         "a\n\n" + C + "x" + R + "\n", "a\n\nx\n"},
        {"numbered lead word hangs continuation lines",
         code_block("1. aaaa/bbbb/cccc/dddd/eeee"), {12},
         C + "1." + R + C + " aaaa/" + R + "\n   " + C + "bbbb/" + R + "\n   " + C + "cccc/" + R + "\n   " + C +
             "dddd/eeee" + R + "\n",
         "1. aaaa/\n   bbbb/\n   cccc/\n   dddd/eeee\n"},
    };
    for (const LayoutCase &c : cases) check(c);
}

// Every line of a code block after its first: tabs to their stops,
// controls made visible, wide characters, a marker written apart, blank
// lines, lines that fill the width exactly or pass it by one column, at a
// margin, inside an item and inside a quote. Each line is written alike in
// both outputs, whatever came before it.
TEST(BlockLayout, CodeLinesAfterTheFirst) {
    struct Case {
        const char *name;
        std::string markdown;
        Options options;
        std::string styled;
        std::string boring;
    };
    // One fenced block with a line of each kind: tabs, the control bytes 0x01 and 0x7F, three wide
    // characters, a list-like line, a blank line, a line with a comma, exactly 20 digits, 21
    // digits, and ten wide characters (20 columns).
    const std::string lines =
        "```\nfirst\n\ttab\tbed\nctl\x01x\x7Fy\n\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\n- marker\n\nshort\n"
        "a line much wider than twenty columns, cut.\n12345678901234567890\n123456789012345678901\n"
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC\xE8"
        "\xAA\x9E\xE6\x97\xA5\n```\n";
    // Tabs stop every 8 columns from the start of the code text, at a margin too, so "\ttab\tbed"
    // puts "tab" at column 9 and "bed" at 17. The comma line keeps 19 columns and an ellipsis,
    // then the part after the comma. 20 digits fit at width 20 and 21 become 19 and an ellipsis.
    // At margin 2, 18 columns remain, so 20 digits are shortened to 17 as well.
    const Case cases[] = {
        {"lines of every kind", lines, {20, 0},
         "\x1b[32mfirst\x1b[0m\n\x1b[32m        tab     bed\x1b[0m\n\x1b[32mctl\xE2\x90\x81x\xE2\x90\xA1y\x1b[0m\n"
         "\x1b[32m\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\x1b[0m\n\x1b[32m-\x1b[0m\x1b[32m marker\x1b[0m\n\n"
         "\x1b[32mshort\x1b[0m\n\x1b[32ma line much wider t\xE2\x80\xA6\x1b[0m\n\x1b[32m cut.\x1b[0m\n"
         "\x1b[32m12345678901234567890\x1b[0m\n\x1b[32m1234567890123456789\xE2\x80\xA6\x1b[0m\n"
         "\x1b[32m\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC"
         "\xE8\xAA\x9E\xE6\x97\xA5\x1b[0m\n",
         "first\n        tab     bed\nctl\xE2\x90\x81x\xE2\x90\xA1y\n\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\n- marker\n\n"
         "short\na line much wider t\xE2\x80\xA6\n cut.\n12345678901234567890\n1234567890123456789\xE2\x80\xA6\n"
         "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"
         "\xE6\x97\xA5\n"},
        {"the same at a margin", lines, {20, 2},
         "  \x1b[32mfirst\x1b[0m\n  \x1b[32m        tab     b\xE2\x80\xA6\x1b[0m\n"
         "  \x1b[32mctl\xE2\x90\x81x\xE2\x90\xA1y\x1b[0m\n  \x1b[32m\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\x1b[0m\n"
         "  \x1b[32m-\x1b[0m\x1b[32m marker\x1b[0m\n\n  \x1b[32mshort\x1b[0m\n"
         "  \x1b[32ma line much wider\xE2\x80\xA6\x1b[0m\n  \x1b[32m cut.\x1b[0m\n"
         "  \x1b[32m12345678901234567\xE2\x80\xA6\x1b[0m\n  \x1b[32m12345678901234567\xE2\x80\xA6\x1b[0m\n"
         "  \x1b[32m\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC"
         "\xE8\xAA\x9E\xE2\x80\xA6\x1b[0m\n",
         "  first\n          tab     b\xE2\x80\xA6\n  ctl\xE2\x90\x81x\xE2\x90\xA1y\n  \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\n"
         "  - marker\n\n  short\n  a line much wider\xE2\x80\xA6\n   cut.\n  12345678901234567\xE2\x80\xA6\n"
         "  12345678901234567\xE2\x80\xA6\n  \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"
         "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE2\x80\xA6\n"},
        {"in an item at a margin", "- item\n\n  ```\n  one\n  two\n\n  three\n  ```\n- next\n", {20, 2},
         "  \x1b[36m-\x1b[0m item\n\n    \x1b[32mone\x1b[0m\n    \x1b[32mtwo\x1b[0m\n\n    \x1b[32mthree\x1b[0m\n\n"
         "  \x1b[36m-\x1b[0m next\n",
         "  - item\n\n    one\n    two\n\n    three\n\n  - next\n"},
        {"in a quote", "> ```\n> one\n> two\n> ```\n", {20, 0},
         "\x1b[90m>\x1b[0m \x1b[32mone\x1b[0m\n\x1b[90m>\x1b[0m \x1b[32mtwo\x1b[0m\n", "> one\n> two\n"},
    };
    // Each case runs in both modes. The blank code line comes out as a bare newline with no style
    // around it, and inside a quote the fence lines give no line of their own.
    for (const Case &c : cases) {
        for (const bool boring : {false, true}) {
            Options options = c.options;
            options.boring = boring;
            const Output out = render_markdown(c.markdown, options);
            ASSERT_EQ(out.status, STATUS_OK) << c.name;
            EXPECT_EQ(visible(out.bytes), visible(boring ? c.boring : c.styled)) << c.name << (boring ? " (boring)" : "");
        }
    }
}

// List markers at every depth, bullets and both kinds of ordered markers,
// each followed by text that wraps under the item's hang, and headings
// whose words wrap, at a margin and without.
TEST(BlockLayout, MarkersAndHeadingsAtDepthAndMargins) {
    // At margin 0, "- one two three four" fills the 20 columns exactly and "five six" hangs 2. "
    // 1. ordered item" (19) cannot take " words", and "10." and "11)" both hang 3. The level 1
    // heading hangs 2. "## Sub" gets a blank line before "text", though the source has none.
    const std::string markdown =
        "- one two three four five six\n  - nested words that wrap here\n    1. ordered item words wrap\n\n"
        "10. ten words that wrap again\n11) x\n\n# Title words that wrap at twenty\n\n## Sub\ntext\n";
    struct Case {
        int margin;
        std::string styled;
        std::string boring;
    };
    // A left margin of 2 leaves 18 columns, so "  - one two three" (17) cannot take " four". Every
    // line that is not blank starts after the margin, continuations included.
    const Case cases[] = {
        {0,
         "\x1b[36m-\x1b[0m one two three four\n  five six\n  \x1b[36m-\x1b[0m nested words\n    that wrap here\n"
         "    \x1b[36m1.\x1b[0m ordered item\n       words wrap\n\n\x1b[36m10.\x1b[0m ten words that\n   wrap again\n"
         "\x1b[36m11)\x1b[0m x\n\n\x1b[1;32m# \x1b[0m\x1b[1;32mTitle words that\x1b[0m\n  \x1b[1;32mwrap at twenty\x1b[0m\n\n"
         "\x1b[1;34m## \x1b[0m\x1b[1;34mSub\x1b[0m\n\ntext\n",
         "- one two three four\n  five six\n  - nested words\n    that wrap here\n    1. ordered item\n"
         "       words wrap\n\n10. ten words that\n   wrap again\n11) x\n\n# Title words that\n  wrap at twenty\n\n"
         "## Sub\n\ntext\n"},
        {2,
         "  \x1b[36m-\x1b[0m one two three\n    four five six\n    \x1b[36m-\x1b[0m nested words\n"
         "      that wrap here\n      \x1b[36m1.\x1b[0m ordered\n         item words\n         wrap\n\n"
         "  \x1b[36m10.\x1b[0m ten words that\n     wrap again\n  \x1b[36m11)\x1b[0m x\n\n"
         "  \x1b[1;32m# \x1b[0m\x1b[1;32mTitle words that\x1b[0m\n    \x1b[1;32mwrap at twenty\x1b[0m\n\n"
         "  \x1b[1;34m## \x1b[0m\x1b[1;34mSub\x1b[0m\n\n  text\n",
         "  - one two three\n    four five six\n    - nested words\n      that wrap here\n      1. ordered\n"
         "         item words\n         wrap\n\n  10. ten words that\n     wrap again\n  11) x\n\n"
         "  # Title words that\n    wrap at twenty\n\n  ## Sub\n\n  text\n"},
    };
    for (const Case &c : cases) {
        for (const bool boring : {false, true}) {
            Options options{20, c.margin};
            options.boring = boring;
            const Output out = render_markdown(markdown, options);
            ASSERT_EQ(out.status, STATUS_OK);
            EXPECT_EQ(visible(out.bytes), visible(boring ? c.boring : c.styled))
                << "margin " << c.margin << (boring ? " (boring)" : "");
        }
    }
}

TEST(BlockLayout, BlocksAfterParagraphTextStartOnTheirOwnLine) {
    // A heading, rule, code block or quote right after a paragraph line (no
    // blank line between) starts after one blank line, as if the paragraph
    // had been ended by one.
    const std::string C = "\x1b[32m";
    // A rule draws nothing but still leaves the blank line, and inside a quote that blank line is
    // a bare marker line. A code block after an item's text is the one case without a blank line:
    // it follows on the next line, indented 2 under the marker.
    const LayoutCase cases[] = {
        {"heading", text("para") + tok(TOKEN_HEADING_START, 1) + text("H") +
                        tok(TOKEN_HEADING_END, 1) + text(" more"),
         {}, "para\n\n\x1b[1;32m# " + R + "\x1b[1;32mH" + R + "\n\nmore\n",
         "para\n\n# H\n\nmore\n"},
        {"rule", text("para") + tok(TOKEN_RULE) + text("next"), {}, "para\n\nnext\n",
         "para\n\nnext\n"},
        {"indented code", text("para") + code_block("code") + text(" after"), {},
         "para\n\n" + C + "code" + R + "\n\nafter\n", "para\n\ncode\n\nafter\n"},
        {"quote",
         text("para") + tok(TOKEN_QUOTE_START) + text(" q") + tok(TOKEN_QUOTE_END) +
             tok(TOKEN_PARAGRAPH_END) + text("next"),
         {}, "para\n\n" + M + " q\n\nnext\n", "para\n\n> q\n\nnext\n"},
        {"heading inside a quote after quoted text",
         tok(TOKEN_QUOTE_START) + text("a") + tok(TOKEN_QUOTE_END) + tok(TOKEN_QUOTE_START) +
             tok(TOKEN_HEADING_START, 1) + text("H") + tok(TOKEN_HEADING_END, 1) +
             tok(TOKEN_QUOTE_END),
         {}, M + " a\n" + M + "\n" + M + " \x1b[1;32m# " + R + "\x1b[1;32mH" + R + "\n",
         "> a\n>\n> # H\n"},
        {"code block inside an item after its text",
         tok(TOKEN_LIST_ITEM, "-") + text("d") + tok(TOKEN_LINE_BREAK, -1) + code_block("x") +
             tok(TOKEN_ITEM_END),
         {}, "\x1b[36m-" + R + " d\n  " + C + "x" + R + "\n", "- d\n  x\n"},
        {"item inside a quote after quoted text",
         tok(TOKEN_QUOTE_START) + text("q") + tok(TOKEN_QUOTE_END) + tok(TOKEN_QUOTE_START) +
             tok(TOKEN_LIST_ITEM, "-", 1) + text("f") + tok(TOKEN_LINE_BREAK, -1) +
             tok(TOKEN_QUOTE_END) + tok(TOKEN_ITEM_END),
         {}, M + " q\n" + M + "\n" + M + " \x1b[36m-" + R + " f\n", "> q\n>\n> - f\n"},
        {"rule inside a quote after quoted text",
         tok(TOKEN_QUOTE_START) + text("a") + tok(TOKEN_QUOTE_END) + tok(TOKEN_QUOTE_START) +
             tok(TOKEN_RULE) + tok(TOKEN_QUOTE_END) + tok(TOKEN_QUOTE_START) + text("b") +
             tok(TOKEN_QUOTE_END),
         {}, M + " a\n" + M + "\n" + M + " b\n", "> a\n>\n> b\n"},
    };
    for (const LayoutCase &c : cases) check(c);
}
