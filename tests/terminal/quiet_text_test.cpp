// Plain text taken in runs while nothing waits: the punctuation that ends
// such a run and leaves a decision to the byte after it (a break after
// ".,:;?", a parenthesis that a link or code span may take) is taken as the
// scanner takes it byte by byte. The reads split the text anywhere, so the
// run may end at any byte; the lines are checked to the byte.
#include <gtest/gtest.h>

#include <string>

#include "terminal_harness.h"

namespace {

using terminal_test::Options;
using terminal_test::render_markdown;
using terminal_test::render_markdown_reads;

struct WidthCase {
    int width;
    const char *lines;
};

const char kPunctuated[] =
    "aaaaaaa one,two three:four five;six seven?eight nine.Ten eleven,\"q\" x (see [a link](u) here) and ("
    "`code span`) then ([x](y)) z (*em*) w\nEnds here. Next one e.g. this, that,\"q\" a: \"b\" c; d what?"
    " \"yes\" and?x word(x) (see) ([link](u)) (`code`) ((double)) end.\nA second line, then: (more).\n";

const WidthCase kPunctuatedLines[] = {
    {8,
     "aaaaaaa\none,two\nthree:\nfour\nfive;six\nseven?\neight\nnine.Ten\neleven,\n\"q\" x\n(see a\nlink (u"
     ")\nhere)\nand\n(code s…\n) then\n(x (y))\nz (em) w\nEnds\nhere.\nNext one\ne.g.\nthis,\nthat,\"q\"\n"
     "a: \"b\"\nc; d\nwhat?\n\"yes\"\nand?x\nword(x)\n(see)\n(link\n(u))\n(code)\n((double\n)) end.\nA sec"
     "ond\nline,\nthen:\n(more).\n"},
    {12,
     "aaaaaaa one,\ntwo three:\nfour five;\nsix seven?\neight nine.\nTen\neleven,\"q\" x\n(see a link\n(u)"
     " here)\nand\n(code span)\nthen (x (y))\nz (em) w\nEnds here.\nNext one\ne.g. this,\nthat,\"q\" a:\n\""
     "b\" c; d\nwhat? \"yes\"\nand?x\nword(x)\n(see) (link\n(u)) (code)\n((double))\nend. A\nsecond line,\n"
     "then:\n(more).\n"},
    {16,
     "aaaaaaa one,two\nthree:four five;\nsix seven?eight\nnine.Ten\neleven,\"q\" x\n(see a link (u)\nhere)"
     " and\n(code span) then\n(x (y)) z (em) w\nEnds here. Next\none e.g. this,\nthat,\"q\" a: \"b\"\nc; d"
     " what? \"yes\"\nand?x word(x)\n(see) (link (u))\n(code)\n((double)) end.\nA second line,\nthen: (mor"
     "e).\n"},
    {80,
     "aaaaaaa one,two three:four five;six seven?eight nine.Ten eleven,\"q\" x (see a\nlink (u) here) and ("
     "code span) then (x (y)) z (em) w Ends here. Next one e.g.\nthis, that,\"q\" a: \"b\" c; d what? \"ye"
     "s\" and?x word(x) (see) (link (u)) (code)\n((double)) end. A second line, then: (more).\n"},
};

TEST(QuietText, PunctuationThatEndsARunDecidesTheBreakAndTheParenthesisAfterIt) {
    for (const WidthCase &c : kPunctuatedLines) {
        Options options;
        options.boring = true;
        options.width = c.width;
        EXPECT_EQ(render_markdown(kPunctuated, options).bytes, c.lines) << "width " << c.width;
        for (const std::size_t read_size : {1, 2, 3, 7}) {
            EXPECT_EQ(render_markdown_reads(kPunctuated, read_size, options).bytes, c.lines)
                << "width " << c.width << ", reads of " << read_size;
        }
    }
}

}  // namespace
