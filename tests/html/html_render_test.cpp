// Whole documents through the HTML renderer: markup from Markdown, document
// text that looks like markup or escape sequences, long lines, streaming,
// read sizes, and the Markdown documents installed on the machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "html_harness.h"
#include "installed_documents.h"

using namespace html_test;

namespace {

// The span the default theme opens around plain text, with colour 220,220,220; expected bodies
// below are built from it rather than spelling the colour out each time.
const std::string kPlain = "<span style=\"color:rgb(220,220,220);\">";

// Wraps text in the plain span and its closing tag, so plain("a") gives kPlain followed by
// "a</span>".
std::string plain(const std::string &text) { return kPlain + text + "</span>"; }

// Counts matches that do not overlap, because each search resumes after the end of the last match:
// "aa" occurs twice in "aaaa", not three times.
std::size_t count_of(const std::string &text, const std::string &piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) {
        ++count;
    }
    return count;
}

// Exercises headings, inline styles, a link with a query, a quote holding a heading and a nested
// quote, a list with a nested ordered item and task boxes, indented and fenced code, and a raw tag
// with an entity. The read-size and render-again tests compare whole pages of it.
const char *const kSample =
    "# Title\n\n"
    "Intro with *emphasis*, **strong**, `code` and a [link](http://x.invalid/a?b=c)\n"
    "and a second line.\n\n"
    "## Second level\n\n"
    "> quoted text\n"
    ">\n"
    "> ## Quoted heading\n"
    "> > nested\n\n"
    "- item one\n"
    "- item two\n"
    "  1. nested ordered\n"
    "- [ ] open task\n"
    "- [x] done task\n\n"
    "    indented code(line);\n\n"
    "```\n"
    "fenced <code> & \"quotes\"\n"
    "```\n\n"
    "A <b>tag</b> &amp; an entity.\n";


// Drops only words that are exactly ">", so ">x" stays. The page writes a heading inside a quote
// without its marker while the terminal keeps it, and the word comparison must not trip on that.
std::vector<std::string> without_quote_markers(std::vector<std::string> words) {
    std::erase(words, ">");
    return words;
}

}  // namespace

// Compares whole bodies. Quote lines become tvl-line spans with a prefix and a content part, but
// the bare ">" line is a lone marker span with no wrapper. The "&nbsp;" literal is split after
// "\xa0" so that "000" is not read as more hex digits. The first no-break space stays two UTF-8
// bytes, while the one between letters is expected as a plain space.
TEST(HtmlRender, BlocksBecomeLinesAndSpans) {
    const struct {
        const char *markdown;
        std::string body;
    } cases[] = {
        {"Hello *world*\n",
         plain("Hello ") + "<span style=\"color:rgb(59,156,255);font-style:italic;\">world</span>\n"},
        {"> quoted\n>\n> more\n",
         "<span class=\"tvl-line\"><span class=\"tvl-prefix\"><span style=\"color:rgb(127,127,127);\">&gt;</span>" +
             plain(" ") + "</span><span class=\"tvl-content\">" + plain("quoted") + "</span></span>\n" +
             "<span style=\"color:rgb(127,127,127);\">&gt;</span>\n" +
             "<span class=\"tvl-line\"><span class=\"tvl-prefix\"><span style=\"color:rgb(127,127,127);\">&gt;</span>" +
             plain(" ") + "</span><span class=\"tvl-content\">" + plain("more") + "</span></span>\n"},
        {"1&nbsp;000 a&nbsp;b\n", plain("1\xc2\xa0" "000 a b") + "\n"},
        {"## Level two\n",
         "<span class=\"tvl-heading\" style=\"color:rgb(59,156,255);font-size:19.200000000000003pt;font-weight:700;"
         "font-size:19.200000000000003pt;font-weight:700;--tvl-heading-indent:3ch;\">## Level two</span>\n"},
        {"para\n\n- item\n",
         plain("para") + "\n\n<span class=\"tvl-line\"><span class=\"tvl-prefix\"><span style=\"color:rgb(0,205,205);\">-</span>" +
             plain(" ") + "</span><span class=\"tvl-content\">" + plain("item") + "</span></span>\n"},
    };
    // A failed status stops the test before the body is compared, and the renderer's last error is
    // printed.
    for (const auto &c : cases) {
        const Page page = render_page(c.markdown);
        ASSERT_EQ(page.status, STATUS_OK) << page.error;
        EXPECT_EQ(body_of(page.bytes), c.body) << c.markdown;
    }
}

// A line is a heading because the renderer wrote a heading, never because
// its text starts with "# ": shell comments in code, an escaped "#", a
// quoted code line and a quoted escaped "#" stay text; real headings keep
// their markup.
TEST(HtmlRender, OnlyHeadingsBecomeHeadings) {
    // The colour every code line is written in, in fenced and indented code alike.
    const std::string green = "<span style=\"color:rgb(0,205,0);\">";
    // The opening of a quoted line up to its content: a line span, the prefix with the marker and
    // a plain space, then the content span.
    const std::string quoted = "<span class=\"tvl-line\"><span class=\"tvl-prefix\"><span style=\"color:rgb(127,127,127);"
                               "\">&gt;</span>" + plain(" ") + "</span><span class=\"tvl-content\">";
    // The opening of a level-one heading. The "> # Quoted" case expects exactly this markup with
    // no quote prefix before it, because a quoted heading is written without its marker.
    const std::string level1 =
        "<span class=\"tvl-heading\" style=\"color:rgb(0,205,0);font-size:22.799999999999997pt;font-weight:700;"
        "font-size:22.799999999999997pt;font-weight:700;--tvl-heading-indent:2ch;\">";
    const struct {
        const char *markdown;
        std::string body;
    } cases[] = {
        {"```sh\n# install deps\nmake\n```\n", green + "# install deps</span>\n" + green + "make</span>\n"},
        {"\\# not a heading\n", plain("# not a heading") + "\n"},
        {"    # x\n", green + "# x</span>\n"},
        {"> ```\n> # c\n> ```\n", quoted + green + "# c</span></span></span>\n"},
        {"> \\# q\n", quoted + plain("# q") + "</span></span>\n"},
        {"# Real\n", level1 + "# Real</span>\n"},
        {"> # Quoted\n", level1 + "# Quoted</span>\n"},
    };
    // Each case renders on its own with default options, so one case's output cannot leak into the
    // next.
    for (const auto &c : cases) {
        const Page page = render_page(c.markdown);
        ASSERT_EQ(page.status, STATUS_OK) << page.error;
        EXPECT_EQ(body_of(page.bytes), c.body) << c.markdown;
    }
}

// Each document carries text that would be live markup or terminal control if passed through:
// script and img tags, attribute breakouts, javascript and quote-breaking link destinations, raw
// HTML in code, and CSI, OSC 8 hyperlink, BEL and 0x01 bytes.
TEST(HtmlRender, DocumentTextNeverBecomesMarkup) {
    const char *const documents[] = {
        "<script>alert(1)</script> & \"q\" 'a'\n",
        "# <img src=x onerror=alert(1)>\n",
        "> <b>quoted</b>\n",
        "- <i>item</i>\n",
        "[x](javascript:alert(1)) [y](\"><script>) <javascript:alert(1)>\n",
        "`<code>` and\n\n    <pre>\n",
        "text \x1b[31mred\x1b[0m \x1b]8;;http://evil/\x1b\\link\x1b]8;;\x1b\\ bell\x07 nul\x01\n",
        "- \x1b[1m# not a heading\n",
    };
    for (const char *markdown : documents) {
        const Page page = render_page(markdown);
        ASSERT_EQ(page.status, STATUS_OK) << page.error;
        const std::string body = body_of(page.bytes);
        // The whole page is checked for balanced, escaped markup; the body is printed only to help
        // when the check fails.
        EXPECT_EQ(markup_fault(page.bytes), "") << markdown << "\n" << body;
        EXPECT_EQ(body.find("<script"), std::string::npos) << body;
        EXPECT_EQ(body.find("<img"), std::string::npos) << body;
        EXPECT_EQ(body.find("<b>"), std::string::npos) << body;
        EXPECT_EQ(body.find("href=\"javascript"), std::string::npos) << body;
        EXPECT_EQ(body.find("href=\"http://evil"), std::string::npos) << body;
        // No ESC byte may reach the page in any form; the next test but one shows what replaces
        // it.
        EXPECT_EQ(body.find('\x1b'), std::string::npos) << body;
    }
}

// A link that may not become an anchor shows its destination after its text,
// as the terminal does without hyperlinks; the others stay anchors.
TEST(HtmlRender, LinksOfUnsafeSchemesShowTheirDestination) {
    // Destinations whose scheme may not become an anchor (pypug, javascript, DATA in upper case,
    // file) are expected as text. http, https, mailto, relative paths, fragments and ftp stay
    // anchors, inside table cells too.
    const struct {
        const char *markdown;
        const char *text;  // what a reader sees
        bool anchor;
    } cases[] = {
        {"[guide](pypug:tutorials/installing)\n", "guide (pypug:tutorials/installing)", false},
        {"[x](javascript:alert(1))\n", "x (javascript:alert(1))", false},
        {"[x](DATA:text/html,hi)\n", "x (DATA:text/html,hi)", false},
        {"[x](file:///etc/passwd)\n", "x (file:///etc/passwd)", false},
        {"[site](http://example.org/)\n", "site", true},
        {"[site](https://example.org/a?b=c)\n", "site", true},
        {"[me](mailto:me@example.org)\n", "me", true},
        {"[up](../README.md)\n", "up", true},
        {"[top](#top)\n", "top", true},
        {"[ftp](ftp://example.org/f)\n", "ftp", true},
        {"| h |\n|---|\n| [guide](pypug:a/b) |\n", "h guide (pypug:a/b)", false},
        {"| h |\n|---|\n| [site](http://example.org/) |\n", "h site", true},
    };
    // Each case checks the seen text and whether an anchor is present; the table cases also expect
    // the header word "h" first.
    for (const auto &c : cases) {
        const Page page = render_page(c.markdown);
        ASSERT_EQ(page.status, STATUS_OK) << page.error;
        const std::string body = body_of(page.bytes);
        EXPECT_EQ(markup_fault(page.bytes), "") << c.markdown;
        std::string seen;
        // Joins the visible words with single spaces, so line feeds and spacing in the markup do
        // not matter. The first case yields "guide (pypug:tutorials/installing)".
        for (const std::string &word : words_of(visible_text(body))) seen += (seen.empty() ? "" : " ") + word;
        EXPECT_EQ(seen, c.text) << c.markdown << body;
        // An anchor is detected only by the substring "<a ", so any anchor anywhere in the body
        // counts.
        EXPECT_EQ(body.find("<a ") != std::string::npos, c.anchor) << c.markdown << body;
    }
    // The destination keeps the link-destination style of the theme.
    const std::string body = body_of(render_page("[guide](pypug:x)\n").bytes);
    // The shown destination must sit in its own span in the link-destination colour 127,127,127.
    EXPECT_NE(body.find("<span style=\"color:rgb(127,127,127);\">pypug:x</span>"), std::string::npos)
        << body;
}

TEST(HtmlRender, ControlBytesOfTheDocumentAreShownAsPictures) {
    EXPECT_EQ(body_of(render_page("a\x1b[31mb\x07\x7f\n").bytes),
              plain("a\xe2\x90\x9b[31mb\xe2\x90\x87\xe2\x90\xa1") + "\n");
    EXPECT_EQ(body_of(render_page("x\x1b]8;;http://e/\x1b\\y\n").bytes),
              plain("x\xe2\x90\x9b]8;;http://e/\xe2\x90\x9b\\y") + "\n");
}

// Every case puts one 100000-byte run of 'q' through a different kind of line. Finding the run
// whole proves it was not cut, and failing to find it with one more 'q' proves nothing was
// appended or repeated.
TEST(HtmlRender, HundredKilobyteLinesKeepEveryByte) {
    const std::string run(100000, 'q');
    const struct {
        const char *name;
        std::string markdown;
        std::size_t copies;  // how often the run appears in the page
    } cases[] = {
        {"word", run + "\n", 1},
        {"word in a list item", "- " + run + "\n", 1},
        {"word in a quote", "> " + run + "\n", 1},
        {"heading", "# " + run + "\n", 2},  // text and title
        {"link", "[t](http://x.org/" + run + ")\n", 1},
        {"link text", "[" + run + "](http://x.org/)\n", 1},
        {"indented code line", "    " + run + "\n", 1},
        {"fenced code line", "```\n" + run + "\n```\n", 1},
    };
    for (const auto &c : cases) {
        // Only the "heading" case has a name beginning with 'h', so only it also sets the run as
        // the page title, which is why it expects two copies.
        const Page page = render_page(c.markdown, {}, c.name[0] == 'h' ? run.c_str() : nullptr);
        ASSERT_EQ(page.status, STATUS_OK) << c.name << ": " << page.error;
        // A run split by inserted markup would not match, so an exact count shows every copy
        // arrived whole.
        EXPECT_EQ(count_of(page.bytes, run), c.copies) << c.name;
        EXPECT_EQ(page.bytes.find(run + "q"), std::string::npos) << c.name;
        EXPECT_EQ(markup_fault(page.bytes), "") << c.name;
    }
}

// The page rendered from one read is the reference, and every smaller read size must reproduce it
// byte for byte.
TEST(HtmlRender, PageDoesNotDependOnReadSizes) {
    const std::string whole = render_page(kSample).bytes;
    ASSERT_EQ(markup_fault(whole), "");
    // Sizes of 1, 2, 3 and 7 cut multi-byte and markup boundaries at every offset; 64 cuts inside
    // longer runs.
    for (const std::size_t read_size : {1u, 2u, 3u, 7u, 64u}) {
        EXPECT_EQ(render_page(kSample, {}, nullptr, read_size).bytes, whole) << read_size;
    }
    // Words cut by punctuation, markup and wide characters, and lines whose
    // prefix (list markers, task boxes, quote markers, indentation) is
    // settled while they arrive: small reads against one read, in a narrow
    // page too.
    for (const char *fixture : {"/terminal/run_edges.md", "/html/line_prefixes.md"}) {
        // Each fixture path is appended to the TAVLO_FIXTURES directory; 1 << 16 is passed as
        // read_document's size argument.
        const std::string document = tavlo_test::read_document(std::string(TAVLO_FIXTURES) + fixture, 1 << 16);
        // At 40 the content width is narrow enough to change the layout, so read-size independence
        // is checked for wrapped pages as well.
        for (const double width : {96.0, 40.0}) {
            const Adjust narrow = [width](RendererOptions &options) { options.html_content_width = width; };
            const Page one_read = render_page(document, narrow);
            ASSERT_EQ(one_read.status, STATUS_OK);
            EXPECT_EQ(markup_fault(one_read.bytes), "") << fixture;
            for (const std::size_t read_size : {1u, 7u}) {
                EXPECT_EQ(render_page(document, narrow, nullptr, read_size).bytes, one_read.bytes)
                    << fixture << " at " << width << " in reads of " << read_size;
            }
        }
    }
}

// Every block has reached the sink before the renderer reads past the blank
// line that ends it.
TEST(HtmlRender, LinesReachTheSinkAsTheyAreDecided) {
    // Each block carries one word that appears nowhere else, so finding that word in the written
    // text shows the block was written.
    const std::vector<std::pair<std::string, std::string>> blocks = {
        {"# Title\n", "Title"},
        {"Para one\n", "one"},
        {"- item alpha\n", "alpha"},
        {"> quote beta\n", "beta"},
        {"1. number gamma\n", "gamma"},
        {"    code delta\n", "delta"},
    };
    // Chunk 2i is block i and chunk 2i + 1 is the blank line after it, with a last "end" line.
    // Each read hands out exactly one chunk.
    std::vector<std::string> chunks;
    for (const auto &block : blocks) {
        chunks.push_back(block.first);
        chunks.push_back("\n");
    }
    chunks.push_back("end\n");

    // Shared by the source and the sink: next indexes the chunk the next read hands out, page
    // gathers the sink's bytes, and seen holds one snapshot per read.
    struct Stream {
        const std::vector<std::string> *chunks;
        std::size_t next = 0;
        Page page;
        std::vector<std::string> seen;  // the text written when each read began
    } stream{&chunks, 0, {}, {}};
    // Before each read, the page written so far is closed with the page's ending tags so that
    // body_of finds the end of the body in the unfinished page. Returning 0 once every chunk is
    // out marks the end of input.
    const Source source{&stream, [](void *user, void *buffer, size_t capacity, int *) -> size_t {
                            auto *s = static_cast<Stream *>(user);
                            s->seen.push_back(visible_text(body_of(s->page.bytes + "</main>\n</body>\n</html>\n")));
                            if (s->next == s->chunks->size()) return 0;
                            const std::string &chunk = (*s->chunks)[s->next++];
                            EXPECT_LE(chunk.size(), capacity);
                            std::copy(chunk.begin(), chunk.end(), static_cast<char *>(buffer));
                            return chunk.size();
                        }};
    // Appends every write to the page and returns 0 for each.
    const Sink sink{&stream.page, [](void *user, const void *bytes, size_t length) {
                        static_cast<Page *>(user)->bytes.append(static_cast<const char *>(bytes), length);
                        return 0;
                    }};
    // A renderer made with null options renders straight into the stream, without render_page.
    Renderer *renderer = nullptr;
    ASSERT_EQ(create_renderer(FORMAT_HTML, nullptr, &renderer), STATUS_OK);
    ASSERT_EQ(renderer->render(renderer, &source, &sink), STATUS_OK);
    renderer->destroy(renderer);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // Read 2i + 2 hands out the blank line after block i; the read after
        // it must find the block written.
        const std::string &seen = stream.seen.at(2 * i + 3);
        EXPECT_NE(seen.find(blocks[i].second), std::string::npos) << blocks[i].first << " not written: " << seen;
    }
}

// One renderer renders the sample twice through render_cstr, and the result must match render_page
// too. The string it returns is released with the renderer's own free_string before the next
// render.
TEST(HtmlRender, RenderingAgainGivesTheSamePage) {
    Renderer *renderer = nullptr;
    ASSERT_EQ(create_renderer(FORMAT_HTML, nullptr, &renderer), STATUS_OK);
    std::string pages[2];
    for (std::string &page : pages) {
        char *out = nullptr;
        ASSERT_EQ(renderer->render_cstr(renderer, kSample, &out), STATUS_OK);
        page = out;
        renderer->free_string(renderer, out);
    }
    EXPECT_EQ(pages[0], pages[1]);
    EXPECT_EQ(pages[0], render_page(kSample).bytes);
    renderer->destroy(renderer);
}

// A chart block is a centred div holding an inline-block box. Bar and vertical charts write
// white-space:pre lines ended by line feeds; tiles write display:block lines.
TEST(HtmlRender, ChartsAreDrawnLinesInTheirBlock) {
    const std::string block_open =
        "<div class=\"tvl-chart-block\" style=\"width:100%;text-align:center;\"><span class=\"tvl-chart-box\" "
        "style=\"display:inline-block;text-align:left;--tvl-chart-columns:";
    const std::string line_open = "<span class=\"tvl-line tvl-chart-line\" style=\"white-space:pre;";
    const std::string centred_open = "<span class=\"tvl-line tvl-chart-line\" style=\"display:block;";
    // Bars are cells whose text is transparent and whose background carries the colour.
    const std::string bar = "color:transparent;background-color:rgb(";
    // Axis glyphs are drawn with a transparent text fill over a background, and are checked only
    // for charts that list glyphs.
    const std::string axis = "-webkit-text-fill-color:transparent;background:";
    const struct {
        const char *name;
        std::string markdown;
        std::string line_start;
        std::size_t lines;
        bool line_feeds;  // after each chart line
        const char *glyphs[2];
    } cases[] = {
        {"horizontal bars", "```tvl-bar-chart\na, 1\nb, 2\n```\n", line_open, 2, true,
         {"\xe2\x94\x82</span>", nullptr}},
        {"vertical bars", "```tvl-vertical-bar-chart\na, 1\nb, 2\n```\n", line_open, 0, true,
         {"\xe2\x94\xa4</span>", "\xe2\x94\x94</span>"}},
        {"tiles", "```tvl-tile-chart\na, 1\nb, 2\n```\n", centred_open, 0, false, {nullptr, nullptr}},
    };
    for (const auto &c : cases) {
        // Paragraphs before and after the chart check that the chart block closes and rendering
        // continues past it.
        const Page page = render_page("before\n\n" + c.markdown + "\nafter\n");
        ASSERT_EQ(page.status, STATUS_OK) << c.name << ": " << page.error;
        EXPECT_EQ(markup_fault(page.bytes), "") << c.name;
        const std::string body = body_of(page.bytes);
        const std::size_t start = body.find(block_open);
        // The chart ends at the first "</span></div>" after its start. If start is npos this
        // search also gives npos, and the assertions that follow stop the case.
        const std::size_t end = body.find("</span></div>", start);
        ASSERT_NE(start, std::string::npos) << c.name << body;
        ASSERT_NE(end, std::string::npos) << c.name << body;
        const std::string chart = body.substr(start, end - start);
        const std::size_t lines = count_of(chart, c.line_start);
        // A count of 0 means the exact number of lines is not checked, but at least one line must
        // be found.
        if (c.lines != 0) {
            EXPECT_EQ(lines, c.lines) << c.name << chart;
        }
        EXPECT_GT(lines, 0u) << c.name;
        if (c.line_feeds) {
            // Each chart line must end in a line feed, so the count of line feeds equals the count
            // of lines.
            EXPECT_EQ(count_of(chart, "</span></span>\n"), lines) << c.name << chart;
        } else {
            // Centred lines are blocks of their own and need no line feed.
            EXPECT_GT(count_of(chart, "</span></span>" + c.line_start), 0u) << c.name << chart;
        }
        EXPECT_GT(count_of(chart, bar), 0u) << c.name << chart;
        // Null entries are skipped, so tiles check no glyph and horizontal bars check one.
        for (const char *glyph : c.glyphs) {
            if (glyph == nullptr) continue;
            EXPECT_NE(chart.find(axis), std::string::npos) << c.name;
            EXPECT_NE(chart.find(glyph), std::string::npos) << c.name << " " << glyph;
        }
        EXPECT_NE(body.find("after"), std::string::npos) << c.name;
    }
}

// Every document gives a well-formed page with the words of its terminal
// rendering.
void expect_sound_pages(const std::vector<std::filesystem::path> &paths) {
    // Each document's page must be well formed and carry the same words, in the same order, as its
    // boring terminal rendering.
    for (const auto &path : paths) {
        const std::string markdown = tavlo_test::read_document(path, 1 << 20);
        // The page shows ESC as a picture character while the terminal handles it another way, so
        // such documents cannot be compared word for word.
        if (markdown.find('\x1b') != std::string::npos) continue;  // shown differently on purpose
        const Page page = render_page(markdown);
        ASSERT_EQ(page.status, STATUS_OK) << path << ": " << page.error;
        EXPECT_EQ(markup_fault(page.bytes), "") << path;
        // A heading inside a quote is written without its quote marker.
        const auto html_words = without_quote_markers(words_of(visible_text(body_of(page.bytes))));
        const auto terminal_words = without_quote_markers(words_of(render_boring_terminal(markdown)));
        // std::mismatch with both ends returns the first position where the words differ. If one
        // list is a prefix of the other, it stops at the shorter list's end, so the check below
        // catches extra words on either side.
        const auto [html_at, terminal_at] = std::mismatch(html_words.begin(), html_words.end(),
                                                          terminal_words.begin(), terminal_words.end());
        if (html_at != html_words.end() || terminal_at != terminal_words.end()) {
            // Reports the index of the first difference and the two words there, with "(end)" for
            // the side that ran out.
            ADD_FAILURE() << path << ": the words part at word " << (html_at - html_words.begin()) << ": page \""
                          << (html_at != html_words.end() ? *html_at : "(end)") << "\", terminal \""
                          << (terminal_at != terminal_words.end() ? *terminal_at : "(end)") << "\"";
        }
    }
}

TEST(HtmlRender, CorpusDocumentsAreWellFormedAndKeepTheirWords) {
    expect_sound_pages(tavlo_test::corpus_documents());
}

// Machines without documents under /usr/share/doc skip the test rather than pass it with nothing
// checked.
TEST(HtmlRender, SystemDocsAreWellFormedAndKeepTheirWords) {
    const auto paths = tavlo_test::installed_documents();
    if (paths.empty()) GTEST_SKIP() << "no Markdown documents under /usr/share/doc";
    expect_sound_pages(paths);
}

// A content width wider than a page is narrowed to the widest column a page
// can use, and the chart drawn at the content width is laid out for it.
TEST(HtmlRender, ChartsAtTheWidestContentWidth) {
    // Two bars with values 1 and 2, so the larger fills the bar area and the smaller half of it.
    const std::string bars = "```tvl-bar-chart\na, 1\nb, 2\n```\n";
    const std::string block = "\xe2\x96\x88";
    // Puts ">" and "</span>" around n block characters, so a match must be a whole span of exactly
    // n blocks. For that reason run_of(294) cannot match inside the span of 588.
    const auto run_of = [&](std::size_t n) {
        std::string blocks;
        for (std::size_t i = 0; i < n; ++i) blocks += block;
        return ">" + blocks + "</span>";
    };
    // 1000, 1e9 and 1e300 must all narrow to the same 1000ch content width.
    for (const double width : {1000.0, 1e9, 1e300}) {
        const Page page = render_page(bars, [&](RendererOptions &o) { o.html_content_width = width; });
        ASSERT_EQ(page.status, STATUS_OK) << page.error;
        EXPECT_NE(page.bytes.find("--tvl-content-max-width:1000ch;"), std::string::npos) << width;
        // 600 columns of chart: a label column of 1, " │ ", a value column
        // of 8 (" 66.7%" after the value) and bars of 588 cells at most.
        const std::string body = body_of(page.bytes);
        // With 588 cells for value 2, value 1 gets 588 × 1 / 2 = 294 cells, and 2 of the total 3
        // is the 66.7% shown.
        EXPECT_NE(body.find(run_of(294)), std::string::npos) << width;
        EXPECT_NE(body.find(run_of(588)), std::string::npos) << width;
    }
}
