// render and the push parser hand runs of text and code bytes to the
// renderer rather than one token per byte. The output must be what the same
// tokens give one at a time, for every read size, and a caller that puts its
// own write_token in the handle must still see every token.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "recording_renderer.h"
#include "tavlo.h"

namespace {

using tavlo::test::ChunkedSource;
using tavlo::test::RecordingRenderer;

int append_to(void *user, const void *bytes, size_t length) {
    static_cast<std::string *>(user)->append(static_cast<const char *>(bytes), length);
    return 0;
}

struct Setting {
    const char *name;
    int32_t format;
    int width;
    bool boring;
    int margin;
    const char *theme = nullptr;
    bool extended = false;
};

const Setting kSettings[] = {
    {"styled 80", FORMAT_ANSI, 80, false, 0},
    {"styled 12", FORMAT_ANSI, 12, false, 0},
    {"boring 20 margins", FORMAT_ANSI, 20, true, 3},
    {"html", FORMAT_HTML, 80, false, 0},
    // Quoted text styled word by word, and the extended dialect's tildes.
    {"nord 30 margins extended", FORMAT_ANSI, 30, false, 2, "nord", true},
};

const char *const kDocuments[] = {
    // Code lines after a block's first, written whole with their line end:
    // tabs, controls, wide characters, a marker apart, blank lines, lines
    // at and past the width, in items (with a hang) and in quotes.
    "```\nfirst\n\ttab\tbed\nctl\x01x\x7Fy\n\xE6\x97\xA5\xE6\x9C\xAC\n- marker\n\nshort\n"
    "a line much wider than twelve columns\n123456789012\n1234567890123\n```\n",
    "- item\n\n  ```\n  one\n  two\n\n  three\n  ```\n  - deeper\n\n    ```\n    x\n    y\n    ```\n",
    "> ```\n> one\n> two\n> ```\n",
    // Markers at depth, ordered markers, headings that wrap, in and out of
    // quotes.
    "- one two three four five six\n  - nested words that wrap here\n    1. ordered item words wrap\n\n"
    "10. ten words that wrap again\n11) x\n\n# Title words that wrap at twenty\n\n## Sub\ntext\n"
    "> - quoted item\n>   - deeper\n> # quoted heading\n",
    "```\nint main(int argc, char **argv) {\n\treturn 0;\r\n}\n```\n\nafter\n",
    "    indented code line\n    second: a/b/c.d(e, f)\n\ntext\n",
    "- item\n\n      code in an item\n- next\n\n1. one\n   ```sh\n   echo \"x\" && ls -l\n   ```\n",
    "> ```\n> quoted code with words\n> ```\n>\n>     indented in a quote\n",
    "```\nlist-like lead: - a very long line of code, cut at punctuation (again) and again.\n"
    "  ## hashes and a long tail that does not fit in a narrow width at all\n```\n",
    "```\n\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E wide \xC3\xA9t\xC3\xA9 \xFF broken\n```\n",
    "para\n```\nunclosed fence at the end",
    "```\r\nwindows\r\nline ends\r\n```\r\n",
    "-     code right after a marker\n* ```\n  fenced in an item\n  ```\n1.\n       late code\n",
    "> quote\n\n    code after a quote\n\n- a\n\n      code\n\n  b\n> - item\n>\n>       code\n",
    "# Heading *with* `code`\n\nSome *emphasis*, **strong**, `a span`, a [link](http://x.invalid/a_b) and "
    "<http://auto.invalid/>; an\\*escape\\* &amp; &#x41;.  \nhard break, then a very-long-hyphenated-word "
    "and a/b.xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx url-like word.\n\n",
    "- [x] done task\n- [ ] open task with *open emphasis\n  continued* line\n\n> quoted **bold\n> text**\n"
    "> - item in a quote\n\n1. one\n2. two\n\n***\nafter the rule \"quoted!\" (paren?) end.\n",
    "tabs\tand   spaces\t \ttrailing   \n\n\xE6\x97\xA5\xE6\x9C\xAC wide words \xE2\x80\x9Cquotes\xE2\x80\x9D\n",
    // Controls and malformed bytes, also cut between reads, in text and code.
    "text \x1B[31mred\x07 bell\x7F del\x01\x02 lone\rcr \xC2\x85 c1 \xE6\x97 cut \xF0\x9F\x98\n\n"
    "```\ncode \x1B]8;;http://x.invalid\x1B\\ link\x9B csi\x00nul \xE6\x97\n\x1B[2J\x1B[2J\n```\n\n"
    "    indented\x1B[1m code\x08\n",
    "> > > > > > > > > > > > > > > > > > deep quoted words that wrap at a narrow width\n>\n> back\n",
    // Line starts of quote markers and blanks, taken in one step where no
    // rule can decide on them: with and without spaces, tabs between them,
    // deeper than drawn, lazy lines, code and items inside quotes.
    "> > a\n>> b\n> >c\n>>> d\n\n>\t> a\n> \t> b\n  >   > c\n\t> d\n\n"
    "> > > > > > > > > > > > > > > > > > > > deeper than drawn\n> > > > > > > > > > > > > > > > > > > >\n"
    "> > > a\nlazy words\n> > b\n\n>     code one\n>     code two\n>\n> > text\n",
    "> - a\n> - b\n>   more\n> > 1. one\n> > 2. two\n\n- a\n\n  > q\n  > r\n\n      code\n- b\n"
    "                                                                                "
    "                                                                                "
    "                                                                                "
    "                    x\n\t\t\t\t> \t \n",
    // Blanks between the words of a text run, wherever a blank is treated
    // apart: after markers, in headings, before hard breaks and line ends,
    // in long stretches and before a carriage return.
    "a  b\tc \t d    e  \nnext   line\t\n  indented  text  here\n\n",
    "- item  one\ttwo\n  lazy   continuation  \n-   spaced   marker text\n\n1.  ordered  item   text\n",
    "> quote  words\there\n> > nested  quote   words\n>   spaced  after marker\n\nafter  quote\n",
    "## heading  with   blanks ##  \n\nline with hard break  \nnext  line\\\nlast  one\n",
    // Lines led by a letter, decided as text before their first byte:
    // paragraph lines, lazy item and quote lines, lines after a hard break in
    // an item, after blank lines in and after a list, after code and under
    // a heading, and one-letter words.
    "first line\nsecond line\nx\ny z\n\n- item\nlazy line\n- hard  \nafter hard break\n\n"
    "  indented paragraph of the item\n\nafter the list\n> quoted\nlazy quote line\n\n"
    "    code\nafter code\n# heading\nafter heading\n1. one\n\nafter blank\n",
    "- a\n\n- b\n\n+ c\n* d\n\ne\n- f\n  - g\n\n- h\n\n  i\n-\n- \n-x\n- [ ] task\n\n* [x] done\n",
    // Lines of a code fence decided as code before their indentation joins
    // the head: indented less and more than the fence, by a tab, up to a
    // fence character or a line end, inside an item and a quote.
    "  ```\n x\n   y\n      deep\n\tz\n    \n  \r\n   ``x\n ``\n  ```\n"
    "- item\n\n  ```\n  a\n    b\n c\n  ```\n> ```\n>   quoted\n> ```\n~~~\n  ```\n ~~~~\n",
    "cr \r inside  a\r line  \r\nand   words \r\n",
    "#  heading after two blanks\n\n##\t\ttabbed  heading\n\nx  y\n-  two  blanks\n>  quoted  too\n",
    "* [ ] task  with   blanks\n* [x]  done   task\n\n> - quoted  item   words\n>   more  words\n",
    "long                                                                        gap\t\t\t\t\t\t\t\t"
    "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t"
    "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\tword  and  *em  phasis*  [a  link](x)  `code  span`\n",
    // Prose whose words go straight to the line when they fit after their
    // space: every kind of punctuation inside and after a word, words that
    // end a line, fill it to the last column or do not fit, in paragraphs,
    // quotes, items and headings.
    "Plain words, commas; colons: and stops. Questions? Yes! \"Quoted\" 'single' (parens) [brackets] "
    "{braces} a|b x>y snake_case_name _lead ~tilde~ ~~struck~~ -dash- 50% $5 #tag @user a/b/c e.g. x.Y "
    "time 10:30 what?) odd!] ends.\nnext line starts with words that go on and on past the width of "
    "the narrowest setting so that it wraps\n\nabcdefghij abcdefghij abcdefghi abcdefghijklmnopqrstuvwxyz0123456789 b\n",
    "> quoted words go on, and on; past the width: of a line\n> > nested quoted words go on past the width\n\n"
    "- item words go on past the width of a line\n  and the lazy line too\n\n# heading words go on past the width\n"
    "\n1. after *emphasis* words go on, **strong** words `code` words [link](x) words\n",
    // Code spans and links whose text is read as runs: backticks inside,
    // escapes, brackets, spans and links left open at a line end.
    "``a ` b`` and `unclosed code\nnext` [text \\] with [nested] brackets](http://x.invalid/a\\)b \"t\") "
    "and [ref][] ![img](i.png) *[em link](x.invalid) text* <http://a.b/c> [open\nlink](dest\nend) tail\n\n"
    "[ref]: http://x.invalid/ref\n",
    // A chart's body is kept a line at a time, carriage returns dropped.
    "```tvl-bar-chart, sort=desc\nalpha, 3\r\n  beta ,  12\n\xE6\x97\xA5 wide, 7\n\n\x1B[1mbold, 2\n```\nafter\n"
    "> ```tvl-tile-chart\n> a, 1\n> b, 2\n> ```\n\n```tvl-bar-chart\nunclosed, 4\nat the end, 5",
    // Chart body lines decided at their first byte, and the lines that
    // first byte cannot decide: indentation, quote markers, fence
    // characters that do or do not close the chart, in an item and a quote.
    "- item\n\n  ```tvl-bar-chart\n  a, 1\nb, 2\n\tc, 3\n  `d, 4\n``\n```x, 5\n  ```\n\n"
    "> ```tvl-tile-chart\n> a, 1\nlazy, 2\n>\n\x01ctl, 3\n\r\n````\n\n"
    "~~~tvl-bar-chart\n~a, 1\n`b, 2\n~~~~\nafter\n",
    // Item heads shorter than their four held bytes before the line's end,
    // a carriage return or the end of input.
    "- a\n- ab\r\n- abc\n-   \n- [x]\n- [ ]\r\n*  x\n+ ``\n- ```\n  code\n  ```\n- tail",
    "- ab  \nnext\n- a   \n- a b\tc\n- [x] done\n- [ ]x\n-  two\n  - n  \n    x\n- abcd efgh\n- z",
    // The space of a soft break going with the next line's first word:
    // lines led by punctuation, UTF-8 and controls, a line longer than the
    // run the parser copies, and paragraphs a heading, a quote, a fence or
    // a list cut before the next line.
    "one\n(two)\n\"three\"\n\xC3\xA9t\xC3\xA9\n\x01ctl\n<b>x</b>\n[link](y) z\nword00 word01 word02 word03 word04 word05 word06 word07 word08 word09 word10 word11 word12 word13 word14 word15 word16 word17 word18 word19 word20 word21 word22 word23 word24 word25 word26 word27 word28 word29 word30 word31 word32 word33 word34 word35 word36 word37 word38 word39 word40 word41 word42 word43 word44 word45 word46 word47 word48 word49\nword00 word01 word02 word03 word04 word05 word06 word07 word08 word09 word10 word11 word12 word13 word14 word15 word16 word17 word18 word19 word20 word21 word22 word23 word24 word25 word26 word27 word28 word29 word30 word31 word32 word33 word34 word35 word36 word37 word38 word39 word40 word41 word42 word43 word44 word45 word46 word47 word48 word49\n"
    "a\n# h\nb\n\nc\n> q\nd\n\ne\n```\nf\n```\ng\n\nh\n- i\nj\n\n    k\nl\n***\nm\n",
    // Headings and fences opened at once, and what only looks like them.
    "# one\n###### six\n####### seven\n#\ttab\n#x\ntext\n## cut the paragraph\n- item\n# cut the list\n"
    "```\ncode\n``\n````\n```\n````sh\nx\n```\n`````\n\n```\n``` not closing\n```  \nafter\n"
    "- a\n\n```\nafter a loose item\n```\n- b\n\n# heading after a loose item\n",
    // Item heads as the start of the line's text run.
    "- word\n- a b c d\n- ab  \n- abcd  \n-  lead\n- \ttab\n- [x] done\n- a\n- abc\n* star item\n"
    "  - nested *item* words\n> - quoted item words\n- **bold** item\n- `code` item\n",
};

// Tables are drawn only by the library's own write_token, so the tokens one
// at a time are no reference for them: their output must just not depend on
// how the document arrives.
const char *const kTableDocuments[] = {
    "| a | b\x1B[7m |\n|---|--:|\n| x\x07 | `y\x1B` |\n\nafter the table \x1B[0m text and\tmore\n",
    "text before\x01 it\n| h | i |\n| - | - |\n| 1 | 2 |\n> | q | r |\n> |---|---|\n> | s\x7F | t |\n\n"
    "```\n| not | a table\x1B |\n```\n",
    // Lines that can be no row go on to the parser whole: carriage returns
    // in and after them and in the rows, and (in the extended dialect) a
    // "|" just inside and just past the reach of a header without a
    // leading one.
    "| a | b |\r\n|---|---|\r\n| 1 | 2 |\r\ntext\rwith a cr\r\n\r\nword | no row\n\n"
    "head | er\n--- | ---\ncell | cell\n\n"
    "0123456789012345678901234567890123456789012345678901234567890 | inside\n--- | ---\n\n"
    "01234567890123456789012345678901234567890123456789012345678901234 | past\n--- | ---\n"
    "- item | pipe\n# heading | pipe\nlast | line",
};

// Adjusts the options of one test beyond its setting.
using Adjust = std::function<void(RendererOptions &)>;

RendererOptions options_for(const Setting &setting, const Adjust &adjust = nullptr) {
    RendererOptions options;
    renderer_options_defaults(&options);
    options.width = setting.width;
    options.boring = setting.boring ? 1 : 0;
    options.margin_left = setting.margin;
    options.margin_right = setting.margin;
    options.theme = setting.theme;
    options.extended = setting.extended ? 1 : 0;
    if (adjust) adjust(options);
    return options;
}

std::string render_in_reads(const Setting &setting, std::string_view document, std::size_t read_size,
                            const Adjust &adjust = nullptr) {
    const RendererOptions options = options_for(setting, adjust);
    Renderer *renderer = nullptr;
    EXPECT_EQ(create_renderer(setting.format, &options, &renderer), STATUS_OK);
    ChunkedSource chunks{document, read_size};
    const Source source = chunks.source();
    std::string out;
    const Sink sink{&out, append_to};
    EXPECT_EQ(renderer->render(renderer, &source, &sink), STATUS_OK);
    renderer->destroy(renderer);
    return out;
}

std::string render_pushed(const Setting &setting, std::string_view document, std::size_t piece) {
    const RendererOptions options = options_for(setting);
    Renderer *renderer = nullptr;
    EXPECT_EQ(create_renderer(setting.format, &options, &renderer), STATUS_OK);
    std::string out;
    const Sink sink{&out, append_to};
    PushParser *parser = nullptr;
    EXPECT_EQ(create_push_parser(renderer, &sink, &parser), STATUS_OK);
    for (std::size_t at = 0; at < document.size(); at += piece) {
        const std::size_t size = std::min(piece, document.size() - at);
        EXPECT_EQ(parser->feed(parser, document.data() + at, size), STATUS_OK);
    }
    EXPECT_EQ(parser->end(parser), STATUS_OK);
    parser->destroy(parser);
    renderer->destroy(renderer);
    return out;
}

// The tokens of the document given to a fresh renderer one write_token at a
// time.
std::string render_token_by_token(const Setting &setting, std::string_view document,
                                  const Adjust &adjust = nullptr) {
    RecordingRenderer recorder;
    Parser *parser = nullptr;
    const RendererOptions parser_options = options_for(setting);
    EXPECT_EQ(create_parser(&parser_options, &parser), STATUS_OK);
    ChunkedSource chunks{document, 0};
    const Source source = chunks.source();
    std::string ignored;
    const Sink discard{&ignored, append_to};
    EXPECT_EQ(parser->parse(parser, &source, recorder.renderer(), &discard), STATUS_OK);
    parser->destroy(parser);

    const RendererOptions options = options_for(setting, adjust);
    Renderer *renderer = nullptr;
    EXPECT_EQ(create_renderer(setting.format, &options, &renderer), STATUS_OK);
    std::string out;
    const Sink sink{&out, append_to};
    EXPECT_EQ(begin(renderer, &sink), STATUS_OK);
    for (const auto &recorded : recorder.tokens()) {
        const token tok{recorded.kind, recorded.has_text ? recorded.text.data() : nullptr,
                        recorded.text.size(), recorded.param};
        EXPECT_EQ(renderer->write_token(renderer, &tok, &sink), STATUS_OK);
    }
    EXPECT_EQ(renderer->finish(renderer, &sink), STATUS_OK);
    renderer->destroy(renderer);
    return out;
}

// render in reads of several sizes and the push parser in pieces of several
// sizes all give `expected`.
void expect_for_every_split(const Setting &setting, std::string_view document,
                            const std::string &expected) {
    for (const std::size_t read_size : {0, 1, 2, 5, 13}) {
        EXPECT_EQ(render_in_reads(setting, document, read_size), expected)
            << setting.name << ", reads of " << read_size << ":\n" << document;
    }
    for (const std::size_t piece : {1, 3, 7, 4096}) {
        EXPECT_EQ(render_pushed(setting, document, piece), expected)
            << setting.name << ", pushed in pieces of " << piece << ":\n" << document;
    }
}

TEST(ByteRuns, RenderGivesWhatTheTokensGiveOneAtATime) {
    for (const Setting &setting : kSettings) {
        for (const char *document : kDocuments) {
            const std::string expected = render_token_by_token(setting, document);
            expect_for_every_split(setting, document, expected);
        }
    }
}

// The space a paragraph line owes the next line's first word, where a
// table ended the paragraph in between: it has no paragraph to go to and is
// dropped, also when it comes at the front of the word's run.
TEST(ByteRuns, ASpaceOwedAcrossATableIsDropped) {
    struct Case {
        const char *document;
        const char *word;       // the line's first word in the terminal
        const char *html_word;  // and in the page
    };
    const Case cases[] = {
        {"p\n| a | b |\n|---|---|\n| c | d |\nnext words\n", "next", "next"},
        {"p\n| a | b |\n|---|---|\n| c | d |\n<next> words\n", "<next>", "&lt;next&gt;"},
    };
    for (const Setting &setting : kSettings) {
        for (const Case &c : cases) {
            const std::string out = render_in_reads(setting, c.document, 0);
            const std::size_t at = out.find(setting.format == FORMAT_HTML ? c.html_word : c.word);
            ASSERT_NE(at, std::string::npos) << setting.name << ":\n" << out;
            if (setting.format == FORMAT_HTML) {
                EXPECT_EQ(out[at - 1], '>') << setting.name << ":\n" << out;
            } else {
                // The word starts its line, after the left margin alone.
                const std::size_t line_start = out.rfind('\n', at) + 1;
                EXPECT_EQ(out.substr(line_start, at - line_start), std::string(setting.margin, ' '))
                    << setting.name << ":\n" << out;
            }
            expect_for_every_split(setting, c.document, out);
        }
    }
}

TEST(ByteRuns, TablesAndTheTextAroundThemDoNotDependOnTheReads) {
    for (const Setting &setting : kSettings) {
        for (const char *document : kTableDocuments) {
            expect_for_every_split(setting, document, render_in_reads(setting, document, 0));
        }
    }
}

// The word after a run of words that went straight to the line, when it
// does not fit after them, is committed as the word layer commits it once
// gathered: moved to the next line, cut when it is wider than a line, cut
// at a break point when it is URL-like, kept after a marker alone on its
// line. Every width from 1 to 40 puts the line's edge at every offset of
// these words.
TEST(ByteRuns, TheWordThatDoesNotFitAfterStraightWordsIsLaidOutAsGathered) {
    const char *const documents[] = {
        "aa bb cc dd ee ff gg hh ii jj kk ll mm nn oo pp qq rr ss tt uu vv ww xx yy zz\n",
        "words then, a comma; a stop. a colon: a question? and a bang! then snake_case "
        "brackets} closed] paren) tilde~x x~ and \"quotes\" 'too' a|b x>y {braces end\n",
        "short words then averyveryveryverylongwordthatiswiderthanthewholeline and more words "
        "then a/b/c.d/e/f/g/h/i/j/k and http://example.invalid/path/to/a/page?q=1 after it "
        "then time 10:30:45 end\n",
        "- item words fill the line then averyveryverylongword\n  - nested item words go on past it\n\n"
        "> quoted words go on past the width averyveryverylongword and on\n\n"
        "# heading words go on past the width of a line\n\n1. ordered words go on and on\n",
        "x aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa b\n-  aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n",
        "tail words that end the line without a space after them so the line ends here\n"
        "and a second line follows\n",
    };
    for (const Setting &base : kSettings) {
        if (base.format != FORMAT_ANSI) continue;
        for (int width = 2 * base.margin + 1; width <= 40; ++width) {
            const Setting setting{base.name, base.format, width, base.boring, base.margin, base.theme, base.extended};
            for (const char *document : documents) {
                EXPECT_EQ(render_in_reads(setting, document, 0), render_token_by_token(setting, document))
                    << setting.name << ", width " << width << ":\n" << document;
            }
        }
    }
}

int record_write(void *user, int, const void *bytes, size_t length) {
    static_cast<std::vector<std::string> *>(user)->emplace_back(static_cast<const char *>(bytes), length);
    return 0;
}

// Words that fit go to the line without the word layer's decisions, several
// in one write: a trace of the terminal's writes still shows each write as
// the word layer makes it, and a small scratch buffer of the caller's that
// may never grow still takes every write.
TEST(ByteRuns, WordsThatGoStraightToTheLineWriteWhatTheWordLayerWrites) {
    for (const Setting &setting : kSettings) {
        if (setting.format != FORMAT_ANSI) continue;
        for (const char *document : kDocuments) {
            std::vector<std::string> expected;
            std::vector<std::string> writes;
            render_token_by_token(setting, document, [&expected](RendererOptions &options) {
                options.trace = TraceHook{&expected, record_write};
            });
            for (const std::size_t read_size : {0, 1, 7}) {
                writes.clear();
                render_in_reads(setting, document, read_size, [&writes](RendererOptions &options) {
                    options.trace = TraceHook{&writes, record_write};
                });
                EXPECT_EQ(writes, expected) << setting.name << ", reads of " << read_size << ":\n" << document;
            }
        }
    }
    char scratch[256];
    const Adjust small_fixed = [&scratch](RendererOptions &options) {
        options.scratch_buffer = scratch;
        options.scratch_capacity = sizeof scratch;
        options.scratch_fixed = 1;
    };
    std::string prose;
    for (int i = 0; i < 40; ++i) prose += "several plain words, on one line; ";
    prose += "\n\n> " + prose + "\n";
    for (const Setting &setting : kSettings) {
        if (setting.format != FORMAT_ANSI) continue;
        const Setting wide{setting.name, setting.format, 100000, setting.boring, setting.margin, setting.theme,
                           setting.extended};
        for (const Setting &chosen : {setting, wide}) {
            EXPECT_EQ(render_in_reads(chosen, prose, 0, small_fixed), render_token_by_token(chosen, prose))
                << chosen.name << ", width " << chosen.width;
        }
    }
}

// A word written whole goes out as two runs after the first ":" between
// two digits, or, for a URL-like word, after its first "?": the trace shows
// both writes, whichever way the word reached the line.
TEST(ByteRuns, WordsAreWrittenInTwoRunsAfterATimeColonOrAQueryMark) {
    const Setting &setting = kSettings[0];
    for (const char *document : {"at 12:30 now a/b.c?q=1 end\n", "12:30 a/b.c?q=1\n"}) {
        for (const std::size_t read_size : {0, 1}) {
            std::vector<std::string> writes;
            render_in_reads(setting, document, read_size, [&writes](RendererOptions &options) {
                options.trace = TraceHook{&writes, record_write};
            });
            std::string joined;
            for (const std::string &write : writes) joined += "[" + write + "]";
            EXPECT_NE(joined.find("12:][30]"), std::string::npos) << joined;
            EXPECT_NE(joined.find("a/b.c?][q=1]"), std::string::npos) << joined;
        }
    }
}

// Counts the text and code tokens that pass through the caller's
// write_token.
Status (*library_write_token)(Renderer *, const token *, const Sink *) = nullptr;
std::size_t text_tokens = 0;

Status counting_write_token(Renderer *renderer, const token *tok, const Sink *sink) {
    if (tok->kind == TOKEN_CODE_TEXT || tok->kind == TOKEN_TEXT) {
        EXPECT_EQ(tok->length, 1u);
        ++text_tokens;
    }
    return library_write_token(renderer, tok, sink);
}

TEST(ByteRuns, ACallersOwnWriteTokenSeesEveryByte) {
    Renderer *renderer = nullptr;
    ASSERT_EQ(create_renderer(FORMAT_ANSI, nullptr, &renderer), STATUS_OK);
    library_write_token = renderer->write_token;
    renderer->write_token = counting_write_token;
    text_tokens = 0;
    const std::string_view document = "```\nabc def\n```\n\nwords here\n";
    ChunkedSource chunks{document, 0};
    const Source source = chunks.source();
    std::string out;
    const Sink sink{&out, append_to};
    EXPECT_EQ(renderer->render(renderer, &source, &sink), STATUS_OK);
    EXPECT_EQ(text_tokens, 7u + 9u);

    text_tokens = 0;
    PushParser *parser = nullptr;
    ASSERT_EQ(create_push_parser(renderer, &sink, &parser), STATUS_OK);
    EXPECT_EQ(parser->feed(parser, document.data(), document.size()), STATUS_OK);
    EXPECT_EQ(parser->end(parser), STATUS_OK);
    parser->destroy(parser);
    EXPECT_EQ(text_tokens, 7u + 9u);
    renderer->destroy(renderer);
}

}  // namespace
