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
    EXPECT_EQ(render_markdown("~~~sh\necho\n~~~\n", Options{40, 0, 0, true}).bytes, "~~~sh echo ~~~\n");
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
