// The columns a code span takes are its text's display width, whether the
// text is all printable ASCII (a column a byte, counted without a look at
// each byte) or holds wider, narrower or multi-byte characters: the line
// breaks after the span where the width says, not where the byte count
// would, and a span shortened to the room left ends at the width.
#include <gtest/gtest.h>

#include <string>

#include "terminal_harness.h"

namespace {

using terminal_test::Options;
using terminal_test::render_markdown;
using terminal_test::render_markdown_reads;

struct SpanCase {
    const char *name;
    const char *markdown;
    const char *lines;  // boring, at width 12
};

const SpanCase kSpanCases[] = {
    // Two columns a character, three bytes: "bb" fits after it at 12.
    {"wide characters", "`\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad` aa bb cc\n",
     "\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad aa bb\ncc\n"},
    // One column, two bytes: "bbb" ends at column 12 exactly.
    {"accented letter", "`caf\xc3\xa9s` aa bbb c\n", "caf\xc3\xa9s aa bbb\nc\n"},
    {"printable ASCII", "`ab` aa bb cc dd ee\n", "ab aa bb cc\ndd ee\n"},
    {"ASCII with spaces", "`a b c` dd eee f\n", "a b c dd eee\nf\n"},
    {"spans side by side", "`\xc3\xa9` `\xe4\xb8\xad` `a` b c d e f g h\n", "\xc3\xa9 \xe4\xb8\xad a b c d\ne f g h\n"},
    // Wider than a line: cut to the width with an ellipsis.
    {"shortened wide", "x `\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad\xe6\x96\x87` yy\n",
     "x\n\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad\xe2\x80\xa6\nyy\n"},
    {"shortened ASCII", "x `abcdefghijklmnopqrstuvwxyz` yy\n", "x\nabcdefghijk\xe2\x80\xa6\nyy\n"},
};

TEST(CodeSpanColumns, LinesBreakWhereTheSpansWidthSays) {
    Options options;
    options.boring = true;
    options.width = 12;
    for (const SpanCase &c : kSpanCases) {
        EXPECT_EQ(render_markdown(c.markdown, options).bytes, c.lines) << c.name;
        for (const std::size_t read_size : {1, 2, 5}) {
            EXPECT_EQ(render_markdown_reads(c.markdown, read_size, options).bytes, c.lines)
                << c.name << ", reads of " << read_size;
        }
    }
}

TEST(CodeSpanColumns, StyledSpansBreakAsBoringOnes) {
    Options options;
    options.width = 12;
    // The span's style around its text; the lines break alike.
    EXPECT_EQ(render_markdown("`caf\xc3\xa9s` aa bbb c\n", options).bytes,
              "\x1b[35mcaf\xc3\xa9s\x1b[0m aa bbb\nc\n");
    EXPECT_EQ(render_markdown("`\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad` aa bb cc\n", options).bytes,
              "\x1b[35m\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad\x1b[0m aa bb\ncc\n");
}

}  // namespace
