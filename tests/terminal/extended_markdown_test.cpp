// The opt-in Markdown extensions: each construct with and without them, in
// styled and boring output, and the same bytes for any split of the input.
#include <gtest/gtest.h>

#include <string>

#include "terminal_harness.h"

namespace {

using terminal_test::Options;
using terminal_test::render_markdown;
using terminal_test::render_markdown_reads;
using terminal_test::visible;

struct Case {
    const char *name;
    std::string markdown;
    std::string styled;  // with the extensions, width 40, default theme
    std::string boring;  // the same, boring
};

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
    {"images and badges",
     "An ![alt](p.png) and [![Go](b.svg)](https://x.y/z) wow! ![](e.png) ![open [x\n",
     "An \x1b[4m\x1b[1;34m\u25A3 alt\x1b[0m (\x1b[90mp.png\x1b[0m) and \x1b[4m\x1b[1;34m\u25A3 Go\x1b[0m\n"
     "(\x1b[90mhttps://x.y/z\x1b[0m) wow! \x1b[4m\x1b[1;34m\u25A3\x1b[0m (\x1b[90me.png\x1b[0m) ![open [x\n",
     "An \u25A3 alt (p.png) and \u25A3 Go\n(https://x.y/z) wow! \u25A3 (e.png) ![open [x\n"},
};

Options extended(bool boring) {
    Options options{40};
    options.boring = boring;
    options.extended = true;
    return options;
}

TEST(ExtendedMarkdown, EachConstructStyledAndBoring) {
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(visible(render_markdown(c.markdown, extended(false)).bytes), visible(c.styled));
        EXPECT_EQ(render_markdown(c.markdown, extended(true)).bytes, c.boring);
    }
}

TEST(ExtendedMarkdown, OffByDefault) {
    // Without the option the constructs stay the default dialect's text.
    const Options boring{40, 0, 0, true};
    EXPECT_EQ(render_markdown("~~~sh\necho\n~~~\n", boring).bytes, "~~~sh echo ~~~\n");
    EXPECT_EQ(render_markdown("A\n===\n<!-- c -->\n", boring).bytes, "A === <!-- c -->\n");
    EXPECT_EQ(render_markdown("![a](p.png)\n", boring).bytes, "!a (p.png)\n");
}

TEST(ExtendedMarkdown, ImagesWithHyperlinksLinkToTheirSource) {
    Options options = extended(true);
    options.osc8 = true;
    EXPECT_EQ(render_markdown("![alt](p.png) [![b](i.svg)](https://x.y)\n", options).bytes,
              "\x1b]8;;p.png\x1b\\\u25A3 alt\x1b]8;;\x1b\\ \x1b]8;;https://x.y\x1b\\\u25A3 b\x1b]8;;\x1b\\\n");
}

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
