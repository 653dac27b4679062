// The block parser's own entry points, as the table layer uses them.
#include <gtest/gtest.h>

#include <string>

#include "parser/block_parser.h"
#include "parser_test_util.h"

namespace tavlo::test {
namespace {

struct BlockHarness {
    BlockState block{};
    AllocatorHooks hooks{};
    char error[256] = {};
    RecordingRenderer recorder;
    Sink sink = discard_sink();
    BlockParser parser{};

    BlockHarness() { block_parser_begin(parser, block, recorder.renderer(), DirectWriters{}, &sink, &hooks, error); }
    ~BlockHarness() { release_block_state(block, hooks); }
    std::string tokens() const { return recorder.text(); }
};

TEST(BlockEntries, FeedLineAddsTheLineFeed) {
    BlockHarness a;
    ASSERT_EQ(feed_line(a.parser, "# T", 3), STATUS_OK);
    BlockHarness b;
    ASSERT_EQ(feed_bytes(b.parser, "# T\n", 4), STATUS_OK);
    EXPECT_EQ(a.tokens(), b.tokens());
    EXPECT_EQ(a.tokens(), "HEADING_START 1\nTEXT \"T\"\nHEADING_END 1");
    EXPECT_FALSE(line_in_progress(a.parser));
}

TEST(BlockEntries, EndLastLineFlushesAPendingItem) {
    BlockHarness h;
    ASSERT_EQ(feed_bytes(h.parser, "- ab  ", 6), STATUS_OK);
    EXPECT_TRUE(line_in_progress(h.parser));
    ASSERT_EQ(end_last_line(h.parser), STATUS_OK);
    ASSERT_EQ(end_blocks(h.parser), STATUS_OK);
    // No hard break is taken from the last line.
    EXPECT_EQ(h.tokens(), "LIST_ITEM \"-\" 0\nTEXT \"ab  \"\nLINE_BREAK -1\nITEM_END");
}

TEST(BlockEntries, TableClosesPendingBlocks) {
    BlockHarness item;
    ASSERT_EQ(feed_bytes(item.parser, "- a\n\n", 5), STATUS_OK);
    item.recorder.clear();
    ASSERT_EQ(close_blocks_before_table(item.parser, false), STATUS_OK);
    EXPECT_EQ(item.tokens(), "LINE_BREAK 0\nLINE_BREAK 0\nITEM_END");

    BlockHarness quoted;
    ASSERT_EQ(feed_bytes(quoted.parser, "> a\n>\n", 6), STATUS_OK);
    quoted.recorder.clear();
    ASSERT_EQ(close_blocks_before_table(quoted.parser, true), STATUS_OK);
    EXPECT_EQ(quoted.tokens(), "QUOTE_START 1\nQUOTE_END");
    EXPECT_EQ(quoted.block.prev_quote_depth, 1);

    BlockHarness plain;
    ASSERT_EQ(feed_bytes(plain.parser, "> a\n>\n", 6), STATUS_OK);
    plain.recorder.clear();
    ASSERT_EQ(close_blocks_before_table(plain.parser, false), STATUS_OK);
    EXPECT_EQ(plain.tokens(), "LINE_BREAK 0");
    EXPECT_EQ(plain.block.prev_quote_depth, 0);
}

TEST(BlockEntries, RendererStatusPassesThrough) {
    BlockHarness h;
    h.recorder.fail_at_token(2, 9);
    EXPECT_EQ(feed_bytes(h.parser, "## abc\n", 7), 9);
    EXPECT_EQ(h.recorder.write_calls(), 2u);
}

// The blanks and quote markers a line starts with are taken in one step
// when nothing can decide on them byte by byte: the tokens must be those of
// the same bytes fed one at a time, and of the bytes cut anywhere into two
// reads, after every state an earlier line can leave behind.
TEST(BlockEntries, LineStartsInOneStepGiveTheTokensOfSingleBytes) {
    const std::string deep = [] {
        std::string markers;
        for (int level = 0; level < 40; ++level) markers += "> ";
        return markers;
    }();
    const std::string documents[] = {
        "> > > a\n> > b\n> c\n",
        ">>> no spaces\n> >> mixed\n>> > mixed\n> >\n>\n",
        "> \t> tab between\n>\t> tab after\n  >  > blanks around\n\t> tab before\n",
        deep + "beyond the drawable depth\n" + deep + "\n" + deep + "again\n",
        "> lazy\ncontinuation\n> > deeper\nlazy again\n\n> new\n",
        ">     indented code in a quote\n>     more\n>\n> > text\n",
        "> - item in a quote\n>   more\n> > - nested\n>\n> 1. ordered\n",
        "- item\n\n  > quote after a blank in an item\n  > more\n\n      code in the item\n",
        "    code\n\n\n    > still code\n\n> quote after code\n",
        "- a\n\n> quote ends the item\n>\n> > after an empty quote line\n",
        "> - item\n>\n> > reopened\n",
        std::string(300, ' ') + "x\n" + std::string(300, '\t') + "\n" + std::string(255, ' ') + "> y\n",
        "```\n> in a fence\n    > \n```\n> > after\n",
        "   \t  \n \t> \n>  \t \n>",
        "> # heading\n> ---\n> > ```\n> > code\n> > ```\n",
        // Lines led by a letter: decided as text before the letter is read,
        // in every state that could make them something else.
        "one\ntwo\na\nb c\n\n- item\nlazy\n- hard  \nafter hard break\n\n  item paragraph\n\nout\n",
        "> quoted\nlazy\n\n    code\ntext\n\n    code\n\n\nafter blanks\n# h\nx\n1. one\n\ny\n===\nz\n",
        "```\nfenced\n```\nafter\n<!--\ncomment\n-->\nafter comment\n[a]: /x\nafter definition\n",
        // Bullets and letters after the line breaks a blank line owes in a
        // list: loose items, a paragraph after them, nested items.
        "- a\n\n- b\n\n+ c\n* d\n\ne\n- f\n  - g\n\n- h\n\n  i\n-\n- \n-x\n",
        // Line ends and item heads cut short by them: carriage returns in
        // and at the end of lines, items of fewer than four content bytes.
        "- a\r\n- ab\n- abc\r\n-   \n- [x]\n* [ ] t\nword\r\r\n\r\ncr\rinside\n- ``\n- ```\n  x\n  ```\n- z",
        // Item heads of four bytes and more: trailing spaces (a hard break),
        // a tab, task boxes, fences and spaces that move the content.
        "- ab  \nnext\n- a   \n- a b\tc\n- [x] done\n- [ ]x\n- ~~~ sh\n  y\n  ~~~\n- ```c\n  z\n  ```\n-  two\n  - n  \n    x\n- abcd\n- z",
        // Chart body lines decided at their first byte, and those it cannot
        // decide: indentation, quote markers, fence characters that do or
        // do not close the chart, in an item and a quote.
        "- item\n\n  ```tvl-bar-chart\n  a, 1\nb, 2\n\tc, 3\n  `d, 4\n``\n```x, 5\n  ```\n\n"
        "> ```tvl-tile-chart\n> a, 1\nlazy, 2\n>\n\x01ctl, 3\n\r\n````\n\n~~~tvl-bar-chart\n~a, 1\n`b, 2\n~~~~\nafter\n",
    };
    // With the extensions, tildes open fences too.
    for (const bool extended : {false, true}) {
        for (const std::string &document : documents) {
            SCOPED_TRACE(document + (extended ? " (extended)" : ""));
            BlockHarness single;
            single.parser.extended = extended;
            for (const char byte : document) {
                ASSERT_EQ(feed_byte(single.parser, static_cast<unsigned char>(byte)), STATUS_OK);
            }
            ASSERT_EQ(end_last_line(single.parser), STATUS_OK);
            ASSERT_EQ(end_blocks(single.parser), STATUS_OK);
            for (std::size_t cut = 0; cut <= document.size(); ++cut) {
                BlockHarness two;
                two.parser.extended = extended;
                ASSERT_EQ(feed_bytes(two.parser, document.data(), cut), STATUS_OK);
                ASSERT_EQ(feed_bytes(two.parser, document.data() + cut, document.size() - cut), STATUS_OK);
                ASSERT_EQ(end_last_line(two.parser), STATUS_OK);
                ASSERT_EQ(end_blocks(two.parser), STATUS_OK);
                ASSERT_EQ(two.tokens(), single.tokens()) << "cut at " << cut;
            }
        }
    }
}

}  // namespace
}  // namespace tavlo::test
