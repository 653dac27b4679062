// Tables in HTML pages: alignments, header, wire modes, quoted and indented
// tables with their prefix, and cell text through the page's translation.
#include <gtest/gtest.h>

#include <string>

#include "html_harness.h"

using namespace html_test;

namespace {

// A single plain space in the default theme's text colour, as written between a quote marker and
// the text.
const std::string kPlainSpace = "<span style=\"color:rgb(220,220,220);\"> </span>";
// The default theme's quote marker: an escaped ">" in colour 127,127,127.
const std::string kMarker = "<span style=\"color:rgb(127,127,127);\">&gt;</span>";

// Builds one table cell with its alignment style, so cell("td", "right", "2") gives <td
// style="text-align:right;">2</td>.
std::string cell(const char *tag, const char *align, const std::string &content) {
    return std::string("<") + tag + " style=\"text-align:" + align + ";\">" + content + "</" + tag + ">";
}

// One table case; when adjust is empty, the case renders with default options.
struct Case {
    const char *name;
    std::string markdown;
    std::string body;
    Adjust adjust = {};
};

}  // namespace

// Expected whole bodies. A column without colons aligns left, and a table with no delimiter row
// has only a tbody. TABLE_WIRE_SPACE changes the class to tvl-table-space. Quoted or indented
// tables sit in a tvl-table-block div whose prefix repeats one marker and space per quote level,
// or two spaces for a list item. Cell text keeps Markdown styling but escapes raw tags and the
// href quotes.
TEST(HtmlTable, Markup) {
    const Case cases[] = {
        {"four alignments", "| l | r | c | n |\n|:--|--:|:-:|---|\n| 1 | 2 | 3 | 4 |\n",
         "<table class=\"tvl-table tvl-table-bordered\"><thead><tr>" + cell("th", "left", "l") +
             cell("th", "right", "r") + cell("th", "center", "c") + cell("th", "left", "n") +
             "</tr></thead><tbody><tr>" + cell("td", "left", "1") + cell("td", "right", "2") +
             cell("td", "center", "3") + cell("td", "left", "4") + "</tr></tbody></table>\n\n"},
        {"without header", "| a |\n| b |\n",
         "<table class=\"tvl-table tvl-table-bordered\"><tbody><tr>" + cell("td", "left", "a") + "</tr><tr>" +
             cell("td", "left", "b") + "</tr></tbody></table>\n\n"},
        {"space wire", "| a |\n|---|\n| b |\n",
         "<table class=\"tvl-table tvl-table-space\"><thead><tr>" + cell("th", "left", "a") +
             "</tr></thead><tbody><tr>" + cell("td", "left", "b") + "</tr></tbody></table>\n\n",
         [](RendererOptions &o) { o.table_wire = TABLE_WIRE_SPACE; }},
        {"quoted", "> | a |\n> |---|\n> | b |\n",
         "<div class=\"tvl-table-block\"><span class=\"tvl-prefix\">" + kMarker + kPlainSpace +
             "</span><table class=\"tvl-table tvl-table-bordered\"><thead><tr>" + cell("th", "left", "a") +
             "</tr></thead><tbody><tr>" + cell("td", "left", "b") + "</tr></tbody></table>\n</div>\n"},
        {"three quotes deep", "> > > | a |\n> > > |---|\n> > > | b |\n",
         "<div class=\"tvl-table-block\"><span class=\"tvl-prefix\">" + kMarker + kPlainSpace + kMarker +
             kPlainSpace + kMarker + kPlainSpace +
             "</span><table class=\"tvl-table tvl-table-bordered\"><thead><tr>" + cell("th", "left", "a") +
             "</tr></thead><tbody><tr>" + cell("td", "left", "b") + "</tr></tbody></table>\n</div>\n"},
        {"in a list item", "- item\n\n  | a |\n  |---|\n  | b |\n",
         "<span class=\"tvl-line\"><span class=\"tvl-prefix\"><span style=\"color:rgb(0,205,205);\">-</span>" +
             kPlainSpace + "</span><span class=\"tvl-content\"><span style=\"color:rgb(220,220,220);\">item</span>"
             "</span></span>\n\n<div class=\"tvl-table-block\"><span class=\"tvl-prefix\"><span style=\"color:"
             "rgb(220,220,220);\">  </span></span><table class=\"tvl-table tvl-table-bordered\"><thead><tr>" +
             cell("th", "left", "a") + "</tr></thead><tbody><tr>" + cell("td", "left", "b") +
             "</tr></tbody></table>\n</div>\n"},
        {"inline Markdown and markup in cells", "| h |\n|---|\n| **b** `c` [x](http://a/?q=\"1\") <i>&amp; |\n",
         "<table class=\"tvl-table tvl-table-bordered\"><thead><tr>" + cell("th", "left", "h") +
             "</tr></thead><tbody><tr>" +
             cell("td", "left",
                  "<span style=\"color:rgb(229,229,229);font-weight:700;\">b</span> <span style=\"color:rgb(207,8,207);"
                  "\">c</span> <a href=\"http://a/?q=&#34;1&#34;\"><span style=\"color:rgb(59,156,255);font-weight:700;"
                  "text-decoration:underline;\">x</span></a> &lt;i&gt;&amp;") +
             "</tr></tbody></table>\n\n"},
        // ayu-light is a light theme: on its white page the default colour
        // is dark and the quote text colour 65 (95,135,95) is darkened to
        // read at 4.5:1.
        {"quoted data cells take the quote text colour", "> | h |\n> |---|\n> | *e* f |\n",
         "<div class=\"tvl-table-block\"><span class=\"tvl-prefix\"><span style=\"color:rgb(108,108,108);\">&gt;</span>"
         "<span style=\"color:rgb(34,34,34);\"> </span></span><table class=\"tvl-table tvl-table-bordered\"><thead><tr>" + cell("th", "left", "h") +
             "</tr></thead><tbody><tr>" +
             cell("td", "left",
                  "<span style=\"color:rgb(93,120,120);font-style:italic;\">e</span><span style=\"color:rgb(89,127,89);"
                  "\"> f</span>") +
             "</tr></tbody></table>\n</div>\n",
         [](RendererOptions &o) { o.theme = "ayu-light"; }},
        {"boring", "> | h |\n> |---|\n> | *e* |\n",
         "<div class=\"tvl-table-block\"><span class=\"tvl-prefix\"><span style=\"color:rgb(0,0,0);\">&gt;</span>"
         "<span style=\"color:rgb(0,0,0);\"> </span></span><table class=\"tvl-table tvl-table-bordered\"><thead><tr>" +
             cell("th", "left", "h") + "</tr></thead><tbody><tr>" +
             cell("td", "left", "<span style=\"color:rgb(0,0,0);font-style:italic;\">e</span>") +
             "</tr></tbody></table>\n</div>\n",
         [](RendererOptions &o) { o.boring = 1; }},
    };
    // Each case checks the exact body and the balance and escaping of the whole page.
    for (const Case &c : cases) {
        const Page page = render_page(c.markdown, c.adjust);
        ASSERT_EQ(page.status, STATUS_OK) << c.name << ": " << page.error;
        EXPECT_EQ(body_of(page.bytes), c.body) << c.name;
        EXPECT_EQ(markup_fault(page.bytes), "") << c.name;
    }
}

// A table after a paragraph comes after its blank line, and the blank line after the table stays
// between it and the next paragraph.
TEST(HtmlTable, BlocksAroundATable) {
    const Page page = render_page("para\n\n| a |\n|---|\n| b |\n\nafter\n");
    const std::string table = "<table class=\"tvl-table tvl-table-bordered\"><thead><tr>" + cell("th", "left", "a") +
                              "</tr></thead><tbody><tr>" + cell("td", "left", "b") + "</tr></tbody></table>\n";
    EXPECT_EQ(body_of(page.bytes), "<span style=\"color:rgb(220,220,220);\">para</span>\n\n" + table +
                                       "\n<span style=\"color:rgb(220,220,220);\">after</span>\n");
}

// The input has a centred and a right-aligned column, a row with fewer cells than the header, and
// a quoted table followed directly by an unquoted line. Reads of 1, 2 and 5 bytes must give the
// page of a single read.
TEST(HtmlTable, PageDoesNotDependOnReadSizes) {
    const std::string markdown = "# T\n\n| a | b |\n|:-:|--:|\n| **x** | y |\n| z |\n\n> | q |\n> |---|\n> | w |\ntext\n";
    const std::string whole = render_page(markdown).bytes;
    ASSERT_EQ(markup_fault(whole), "");
    for (const std::size_t read_size : {1u, 2u, 5u}) {
        EXPECT_EQ(render_page(markdown, {}, nullptr, read_size).bytes, whole) << read_size;
    }
}

// One 100000-byte cell must appear whole, and must not appear with one more 'k', so no byte is
// lost, split off or repeated.
TEST(HtmlTable, LongCellKeepsEveryByte) {
    const std::string run(100000, 'k');
    const Page page = render_page("| h |\n|---|\n| " + run + " |\n");
    ASSERT_EQ(page.status, STATUS_OK) << page.error;
    EXPECT_NE(page.bytes.find(run), std::string::npos);
    EXPECT_EQ(page.bytes.find(run + "k"), std::string::npos);
}

TEST(HtmlTable, CellTextNeverBecomesMarkup) {
    // A cell holding a CSI colour sequence, an OSC 8 hyperlink and a raw <b> tag.
    const Page page = render_page("| h |\n|---|\n| \x1b[31mred \x1b]8;;http://evil/\x1b\\x <b> |\n");
    ASSERT_EQ(page.status, STATUS_OK) << page.error;
    const std::string body = body_of(page.bytes);
    EXPECT_EQ(markup_fault(page.bytes), "");
    EXPECT_EQ(body.find('\x1b'), std::string::npos) << body;
    EXPECT_EQ(body.find("<a "), std::string::npos) << body;
    // The cell must not be written in colour 205,0,0.
    EXPECT_EQ(body.find("rgb(205,0,0)"), std::string::npos) << body;
    // The ESC byte is shown as its picture character, with the text "[31mred" after it kept as
    // text.
    EXPECT_NE(body.find("\xe2\x90\x9b[31mred"), std::string::npos) << body;
    EXPECT_NE(body.find("&lt;b&gt;"), std::string::npos) << body;
}
