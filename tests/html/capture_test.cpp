// The capture on its own: terminal output in, line and span markup out.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/allocator.h"
#include "html/capture.h"
#include "terminal/render_state.h"
#include "themes/themes.h"

namespace {

using tavlo::HtmlCapture;

// Sink callback: appends each chunk to the std::string passed as user, and returns 0 on every
// call.
int append_write(void *user, const void *bytes, size_t length) {
    static_cast<std::string *>(user)->append(static_cast<const char *>(bytes), length);
    return 0;
}

// The options for one run. The theme name goes to find_theme, so null selects the default row;
// boring is passed into the setup as given; and a non-zero chart_kind opens a chart when the
// capture is built and closes it in finish.
struct CaptureRun {
    const char *theme = nullptr;
    bool boring = false;
    int chart_kind = 0;  // 0: no chart
};

// Wraps one capture in the order the capture functions are called here: capture_prepare in the
// constructor, capture_write for each piece, then in finish the chart end, capture_close_line and
// the flush, and capture_release in the destructor. Each instance has its own allocator hooks,
// emitter and output string; sink_ points at out_, which is declared before it.
class Capture {
public:
    explicit Capture(const CaptureRun &run) : run_(run) {
        const tavlo::CaptureSetup setup{&hooks_, &emitter_, tavlo::find_theme(run.theme), run.boring};
        tavlo::capture_prepare(writer_, setup, &sink_);
        if (run.chart_kind != 0) tavlo::capture_begin_chart(writer_, run.chart_kind);
    }
    ~Capture() { tavlo::capture_release(writer_); }

    // Feeds the bytes in pieces of at most `piece` bytes (0: all at once).
    void feed(std::string_view bytes, std::size_t piece = 0) {
        // Piece 0 becomes one piece longer than the input, so the loop writes everything at once;
        // empty input writes nothing.
        if (piece == 0) piece = bytes.size() + 1;
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            const std::string_view part = bytes.substr(at, piece);
            // Every capture_write must return 0, whatever the piece boundaries.
            EXPECT_EQ(tavlo::capture_write(writer_, part.data(), part.size()), 0);
        }
    }

    // The renderer has written the whole line it is on.
    void line_complete() { tavlo::capture_finish_pending_line(writer_); }

    std::string finish() {
        if (run_.chart_kind != 0) tavlo::capture_end_chart(writer_);
        // Writes out a line that is still open, such as text with no final line feed, before the
        // flush hands the buffer to the sink.
        tavlo::capture_close_line(writer_);
        EXPECT_EQ(tavlo::output_flush(writer_.output), tavlo::Result::ok);
        return out_;
    }

private:
    CaptureRun run_;
    HtmlCapture writer_{};
    AllocatorHooks hooks_ = tavlo::default_hooks();
    tavlo::Emitter emitter_{};  // records the capture's failures
    std::string out_;
    Sink sink_{&out_, append_write};
};

// A fresh capture per call, so no state carries from one case to the next.
std::string translate(std::string_view bytes, const CaptureRun &run = {}, std::size_t piece = 0) {
    Capture capture(run);
    capture.feed(bytes, piece);
    return capture.finish();
}

// The opening of a span in the default text colour, which unstyled text gets with the default
// theme.
const std::string kPlain = "<span style=\"color:rgb(220,220,220);\">";
// What the renderer writes before the marks of a heading.
const std::string kMark(tavlo::kHeadingMark);
const std::string kGreyMarker = "<span style=\"color:rgb(127,127,127);\">&gt;</span>";
const std::string kSpace = kPlain + " </span>";

// The shape of a line that has a prefix (indentation, a list marker or quote markers): prefix and
// content in separate spans inside one tvl-line span, then a line feed. Lines without a prefix are
// bare spans plus a line feed.
std::string line(const std::string &prefix, const std::string &content) {
    return "<span class=\"tvl-line\"><span class=\"tvl-prefix\">" + prefix +
           "</span><span class=\"tvl-content\">" + content + "</span></span>\n";
}

std::string plain(const std::string &text) { return kPlain + text + "</span>"; }
std::string cyan(const std::string &text) { return "<span style=\"color:rgb(0,205,205);\">" + text + "</span>"; }
const std::string kCyanDash = "\x1b[36m-\x1b[0m";

// One row of kCases; run defaults to the default theme, not boring and no chart.
struct Case {
    const char *name;
    std::string terminal;
    std::string html;
    CaptureRun run = {};
};

// A chart's box gives the width of its widest line in columns.
std::string chart_open(int columns) {
    // The box's --tvl-chart-columns holds the column count. In the "horizontal chart line" case,
    // the three leading spaces do not reach the page and the count is 4: two blocks, a space and
    // "2". After quoted text, the count is 6: "> " plus "left".
    return "<div class=\"tvl-chart-block\" style=\"width:100%;text-align:center;\">"
           "<span class=\"tvl-chart-box\" style=\"display:inline-block;text-align:left;"
           "--tvl-chart-columns:" + std::to_string(columns) + ";\">";
}
const std::string kChartClose = "</span></div>";

// The span a level-2 heading opens with in the default theme, including an indent custom property
// of 3ch.
const std::string kLevel2 =
    "<span class=\"tvl-heading\" style=\"color:rgb(59,156,255);font-size:19.200000000000003pt;"
    "font-weight:700;font-size:19.200000000000003pt;font-weight:700;--tvl-heading-indent:3ch;\">";

// A kept link: the anchor wraps the link text, which sits in its own default-coloured span.
std::string anchor(const std::string &href, const std::string &text) {
    return "<a href=\"" + href + "\">" + plain(text) + "</a>";
}

// An OSC 8 hyperlink with an empty parameter field, ended by ESC backslash on both sides: open
// with the target, the text, then close with an empty target.
std::string osc_link(const std::string &uri, const std::string &text) {
    return "\x1b]8;;" + uri + "\x1b\\" + text + "\x1b]8;;\x1b\\";
}

const Case kCases[] = {
    {"paragraph without prefix", "Hello world, a long line of text\n",
     plain("Hello world, a long line of text") + "\n"},
    {"markup characters escaped", "a<b>&\"'c\n", plain("a&lt;b&gt;&amp;&#34;&#39;c") + "\n"},
    {"carriage return ignored", "a\rb\r\n", plain("ab") + "\n"},
    {"empty line", "\n", "\n"},
    {"list item", "\x1b[36m-\x1b[0m item text\n",
     line("<span style=\"color:rgb(0,205,205);\">-</span>" + kSpace, plain("item text"))},
    {"ordered item with task box", "\x1b[36m12.\x1b[0m [x] done\n",
     line("<span style=\"color:rgb(0,205,205);\">12.</span>" + plain(" [x] "), plain("done"))},
    {"quoted line", "\x1b[90m>\x1b[0m quoted\n", line(kGreyMarker + kSpace, plain("quoted"))},
    {"nested quote", "\x1b[90m>\x1b[0m \x1b[90m>\x1b[0m deep\n",
     line(kGreyMarker + kSpace + kGreyMarker + kSpace, plain("deep"))},
    {"quote marker before a > that is text", "\x1b[90m>\x1b[0m >x\n", line(kGreyMarker + kSpace, plain("&gt;x"))},
    {"markup characters in a quoted line", "\x1b[90m>\x1b[0m a<b & \"c'\n",
     line(kGreyMarker + kSpace, plain("a&lt;b &amp; &#34;c&#39;"))},
    {"non-ASCII in a quoted line", "\x1b[90m>\x1b[0m \xc3\xbc \xe6\x97\xa5\n", line(kGreyMarker + kSpace, plain("\xc3\xbc \xe6\x97\xa5"))},
    {"quoted item", "\x1b[90m>\x1b[0m " + kCyanDash + " x\n", line(kGreyMarker + kSpace + cyan("-") + kSpace, plain("x"))},
    {"empty quote line", "\x1b[90m>\x1b[0m\n", kGreyMarker + "\n"},
    {"indented code line", "   \x1b[32mcode()\x1b[0m\n",
     line(plain("   "), "<span style=\"color:rgb(0,205,0);\">code()</span>")},
    {"digits that are no marker", "2024 was a year\n", plain("2024 was a year") + "\n"},
    {"digits and a dot that are no marker", "1.5 litres\n", plain("1.5 litres") + "\n"},
    {"digits after indentation are content", "  12 apples\n", line(plain("  "), plain("12 apples"))},
    {"indented ordered item", "  \x1b[36m3)\x1b[0m x\n", line(plain("  ") + cyan("3)") + kSpace, plain("x"))},
    {"open task box", kCyanDash + " [ ] todo\n", line(cyan("-") + plain(" [ ] "), plain("todo"))},
    {"bracket after a marker is content", kCyanDash + " [link] x\n", line(cyan("-") + kSpace, plain("[link] x"))},
    {"hyphen without a space is content", "-dash\n", plain("-dash") + "\n"},
    {"styles change inside an item", kCyanDash + " a \x1b[1mb\x1b[0m c\n",
     line(cyan("-") + kSpace,
          plain("a ") + "<span style=\"color:rgb(220,220,220);font-weight:700;\">b</span>" + plain(" c"))},
    {"item text after its prefix alone", kCyanDash + " \n", cyan("-") + kSpace + "\n"},
    {"level-2 heading", kMark + "\x1b[1;34m## \x1b[0m\x1b[1;34mTitle text\x1b[0m\n",
     kLevel2 + "## Title text</span>\n"},
    {"heading with a styled word",
     kMark + "\x1b[1;34m## \x1b[0m\x1b[1;34mA \x1b[35mcode\x1b[0m\x1b[1;34m b\x1b[0m\n",
     // Magenta (205,0,205) reads at 4.4:1 on black: lifted to 4.5:1.
     kLevel2 + "## A <span style=\"color:rgb(207,8,207);font-weight:700;\">code</span> b</span>\n"},
    {"heading inside a quote", "\x1b[90m>\x1b[0m " + kMark + "\x1b[1;34m## \x1b[0m\x1b[1;34mQ\x1b[0m\n",
     kLevel2 + "## Q</span>\n"},
    {"hash words are text", "#tag and ####### seven\n", plain("#tag and ####### seven") + "\n"},
    // Heading marks the renderer did not announce are text, in any style.
    {"unannounced heading marks", "# install deps\n", plain("# install deps") + "\n"},
    {"unannounced styled heading marks", "\x1b[1;34m## \x1b[0m\x1b[1;34mx\x1b[0m\n",
     "<span style=\"color:rgb(59,156,255);font-weight:700;\">## x</span>\n"},
    {"unannounced heading marks in a quote", "\x1b[90m>\x1b[0m # x\n", line(kGreyMarker + kSpace, plain("# x"))},
    {"announcement on an earlier line", kMark + "\n# x\n", "\n" + plain("# x") + "\n"},
    {"bold 196", "\x1b[1;38;5;196mX\x1b[0m\n", "<span style=\"color:rgb(255,0,0);font-weight:700;\">X</span>\n"},
    {"grey 244", "\x1b[38;5;244mX\x1b[0m\n", "<span style=\"color:rgb(128,128,128);\">X</span>\n"},
    {"bright white bold", "\x1b[1;37mX\x1b[0m\n", "<span style=\"color:rgb(229,229,229);font-weight:700;\">X</span>\n"},
    {"background", "\x1b[41mX\x1b[0m\n",
     "<span style=\"color:rgb(220,220,220);background-color:rgb(205,0,0);display:inline-block;"
     "height:1lh;line-height:1lh;vertical-align:top;\">X</span>\n"},
    {"italic and underline", "\x1b[3m\x1b[4mX\x1b[24mY\x1b[0m\n",
     "<span style=\"color:rgb(220,220,220);font-style:italic;text-decoration:underline;\">X</span>"
     "<span style=\"color:rgb(220,220,220);font-style:italic;\">Y</span>\n"},
    {"struck out, with and without underline", "\x1b[9mX\x1b[4mY\x1b[29mZ\x1b[0mW\n",
     "<span style=\"color:rgb(220,220,220);text-decoration:line-through;\">X</span>"
     "<span style=\"color:rgb(220,220,220);text-decoration:underline line-through;\">Y</span>"
     "<span style=\"color:rgb(220,220,220);text-decoration:underline;\">Z</span>" + plain("W") + "\n"},
    {"unknown selector skipped", "\x1b[38;2;1;2;3mX\x1b[0m\n",
     "<span style=\"color:rgb(220,220,220);font-weight:700;font-style:italic;\">X</span>\n"},
    {"bad field stops the list", "\x1b[1;2:3;3mX\x1b[0m\n", "<span style=\"color:rgb(220,220,220);font-weight:700;\">X</span>\n"},
    {"empty list resets", "\x1b[1mX\x1b[mY\n",
     "<span style=\"color:rgb(220,220,220);font-weight:700;\">X</span>" + plain("Y") + "\n"},
    {"other sequences dropped", "a\x1b[2Kb\x1b(Bc\n", plain("abBc") + "\n"},
    {"code span in a theme whose heading shares its colour", "\x1b[38;5;110mcode\x1b[0m\n",
     "<span style=\"color:rgb(135,175,215);font-size:12pt;font-weight:700;\">code</span>\n",
     {"ayu-mirage"}},
    {"code block in a light theme", "\x1b[38;5;66mcode\x1b[0m\n",
     "<span style=\"color:rgb(86,122,122);font-size:12pt;font-weight:700;\">code</span>\n",
     {"ayu-light"}},
    {"http link", osc_link("http://x.org/a?b=1&c", "t") + "\n", anchor("http://x.org/a?b=1&amp;c", "t") + "\n"},
    {"https link", osc_link("https://x.org", "t") + "\n", anchor("https://x.org", "t") + "\n"},
    {"mailto link", osc_link("mailto:a@b.org", "t") + "\n", anchor("mailto:a@b.org", "t") + "\n"},
    {"relative link", osc_link("docs/a.html", "t") + "\n", anchor("docs/a.html", "t") + "\n"},
    {"fragment before a colon", osc_link("#x:y", "t") + "\n", anchor("#x:y", "t") + "\n"},
    {"other scheme with //", osc_link("ftp://h/f", "t") + "\n", anchor("ftp://h/f", "t") + "\n"},
    {"other scheme without //", osc_link("tel:123", "t") + "\n", plain("t") + "\n"},
    {"javascript refused", osc_link("javascript:alert(1)", "t") + "\n", plain("t") + "\n"},
    {"javascript in capitals refused", osc_link("JavaScript://x", "t") + "\n", plain("t") + "\n"},
    {"data refused", osc_link("data:text/html,x", "t") + "\n", plain("t") + "\n"},
    {"vbscript refused", osc_link("vbscript:x", "t") + "\n", plain("t") + "\n"},
    {"file refused", osc_link("file:///etc/passwd", "t") + "\n", plain("t") + "\n"},
    {"space refused", osc_link("http://a b", "t") + "\n", plain("t") + "\n"},
    {"quote in a link escaped", osc_link("http://a/\"><script>", "t") + "\n",
     anchor("http://a/&#34;&gt;&lt;script&gt;", "t") + "\n"},
    {"link ended by BEL", "\x1b]8;;http://a\x07t\x1b]8;;\x07 u\n", anchor("http://a", "t") + plain(" u") + "\n"},
    {"link with parameters ignored", "\x1b]8;id=1;http://a\x1b\\t\n", plain("t") + "\n"},
    {"link in a list item", "\x1b[36m-\x1b[0m " + osc_link("http://a", "t") + " after\n",
     line("<span style=\"color:rgb(0,205,205);\">-</span>" + kSpace, anchor("http://a", "t") + plain(" after"))},
    {"links to one address one after the other in an item", kCyanDash + " " + osc_link("http://a", "t") + osc_link("http://a", "u") + "\n",
     line(cyan("-") + kSpace, anchor("http://a", "tu"))},
    {"refused link in an item", kCyanDash + " " + osc_link("javascript:x", "t") + " u\n", line(cyan("-") + kSpace, plain("t u"))},
    {"boring colours", "\x1b[1;38;5;196mX\x1b[0m \x1b[36mY\x1b[0m\n",
     "<span style=\"color:rgb(0,0,0);font-weight:700;\">X Y</span>\n", {nullptr, true}},
    {"boring prefix is one span", "\x1b[90m>\x1b[0m \x1b[90m>\x1b[0m text\n",
     "<span class=\"tvl-line\"><span class=\"tvl-prefix\"><span style=\"color:rgb(0,0,0);\">&gt; &gt; "
     "</span></span><span class=\"tvl-content\"><span style=\"color:rgb(0,0,0);\">text</span></span></span>\n",
     {nullptr, true}},
    {"boring empty quote line", "\x1b[90m>\x1b[0m\n", "<span style=\"color:rgb(0,0,0);\">&gt;</span>\n",
     {nullptr, true}},
    // Pieces that differ in colour or weight only share a span.
    {"boring item is one span across weights", kCyanDash + " a \x1b[1mb\x1b[0m c\n",
     "<span class=\"tvl-line\"><span class=\"tvl-prefix\"><span style=\"color:rgb(0,0,0);\">- </span></span>"
     "<span class=\"tvl-content\"><span style=\"color:rgb(0,0,0);\">a b c</span></span></span>\n",
     {nullptr, true}},
    {"horizontal chart line", "   \x1b[32m\xe2\x96\x88\xe2\x96\x88\x1b[0m 2\n",
     chart_open(4) + "<span class=\"tvl-line tvl-chart-line\" style=\"white-space:pre;overflow-wrap:normal;text-align:left;\">"
     "<span class=\"tvl-prefix\"></span><span class=\"tvl-content\" style=\"white-space:pre;overflow-wrap:normal;"
     "text-align:left;\"><span style=\"color:rgb(0,205,0);\"><span style=\"display:inline-block;height:1lh;"
     "line-height:1lh;vertical-align:top;white-space:pre;color:transparent;background-color:rgb(0,205,0);\">"
     "\xe2\x96\x88\xe2\x96\x88</span></span>" + plain(" 2") + "</span></span>\n" + kChartClose,
     {nullptr, false, 1}},
    {"tile chart line", "\x1b[31m\xe2\x96\x88\x1b[0m\n",
     chart_open(1) + "<span class=\"tvl-line tvl-chart-line\" style=\"display:block;white-space:pre;overflow-wrap:normal;"
     "text-align:center;\"><span class=\"tvl-prefix\"></span><span class=\"tvl-content\" style=\"display:"
     "inline-block;white-space:pre;overflow-wrap:normal;text-align:left;\"><span style=\"color:rgb(216,56,56);\">"
     "<span style=\"display:inline-block;height:1lh;line-height:1lh;vertical-align:top;white-space:pre;"
     "color:transparent;background-color:rgb(205,0,0);\">\xe2\x96\x88</span></span></span></span>" + kChartClose,
     {nullptr, false, 3}},
};

const std::string kRuleOpen =
    "<span style=\"display:inline-block;width:1ch;height:1lh;line-height:1lh;vertical-align:top;"
    "color:inherit;-webkit-text-fill-color:transparent;background:";
const std::string kAcross =
    "linear-gradient(to bottom,transparent calc(50% - .045em),currentColor calc(50% - .045em),"
    "currentColor calc(50% + .045em),transparent calc(50% + .045em))";
const std::string kDown =
    "linear-gradient(to right,transparent calc(50% - .045em),currentColor calc(50% - .045em),"
    "currentColor calc(50% + .045em),transparent calc(50% + .045em))";

}  // namespace

// One case shows how fields are read: "unknown selector skipped" sends ESC[38;2;1;2;3m and expects
// bold and italic. After 38;2 is passed over, 1, 2 and 3 are read as parameters of their own; 1
// adds bold, 3 adds italic, and 2 shows nothing.
TEST(Capture, TerminalOutputBecomesMarkup) {
    for (const Case &c : kCases) {
        // In "bad field stops the list", ESC[1;2:3;3m gives bold only: the field 2:3 ends the
        // reading, so the 3 after it never adds italic.
        EXPECT_EQ(translate(c.terminal, c.run), c.html) << c.name;
    }
}

TEST(Capture, OutputDoesNotDependOnHowTheBytesArrive) {
    for (const Case &c : kCases) {
        // Pieces of 1, 2, 3, 5 and 7 bytes cut escape sequences, OSC links and UTF-8 characters at
        // different points, and every split must give the same markup as the whole input.
        for (const std::size_t piece : {1u, 2u, 3u, 5u, 7u}) {
            EXPECT_EQ(translate(c.terminal, c.run, piece), c.html) << c.name << " in pieces of " << piece;
        }
    }
}

// A line the renderer completes before its line feed arrives is written
// then; the page is the one written without that.
TEST(Capture, LinesCompletedEarlyAreTheSame) {
    // Chart cases and cases without a final line feed are passed over. For the rest, all bytes
    // except the line feed are written, the line is completed, and then the line feed follows.
    for (const Case &c : kCases) {
        if (c.run.chart_kind != 0 || !c.terminal.ends_with("\n")) continue;
        Capture capture(c.run);
        capture.feed(std::string_view(c.terminal).substr(0, c.terminal.size() - 1));
        capture.line_complete();
        capture.feed("\n");
        EXPECT_EQ(capture.finish(), c.html) << c.name;
    }
}

// Lines of a list, a quote and a code block, each prefix written many times
// over with the output handed on at every place in between.
TEST(Capture, RepeatedPrefixesKeepTheirLooks) {
    // The cases cover plain list items, indented continuation lines, a magenta marker, quote
    // lines, a quoted item, a code line, and an item with two spaces after its marker.
    const struct {
        std::string terminal;
        std::string html;
    } lines[] = {
        {kCyanDash + " item\n", line(cyan("-") + kSpace, plain("item"))},
        {"  more\n", line(plain("  "), plain("more"))},
        // Magenta is lifted to read on the page.
        {"\x1b[35m-\x1b[0m other\n", line("<span style=\"color:rgb(207,8,207);\">-</span>" + kSpace, plain("other"))},
        {"\x1b[90m>\x1b[0m q\n", line(kGreyMarker + kSpace, plain("q"))},
        {"\x1b[90m>\x1b[0m " + kCyanDash + " qi\n", line(kGreyMarker + kSpace + cyan("-") + kSpace, plain("qi"))},
        {"   \x1b[32mcode\x1b[0m\n", line(plain("   "), "<span style=\"color:rgb(0,205,0);\">code</span>")},
        // The prefix takes one space after the marker.
        {"\x1b[36m-\x1b[0m  two spaces\n", line(cyan("-") + kSpace, plain(" two spaces"))},
    };
    std::string terminal;
    std::string html;
    for (std::size_t i = 0; i < 3000; ++i) {
        // Lines in an order that changes, so that every prefix follows
        // every other one.
        const auto &l = lines[(i * i + i / 7) % std::size(lines)];
        terminal += l.terminal;
        html += l.html;
    }
    // Piece 0 writes everything at once, and 1000 cuts at scattered points. EXPECT_TRUE on ==
    // makes a failure report only the piece size, not both long texts.
    for (const std::size_t piece : {0u, 1u, 7u, 1000u}) {
        EXPECT_TRUE(translate(terminal, {}, piece) == html) << "pieces of " << piece;
    }
}

// In chart kind 2, each grey axis glyph becomes a rule span. The first gets the vertical band
// alone; the second gets the vertical band plus a horizontal band over the left half. The third
// gets a vertical band over the top half plus a horizontal band over the right half, and the
// fourth gets the horizontal band alone.
TEST(Capture, ChartAxisGlyphsAreDrawnLines) {
    const std::string grey = "<span style=\"color:rgb(127,127,127);\">";
    const std::string html = translate("\x1b[90m\xe2\x94\x82\xe2\x94\xa4\xe2\x94\x94\xe2\x94\x80\x1b[0m\n",
                                       {nullptr, false, 2});
    const std::string content = grey + kRuleOpen + kDown + ";\">\xe2\x94\x82</span>" + kRuleOpen + kDown + "," +
                                kAcross + " center left/50% 100% no-repeat;\">\xe2\x94\xa4</span>" + kRuleOpen +
                                kDown + " top left/100% 50% no-repeat," + kAcross +
                                " center right/50% 100% no-repeat;\">\xe2\x94\x94</span>" + kRuleOpen + kAcross +
                                ";\">\xe2\x94\x80</span></span>";
    EXPECT_NE(html.find(content), std::string::npos) << html;
}

TEST(Capture, VerticalChartLinesAlignOnTheAxis) {
    // The first line has four characters before its axis glyph and the second has five; both must
    // come out with four.
    const std::string html = translate("  3 \xe2\x94\xa4x\n     \xe2\x94\x82y\n", {nullptr, false, 2});
    // The second line's axis stands one column right of the first one's:
    // one of its leading spaces goes.
    EXPECT_NE(html.find(kPlain + "  3 " + kRuleOpen), std::string::npos) << html;
    EXPECT_NE(html.find(kPlain + "    " + kRuleOpen), std::string::npos) << html;
    EXPECT_EQ(html.find(kPlain + "     " + kRuleOpen), std::string::npos) << html;
}

TEST(Capture, LongLinesKeepEveryByte) {
    // Each line has a 100000-byte word, fed in 4096-byte pieces, as plain text, in an item, as a
    // link target and text, after a quote marker, as an indented line, and as a link in an item.
    const std::string word(100000, 'w');
    for (const std::string &terminal : {word + "\n", "\x1b[36m-\x1b[0m " + word + "\n", osc_link("http://a/" + word, word) + "\n",
                                        "\x1b[90m>\x1b[0m " + word + "\n", "   " + word + "\n",
                                        "\x1b[36m-\x1b[0m " + osc_link("http://a/" + word, word) + "\n"}) {
        const std::string html = translate(terminal, {}, 4096);
        std::size_t runs = 0;
        // Counts unbroken copies of the word. At least one must exist, and no run may be longer
        // than the word, so no bytes are lost from one copy or repeated where pieces meet.
        for (std::size_t at = html.find(word); at != std::string::npos; at = html.find(word, at + word.size())) ++runs;
        EXPECT_GE(runs, 1u);
        EXPECT_EQ(html.find(std::string(100001, 'w')), std::string::npos);
    }
}

TEST(Capture, TableCellsAreSpansWithoutLines) {
    // Each case writes one cell with capture_put_cell and then a cell of "n"; the output must be
    // the expected markup followed by a bare "n".
    const struct {
        const char *name;
        std::string terminal;
        int32_t default_colour;
        std::string html;
    } cases[] = {
        {"plain text stays bare", "a<b", tavlo::kDefaultColour, "a&lt;b"},
        {"styled text", "x \x1b[1mbold\x1b[0m y", tavlo::kDefaultColour,
         "x <span style=\"color:rgb(220,220,220);font-weight:700;\">bold</span> y"},
        {"default colour", "x \x1b[3mi\x1b[0m", 32,
         "<span style=\"color:rgb(0,205,0);\">x </span><span style=\"color:rgb(0,205,0);font-style:italic;\">i</span>"},
        {"own colour wins", "\x1b[31mr\x1b[0m", 32, "<span style=\"color:rgb(216,56,56);\">r</span>"},
        {"link", osc_link("http://a", "t"), tavlo::kDefaultColour, anchor("http://a", "t")},
        {"refused link", osc_link("javascript:x", "t"), tavlo::kDefaultColour, "t"},
        {"open link and style closed at the end", "\x1b]8;;http://a\x1b\\\x1b[1mt", tavlo::kDefaultColour,
         "<a href=\"http://a\"><span style=\"color:rgb(220,220,220);font-weight:700;\">t</span></a>"},
    };
    // Unstyled text in the theme's default colour stays bare escaped text. Default colour 32
    // paints unstyled text 0,205,0, but the cell's own colour code takes precedence over it. A
    // link or style still open at the cell's end is closed there, so the next cell starts plain.
    for (const auto &c : cases) {
        HtmlCapture capture{};
        AllocatorHooks hooks = tavlo::default_hooks();
        tavlo::Emitter emitter{};
        std::string out;
        const Sink sink{&out, append_write};
        tavlo::capture_prepare(capture, {&hooks, &emitter, tavlo::find_theme(nullptr), false}, &sink);
        tavlo::capture_put_cell(capture, c.terminal, c.default_colour);
        // The next cell starts afresh.
        tavlo::capture_put_cell(capture, "n", tavlo::kDefaultColour);
        EXPECT_EQ(tavlo::output_flush(capture.output), tavlo::Result::ok);
        EXPECT_EQ(out, c.html + "n") << c.name;
        tavlo::capture_release(capture);
    }
}

// A chart goes on from the line the renderer is on: the text before it
// becomes a line of its own and its quote markers start the first chart line.
TEST(Capture, ChartAfterQuotedText) {
    // The quoted text arrives without a line feed, and then the chart begins. Its prefix and
    // content are closed without a line feed before chart_open(6), and its quote marker and space
    // come back as the first content of the chart line.
    HtmlCapture capture{};
    AllocatorHooks hooks = tavlo::default_hooks();
    tavlo::Emitter emitter{};
    std::string out;
    const Sink sink{&out, append_write};
    tavlo::capture_prepare(capture, {&hooks, &emitter, tavlo::find_theme(nullptr), false}, &sink);
    const std::string before = "\x1b[90m>\x1b[0m text";
    const std::string chart_line = "\x1b[32mleft\x1b[0m\n";
    EXPECT_EQ(tavlo::capture_write(capture, before.data(), before.size()), 0);
    tavlo::capture_begin_chart(capture, 1);
    EXPECT_EQ(tavlo::capture_write(capture, chart_line.data(), chart_line.size()), 0);
    tavlo::capture_end_chart(capture);
    EXPECT_EQ(tavlo::output_flush(capture.output), tavlo::Result::ok);
    tavlo::capture_release(capture);
    const std::string marker = kGreyMarker + kSpace;
    EXPECT_EQ(out, "<span class=\"tvl-line\"><span class=\"tvl-prefix\">" + marker +
                       "</span><span class=\"tvl-content\">" + plain("text") + "</span></span>" + chart_open(6) +
                       "<span class=\"tvl-line tvl-chart-line\" style=\"white-space:pre;overflow-wrap:normal;"
                       "text-align:left;\"><span class=\"tvl-prefix\"></span><span class=\"tvl-content\" style=\""
                       "white-space:pre;overflow-wrap:normal;text-align:left;\">" +
                       "<span style=\"color:rgb(127,127,127);\">&gt;</span>" + plain(" ") +
                       "<span style=\"color:rgb(0,205,0);\">left</span></span></span>\n" + kChartClose);
}

namespace {

// The escaped form of `text` as the page must hold it.
std::string escaped(std::string_view text) {
    // Maps the five markup characters to their entities and copies every other byte, giving the
    // reference the output tests compare against.
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '"': out += "&#34;"; break;
        case '&': out += "&amp;"; break;
        case '\'': out += "&#39;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

// All 256 byte values in order. With text_only set, ESC, line feed and carriage return are left
// out, leaving 253 bytes.
std::string every_byte(bool text_only) {
    std::string bytes;
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        if (text_only && (c == '\x1b' || c == '\n' || c == '\r')) continue;
        bytes += c;
    }
    return bytes;
}

}  // namespace

// Text is escaped in place while the page's buffer has room for it and piece
// by piece, with the buffer handed on, once it has not: either way every byte
// is its entity or itself.
TEST(Capture, EveryByteOfTextIsEscapedWhereverTheBufferStands) {
    const std::string text = every_byte(false);
    // The buffer starts empty, with 100 bytes, with 300 bytes short of the flush size, with 1 byte
    // short, or with 10 bytes over. The last case sets held so nothing is handed on before the
    // final flush.
    for (const std::size_t before : {std::size_t{0}, std::size_t{100}, tavlo::kOutputFlushSize - 300,
                                     tavlo::kOutputFlushSize - 1, tavlo::kOutputFlushSize + 10}) {
        AllocatorHooks hooks = tavlo::default_hooks();
        tavlo::Emitter emitter{};
        std::string out;
        const Sink sink{&out, append_write};
        tavlo::HtmlOutput output{};
        // The buffer allocates through these hooks, and the escaping functions report to this
        // emitter.
        output.bytes.use(hooks);
        output.emitter = &emitter;
        output.sink = &sink;
        output.held = before > tavlo::kOutputFlushSize;  // a chart keeps it all
        const std::string filler(before, 'f');
        tavlo::output_put(output, filler);
        tavlo::output_escaped(output, text);
        tavlo::output_escaped(output, text.substr(0, 40));
        // held is cleared so the final flush hands everything to the sink. The sink must then hold
        // the filler followed by both escaped texts, in order and unchanged.
        output.held = false;
        EXPECT_EQ(tavlo::output_flush(output), tavlo::Result::ok);
        EXPECT_EQ(out, filler + escaped(text) + escaped(text.substr(0, 40))) << before << " bytes before";
        tavlo::output_release(output);
    }
}

// Line text of every length up to past two blocks of sixteen bytes, with a
// markup character, a control byte, a byte from 0x80 up or a byte that ends
// the text at every place, and a markup character after it: the bytes
// before an end are taken and escaped, none after it.
TEST(Capture, LineTextIsEscapedUpToItsEnd) {
    // Lines of 1 to 40 bytes of 'a', with one special byte at every position and a '>' three bytes
    // after it where the line is long enough.
    for (std::size_t length = 1; length <= 40; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
            for (const char special : {'<', '&', '"', '\'', '>', '\n', '\r', '\x1b', 'z', '\t', '\x01', '\x7f', '\xc3'}) {
                std::string text(length, 'a');
                text[at] = special;
                if (at + 3 < length) text[at + 3] = '>';
                // Into an output that must grow for it, and into one with
                // room for every byte as an entity.
                for (const bool room : {false, true}) {
                    AllocatorHooks hooks = tavlo::default_hooks();
                    tavlo::Emitter emitter{};
                    tavlo::HtmlOutput output{};
                    output.bytes.use(hooks);
                    output.emitter = &emitter;
                    if (room) {
                        // The reserve gives room beyond the 200 bytes that 40 five-byte entities
                        // would need; the other pass starts with no room, so the buffer must grow.
                        ASSERT_EQ(output.bytes.reserve(1024, 1024), tavlo::Result::ok);
                    }
                    const std::size_t taken = tavlo::output_escaped_line_text(output, text.data(), text.size());
                    // Only line feed, carriage return and ESC end the text; tab, 0x01, 0x7f and
                    // 0xc3 are taken and copied as they are. For a length of 10 with a carriage
                    // return at position 4, 4 bytes are taken and the output is "aaaa"; the '>' at
                    // position 7 is neither taken nor written.
                    const bool ends = special == '\n' || special == '\r' || special == '\x1b';
                    const std::size_t expected = ends ? at : length;
                    EXPECT_EQ(taken, expected) << length << " " << at << " " << int(special) << " " << room;
                    EXPECT_EQ(std::string(output.bytes.view()), escaped(text.substr(0, expected)))
                        << length << " " << at << " " << int(special) << " " << room;
                    tavlo::output_release(output);
                }
            }
        }
    }
}

// Captured text of every byte value, with escape sequences and UTF-8
// characters cut between the pieces it arrives in.
TEST(Capture, TextRunsAreEscapedHoweverThePiecesFall) {
    // Every byte value except ESC, line feed and carriage return, written once in bold and once in
    // red, with two multibyte UTF-8 characters between the two runs.
    const std::string text = every_byte(true);
    // On a line without a prefix, after a list marker and after quote
    // markers and indentation.
    for (const std::string &prefix : {std::string(), kCyanDash + " ", std::string("  \x1b[90m>\x1b[0m ")}) {
        const std::string terminal = prefix + "\x1b[1m" + text + "\x1b[0m \xe6\x97\xa5\xe6\x9c\xac \x1b[31m" + text +
                                     "\x1b[0m\n";
        const std::string whole = translate(terminal);
        // The whole-input result must hold the escaped text as one unbroken run, and every piece
        // size must reproduce it exactly.
        EXPECT_NE(whole.find(escaped(text)), std::string::npos) << whole;
        for (const std::size_t piece : {1u, 2u, 3u, 7u, 64u}) {
            EXPECT_EQ(translate(terminal, {}, piece), whole) << "pieces of " << piece << " after " << prefix;
        }
    }
}

// Escape sequences cut at every place, arriving whole, and sequences the
// capture does not know.
TEST(Capture, SequencesCutAnywhereReadTheSame) {
    // A mix of sequences: bold and colour parameters, a list-marker-like dash in mid-line, a
    // 256-colour code, an empty reset, an erase-line code and a character-set code. It also has
    // two links, one ended by ESC backslash and one by BEL.
    const std::string terminal = "a\x1b[1;34mb\x1b[0m" + kCyanDash + "c\x1b[38;5;196md\x1b[m\x1b[2Ke\x1b(Bf" +
                                 osc_link("http://a", "g") + "\x1b]8;;http://b\x07h\x1b]8;;\x07i\n";
    const std::string whole = translate(terminal);
    // Every split point divides the input into two writes, and each split must give the same
    // markup as writing it whole.
    for (std::size_t cut = 1; cut < terminal.size(); ++cut) {
        Capture capture({});
        capture.feed(std::string_view(terminal).substr(0, cut));
        capture.feed(std::string_view(terminal).substr(cut));
        EXPECT_EQ(capture.finish(), whole) << "cut at " << cut;
    }
}
