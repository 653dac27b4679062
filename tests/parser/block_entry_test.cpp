// The block parser's own entry points, as the table layer uses them.
#include <gtest/gtest.h>

#include <span>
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

    // The whole document one feed_byte at a time, then its end.
    void feed_single_bytes(const std::string &document) {
        for (const char byte : document) {
            ASSERT_EQ(feed_byte(parser, static_cast<unsigned char>(byte)), STATUS_OK);
        }
        feed_end();
    }
    // The whole document in two feed_bytes cut at `cut`, then its end.
    void feed_two_reads(const std::string &document, std::size_t cut) {
        ASSERT_EQ(feed_bytes(parser, document.data(), cut), STATUS_OK);
        ASSERT_EQ(feed_bytes(parser, document.data() + cut, document.size() - cut), STATUS_OK);
        feed_end();
    }
    void feed_end() {
        ASSERT_EQ(end_last_line(parser), STATUS_OK);
        ASSERT_EQ(end_blocks(parser), STATUS_OK);
    }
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
// Line starts that the parser decides without taking their bytes one at a
// time, and the starts just beside them that it must not.
const std::string kLineStartDocuments[] = {
    // Lines led by punctuation, digits that make no marker, UTF-8 and
    // controls: text however they go on; beside them the bytes that can
    // open a block (with the extensions "<!--", "[label]:", "===" and "~~~").
    "(paren\n/slash\n\"quote\n.dot\n!bang\n2x\n12) item\n3.x\n\xC3\xA9t\xC3\xA9\n\x01ctl\n\\esc\n"
    "<!-- comment -->\n<b>html</b>\n[a]: /x\n[b] text\n===\n~~~\ntilde\n~~~\n|pipe\n{\n}\n:colon\n",
    // ATX headings opened at once: every level, after a paragraph, in and
    // after a list, after blank lines and code, and what only looks like
    // one (seven marks, a tab, no space, a lone mark, a cut line).
    "# one\n## two\n### three\n#### four\n##### five\n###### six\n####### seven\npara\n# ends it\n"
    "- item\n# ends the list\n\n\n#\ttab\n#x\n#\n##\n    # code\n# after code\n>\n# after a quote line\n# cut",
    // Code fences opened and closed at once: backticks and tildes, longer
    // and shorter runs, info strings, blanks and text after a closing run,
    // fences in lists and quotes, and a run longer than the line head.
    "```\ncode\n``\n````\n```\nafter\n````sh\nx\n```\n`````\n\n~~~\ny\n~~~\n```\n``` x\n```  \n"
    "para\n```\nz\n```\n- item\n  ```\n  w\n  ```\n> ```\n> q\n> ```\n```\n" +
        std::string(300, '`') + "\n```\n",
    // Paragraph lines after a soft break: the space goes with the next
    // word, also when the line is longer than the copied run, after a
    // heading or a quote cut the paragraph, and in items and quotes.
    "first line\nsecond\n(third)\n" + std::string(400, 'w') + " tail\n" + std::string(260, 'v') +
        " x\nend  \nafter hard\n# head\nlazy\n> q\nlazy quote\n- item\nlazy item\n- [ ] task words\n",
    // Item heads that lead the line's text run, and those that cannot: a
    // blank, a tab, a task box or a fence first, blanks at the line end, or
    // fewer than four bytes.
    "- word\n- a b c d\n- ab  \n- abcd  \n-  lead\n- \ttab\n- [x] done\n- ``` f\n  ```\n- a\n- abc\n"
    "* star item\n+ plus item\n  - nested item words\n1. ordered words\n> - quoted item words\n",
    // Fences and headings opened at once after the line breaks a loose
    // item owes, and a quoted fence closed by a lone run.
    "- a\n\n```\nafter a loose item\n```\n- b\n\n# heading after a loose item\n"
    "> ```\n> q\n```\n> ```\n",
};

// A byte run recorded as the one-byte tokens it stands for.
Status record_run_bytes(Renderer *renderer, int32_t kind, const char *bytes, std::size_t length, const Sink *sink) {
    for (std::size_t k = 0; k < length; ++k) {
        const bool space = kind == TOKEN_TEXT && (bytes[k] == ' ' || bytes[k] == '\t');
        const token tok{space ? TOKEN_SPACE : kind, bytes + k, 1, 0};
        if (Status s = renderer->write_token(renderer, &tok, sink)) return s;
    }
    return STATUS_OK;
}

// The recorded tokens with each stretch of text and spaces (or of code
// text) joined: how the parser cuts running text into tokens is its own
// choice once it takes runs.
std::string joined_text(const RecordingRenderer &recorder) {
    std::string out;
    int32_t open = -1;  // the kind of text being joined, or -1
    for (const RecordedToken &tok : recorder.tokens()) {
        const int32_t kind = tok.kind == TOKEN_SPACE ? TOKEN_TEXT : tok.kind;
        if (kind == TOKEN_TEXT || kind == TOKEN_CODE_TEXT) {
            if (kind != open) out += kind == TOKEN_TEXT ? "\ntext " : "\ncode ";
            open = kind;
            out += escape_bytes(tok.text);
            continue;
        }
        open = -1;
        out += '\n';
        out += describe_token(token{tok.kind, tok.has_text ? tok.text.data() : nullptr, tok.text.size(), tok.param});
    }
    return out;
}

// Every document, with and without the extensions (where tildes open
// fences too), fed in two reads cut at every place through `direct`, gives
// what it gives one feed_byte at a time, as `shown` shows a recording.
template <typename Shown>
void expect_reads_give_single_bytes(std::span<const std::string> documents, DirectWriters direct, Shown shown) {
    for (const bool extended : {false, true}) {
        for (const std::string &document : documents) {
            SCOPED_TRACE(document + (extended ? " (extended)" : ""));
            BlockHarness single;
            single.parser.extended = extended;
            ASSERT_NO_FATAL_FAILURE(single.feed_single_bytes(document));
            for (std::size_t cut = 0; cut <= document.size(); ++cut) {
                BlockHarness two;
                two.parser.extended = extended;
                use_direct_writers(two.parser, direct);
                ASSERT_NO_FATAL_FAILURE(two.feed_two_reads(document, cut));
                ASSERT_EQ(shown(two.recorder), shown(single.recorder)) << "cut at " << cut;
            }
        }
    }
}

TEST(BlockEntries, RunsGiveTheTextOfSingleBytes) {
    expect_reads_give_single_bytes(kLineStartDocuments, DirectWriters{record_run_bytes, nullptr}, joined_text);
}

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
        kLineStartDocuments[0], kLineStartDocuments[1], kLineStartDocuments[2], kLineStartDocuments[3],
        kLineStartDocuments[4], kLineStartDocuments[5],
    };
    expect_reads_give_single_bytes(documents, DirectWriters{},
                                   [](const RecordingRenderer &recorder) { return recorder.text(); });
}

}  // namespace
}  // namespace tavlo::test
