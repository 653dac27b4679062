// The end of a code line that nothing else waits on is written at once,
// before the inline text's deferred decisions are looked at (nothing but
// code came since the line end before it settled them). What does wait at
// such a line end must still come first: a character cut at the end of the
// code line is shown before the line break, and text before the block
// settles as it would before any other block.
#include <gtest/gtest.h>

#include <string>

#include "terminal_harness.h"

using namespace terminal_test;

namespace {

struct CodeLineCase {
    const char *name;
    std::string markdown;
    std::string shown;  // boring output, 40 columns
};

const CodeLineCase kCases[] = {
    {"cut character at a code line end", "```\nab\xC3\nxy\n```\n", "ab\xEF\xBF\xBD\nxy\n"},
    {"cut characters on lines of their own", "```\nab\xC3\n\n\xE2\x80\n```\nafter\n",
     "ab\xEF\xBF\xBD\n\n\xEF\xBF\xBD\xEF\xBF\xBD\n\nafter\n"},
    {"cut character in a quoted block", "> ```\n> ab\xE2\x80\n> xy\n> ```\n",
     "> ab\xEF\xBF\xBD\xEF\xBF\xBD\n> xy\n"},
    {"cut character in a list item's block", "- item\n\n  ```\n  a\xC3\n  b\n  ```\n",
     "- item\n\n  a\xEF\xBF\xBD\n  b\n"},
    {"address ending in a stop before a block", "see http://x.y/a.\n```\ncode\nmore\n```\n",
     "see http://x.y/a.\n\ncode\nmore\n"},
    {"character reference before a block", "a&nbsp;\n```\nx\ny\n```\n", "a \n\nx\ny\n"},
    {"code lines of blanks and tabs", "```\n  \n\tx\n \n```\n", "  \n        x\n \n"},
};

TEST(CodeLineEnd, WaitingTextComesBeforeTheLineBreak) {
    Options options{40};
    options.boring = true;
    for (const CodeLineCase &c : kCases) {
        const Output out = render_markdown(c.markdown, options);
        ASSERT_EQ(out.status, STATUS_OK) << c.name;
        EXPECT_EQ(visible(out.bytes), visible(c.shown)) << c.name;
    }
}

TEST(CodeLineEnd, CodeLinesDoNotDependOnTheReads) {
    for (const bool boring : {true, false}) {
        for (const int width : {40, 12}) {
            Options options{width};
            options.boring = boring;
            for (const CodeLineCase &c : kCases) {
                const Output whole = render_markdown(c.markdown, options);
                ASSERT_EQ(whole.status, STATUS_OK) << c.name;
                for (const std::size_t reads : {1u, 2u, 3u, 5u}) {
                    EXPECT_EQ(visible(render_markdown_reads(c.markdown, reads, options).bytes), visible(whole.bytes))
                        << c.name << ", reads of " << reads << ", width " << width << (boring ? ", boring" : "");
                }
            }
        }
    }
}

}  // namespace
