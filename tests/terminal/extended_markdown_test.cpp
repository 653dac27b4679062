// The opt-in Markdown extensions: each construct with and without them, in
// styled and boring output, and the same bytes for any split of the input.
#include <gtest/gtest.h>

#include <string>

#include "output_safety.h"
#include "terminal_harness.h"

namespace {

using terminal_test::Options;
using terminal_test::render_markdown;
using terminal_test::render_markdown_reads;
using terminal_test::visible;

// Each case holds a name for the trace, the Markdown input, and two expected outputs at width 40
// with the extensions on. The styled one is compared through visible() on both sides so that a
// mismatch prints its escape sequences legibly. The boring one is compared byte for byte.
struct Case {
    const char *name;
    std::string markdown;
    std::string styled;  // with the extensions, width 40, default theme
    std::string boring;  // the same, boring
};

// Builds the quote prefix by repeating "> ". For example, 3 gives "> > > " (six bytes) and 0 gives
// an empty string. The table case uses 33 levels, a 66-byte prefix, which the renderer folds into
// ">×33".
std::string quote_markers(int levels) {
    std::string markers;
    for (int level = 0; level < levels; ++level) markers += "> ";
    return markers;
}

// Both the styled/boring test and the split-read test walk this one array, so a case added here is
// also checked under every read size from one to nine bytes.
const Case kCases[] = {
    {"tilde fence",
     "~~~sh\n| a |\n```\n~~~~\nafter\n",
     "\x1b[32m| a |\x1b[0m\n\x1b[32m```\x1b[0m\n\nafter\n",
     "| a |\n```\n\nafter\n"},
    {"tilde fence in an item",
     "- ~~~\n  x\n  ~~~\n",
     "\x1b[36m-\x1b[0m\n  \x1b[32mx\x1b[0m\n",
     "-\n  x\n"},
    {"setext underlines",
     "Title\n=====\n\nA longer paragraph whose last line is short\n---\n\n===\n",
     "Title\n\x1b[1;32m\u2550\u2550\u2550\u2550\u2550\x1b[0m\n\n"
     "A longer paragraph whose last line is\nshort\n\x1b[1;34m\u2500\u2500\u2500\u2500\u2500\x1b[0m\n\n===\n",
     "Title\n\u2550\u2550\u2550\u2550\u2550\n\n"
     "A longer paragraph whose last line is\nshort\n\u2500\u2500\u2500\u2500\u2500\n\n===\n"},
    {"HTML comments at line starts",
     "Before\n<!-- one line --> hidden\nafter\n\n<!--\n| a | b |\n|---|---|\n\n# not\n-->\nText\n\n<!-- open\n",
     "Before\n\nafter\n\nText\n",
     "Before\n\nafter\n\nText\n"},
    {"an image without alt text opening the document",
     "![](e.png) first\n",
     "\x1b[4m\x1b[1;34m\u25A3\x1b[0m (\x1b[90me.png\x1b[0m) first\n",
     "\u25A3 (e.png) first\n"},
    {"images and badges",
     "An ![alt](p.png) and [![Go](b.svg)](https://x.y/z) wow! ![](e.png) ![open [x\n",
     "An \x1b[4m\x1b[1;34m\u25A3 alt\x1b[0m (\x1b[90mp.png\x1b[0m) and \x1b[4m\x1b[1;34m\u25A3 Go\x1b[0m\n"
     "(\x1b[90mhttps://x.y/z\x1b[0m) wow! \x1b[4m\x1b[1;34m\u25A3\x1b[0m (\x1b[90me.png\x1b[0m) ![open [x\n",
     "An \u25A3 alt (p.png) and \u25A3 Go\n(https://x.y/z) wow! \u25A3 (e.png) ![open [x\n"},
    {"reference links and their definitions",
     "See [V8][] and [the docs][id], [later][l] and [V8] or [nope].\n\n[id]: https://example.com/docs \"Title\"\n[V8]: <https://v8.dev>\n[rel]: docs/*guide*.md\n\nAfter [later][l], [V8][v8], ![logo][id].\n\n[l]: https://later.example\n",
     "See \x1b[4m\x1b[1;34mV8\x1b[0m and \x1b[4m\x1b[1;34mthe docs\x1b[0m, \x1b[4m\x1b[1;34mlater\x1b[0m and [V8] or\n[nope].\n\n[id] \u2192 \x1b[4m\x1b[1;34mhttps://example.com/docs\x1b[0m\n[V8] \u2192 \x1b[4m\x1b[1;34mhttps://v8.dev\x1b[0m\n[rel] \u2192 docs/*guide*.md\n\nAfter \x1b[4m\x1b[1;34mlater\x1b[0m, \x1b[4m\x1b[1;34mV8\x1b[0m (\x1b[90mhttps://v8.dev\x1b[0m), \x1b[4m\x1b[1;34m\u25A3 logo\x1b[0m\n(\x1b[90mhttps://example.com/docs\x1b[0m).\n\n[l] \u2192 \x1b[4m\x1b[1;34mhttps://later.example\x1b[0m\n",
     "See V8 and the docs, later and [V8] or\n[nope].\n\n[id] \u2192 https://example.com/docs\n[V8] \u2192 https://v8.dev\n[rel] \u2192 docs/*guide*.md\n\nAfter later, V8 (https://v8.dev), \u25A3 logo\n(https://example.com/docs).\n\n[l] \u2192 https://later.example\n"},
    {"footnotes",
     "Text with a note[^1] and [^long note].\n\n[^1]: The note itself.\n[^long note]: Another.\n",
     "Text with a note\x1b[4m\x1b[1;34m[1]\x1b[0m and \x1b[4m\x1b[1;34m[long note]\x1b[0m.\n\n\x1b[4m\x1b[1;34m[1]\x1b[0m The note itself.\n\x1b[4m\x1b[1;34m[long note]\x1b[0m Another.\n",
     "Text with a note[1] and [long note].\n\n[1] The note itself.\n[long note] Another.\n"},
    // Only a delimiter row makes a line without a leading "|" a header;
    // list items and other lines with a "|" stay what they are.
    {"tables without a leading pipe",
     "Name | Size\n:--|--:\nzstd | 1\nlz4|2\n\na | b\nc | d\n\n- x | y\n\nsee x|y\n",
     "\x1b[90m\u250C\u2500\u2500\u2500\u2500\u2500\u2500\u252C\u2500\u2500\u2500\u2500\u2500\u2500\u2510\x1b[0m\n\x1b[90m\u2502 \x1b[0m\x1b[1m\x1b[36mName\x1b[0m\x1b[90m \u2502 \x1b[0m\x1b[1m\x1b[36mSize\x1b[0m\x1b[90m \u2502\x1b[0m\n\x1b[90m\u251C\u2500\u2500\u2500\u2500\u2500\u2500\u253C\u2500\u2500\u2500\u2500\u2500\u2500\u2524\x1b[0m\n\x1b[90m\u2502 \x1b[0mzstd\x1b[90m \u2502 \x1b[0m   1\x1b[90m \u2502\x1b[0m\n\x1b[90m\u2502 \x1b[0mlz4 \x1b[90m \u2502 \x1b[0m   2\x1b[90m \u2502\x1b[0m\n\x1b[90m\u2514\u2500\u2500\u2500\u2500\u2500\u2500\u2534\u2500\u2500\u2500\u2500\u2500\u2500\u2518\x1b[0m\n\na | b c | d\n\n\x1b[36m-\x1b[0m x | y\n\nsee x|y\n",
     "\u250C\u2500\u2500\u2500\u2500\u2500\u2500\u252C\u2500\u2500\u2500\u2500\u2500\u2500\u2510\n\u2502 Name \u2502 Size \u2502\n\u251C\u2500\u2500\u2500\u2500\u2500\u2500\u253C\u2500\u2500\u2500\u2500\u2500\u2500\u2524\n\u2502 zstd \u2502    1 \u2502\n\u2502 lz4  \u2502    2 \u2502\n\u2514\u2500\u2500\u2500\u2500\u2500\u2500\u2534\u2500\u2500\u2500\u2500\u2500\u2500\u2518\n\na | b c | d\n\n- x | y\n\nsee x|y\n"},
    // A comment inside a line shows nothing; one its paragraph does not
    // close is text.
    {"HTML comments inside lines",
     "a <!-- hidden --> b, <!-- across\nlines --> c *em <!-- x -->d* and <!-- open\n\nnext\n",
     "a b, c \x1b[3m\x1b[34mem\x1b[0m\x1b[3m\x1b[34m d\x1b[0m and <!-- open\n\nnext\n",
     "a b, c em d and <!-- open\n\nnext\n"},
    // Two tildes around text strike it out; other runs, and runs that
    // never close, are text. Boring output keeps the tildes.
    {"strikethrough",
     "~~old~~ new, ~5 min, a ~~ b~~, ~~~x~~~, ~~a *b* c~~ and x~~y~~z ~~open\n\n# Head ~~gone~~\n",
     "\x1b[9mold\x1b[0m new, ~5 min, a ~~ b~~, ~~~x~~~, \x1b[9ma \x1b[0m\x1b[9m\x1b[3m\x1b[34mb\x1b[0m\n\x1b[9mc\x1b[0m and x\x1b[9my\x1b[0mz ~~open\n\n\x1b[1;32m# \x1b[0m\x1b[1;32mHead \x1b[1;32m\x1b[9mgone\x1b[0m\n",
     "~~old~~ new, ~5 min, a ~~ b~~, ~~~x~~~,\n~~a b c~~ and x~~y~~z ~~open\n\n# Head ~~gone~~\n"},
    // A link's title is not part of its address.
    {"link titles",
     "[a](https://x.y \"Title\") and ![i](p.png 'alt title') [q](a\"b\")\n",
     "\x1b[4m\x1b[1;34ma\x1b[0m (\x1b[90mhttps://x.y\x1b[0m) and \x1b[4m\x1b[1;34m\u25A3 i\x1b[0m (\x1b[90mp.png\x1b[0m) \x1b[4m\x1b[1;34mq\x1b[0m (\x1b[90ma\"b\"\x1b[0m)\n",
     "a (https://x.y) and \u25A3 i (p.png) q (a\"b\")\n"},
    // How far a line is looked into for its "|" counts from its text, not
    // from the quote markers before it.
    {"a header without a leading pipe behind a long quote prefix",
     quote_markers(33) + "a | b\n" + quote_markers(33) + "--|--\n",
     "\x1b[90m>\u00D733\x1b[0m \x1b[90m\u250C\u2500\u2500\u2500\u252C\u2500\u2500\u2500\u2510\x1b[0m\n\x1b[90m>\u00D733\x1b[0m \x1b[90m\u2502 \x1b[0m\x1b[1m\x1b[36ma\x1b[0m\x1b[90m \u2502 \x1b[0m\x1b[1m\x1b[36mb\x1b[0m\x1b[90m \u2502\x1b[0m\n\x1b[90m>\u00D733\x1b[0m \x1b[90m\u251C\u2500\u2500\u2500\u253C\u2500\u2500\u2500\u2524\x1b[0m\n\x1b[90m>\u00D733\x1b[0m \x1b[90m\u2514\u2500\u2500\u2500\u2534\u2500\u2500\u2500\u2518\x1b[0m\n",
     ">\u00D733 \u250C\u2500\u2500\u2500\u252C\u2500\u2500\u2500\u2510\n>\u00D733 \u2502 a \u2502 b \u2502\n>\u00D733 \u251C\u2500\u2500\u2500\u253C\u2500\u2500\u2500\u2524\n>\u00D733 \u2514\u2500\u2500\u2500\u2534\u2500\u2500\u2500\u2518\n"},
};

// Only the boring flag varies; width 40 and the extensions are fixed. Passing false gives the
// output checked against a case's styled field, and true the boring field.
Options extended(bool boring) {
    Options options{40};
    options.boring = boring;
    options.extended = true;
    return options;
}

// Every case is rendered twice from fresh options, so no state is carried between the styled and
// the boring run.
TEST(ExtendedMarkdown, EachConstructStyledAndBoring) {
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(visible(render_markdown(c.markdown, extended(false)).bytes), visible(c.styled));
        EXPECT_EQ(render_markdown(c.markdown, extended(true)).bytes, c.boring);
    }
}

// Each input here would be an extension construct with the option on. Here it is one
// default-dialect paragraph whose lines are joined with spaces.
TEST(ExtendedMarkdown, OffByDefault) {
    // Without the option the constructs stay the default dialect's text.
    const Options boring{40, 0, 0, true};
    // Without the extension, "~~~" opens no fence, so the three lines collapse into one paragraph.
    EXPECT_EQ(render_markdown("~~~sh\necho\n~~~\n", boring).bytes, "~~~sh echo ~~~\n");
    EXPECT_EQ(render_markdown("A\n===\n<!-- c -->\n", boring).bytes, "A === <!-- c -->\n");
    // The leading "!" stays plain text, and the bracket part is still rendered as an ordinary link
    // with its address in parentheses.
    EXPECT_EQ(render_markdown("![a](p.png)\n", boring).bytes, "!a (p.png)\n");
    EXPECT_EQ(render_markdown("a <!-- c --> b\n", boring).bytes, "a <!-- c --> b\n");
    // Styled output without the extension: the expected bytes equal the input, so the tildes
    // neither strike out nor add any escape sequence.
    Options styled{40};
    EXPECT_EQ(render_markdown("~~a~~\n", styled).bytes, "~~a~~\n");
    // Without the extension, a delimiter row does not turn a line lacking a leading "|" into a
    // table header.
    EXPECT_EQ(render_markdown("a | b\n--|--\n", boring).bytes, "a | b --|--\n");
}

TEST(ExtendedMarkdown, ImagesWithHyperlinksLinkToTheirSource) {
    Options options = extended(true);
    options.osc8 = true;
    EXPECT_EQ(render_markdown("![alt](p.png) [![b](i.svg)](https://x.y)\n", options).bytes,
              "\x1b]8;;p.png\x1b\\\u25A3 alt\x1b]8;;\x1b\\ \x1b]8;;https://x.y\x1b\\\u25A3 b\x1b]8;;\x1b\\\n");
}

// Control bytes are placed where only the extensions read them. These include BEL, ESC-started OSC
// and CSI sequences, the single byte 0x9B and an invalid 0xFF, spread across definition labels and
// addresses, alt text, reference labels and footnote labels. It also adds definitions with no
// address and with only spaces.
TEST(ExtendedMarkdown, DefinitionsAndImagesCarryNoControlFromTheDocument) {
    const std::string hostile =
        "[a\x07b]: https://x.y/\x1b]8;;https://evil\x1b\\z\n\n"
        "[t][a\x07b] ![\x1b[31mred](p\x1b[2J.png) [^\x1b]0;title\x07]\n\n"
        "[^n\x9b]: note \xff\n\n[empty]:\n[blank]:   \n";
    // All four combinations of hyperlinks and boring output are checked, since each takes a
    // different path for labels and addresses.
    for (bool osc8 : {false, true}) {
        for (bool boring : {false, true}) {
            Options options = extended(boring);
            options.osc8 = osc8;
            const auto output = render_markdown(hostile, options);
            ASSERT_EQ(output.status, STATUS_OK);
            // terminal_output_fault must report nothing for the whole output, and the output is
            // printed through visible() when it does.
            EXPECT_EQ(tavlo::test::terminal_output_fault(output.bytes), "") << visible(output.bytes);
        }
    }
}

// Reads of one to nine bytes cut short delimiters such as "~~", "<!--", "![" and "[^" at every
// position. The state carried between reads must still give the same bytes as rendering the whole
// input at once.
TEST(ExtendedMarkdown, SameBytesForReadsOfOneToNineBytes) {
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        for (bool boring : {false, true}) {
            const std::string whole = render_markdown(c.markdown, extended(boring)).bytes;
            for (std::size_t size = 1; size <= 9; ++size) {
                EXPECT_EQ(render_markdown_reads(c.markdown, size, extended(boring)).bytes, whole)
                    << "reads of " << size;
            }
        }
    }
}

}  // namespace
