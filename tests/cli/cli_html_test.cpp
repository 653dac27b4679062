// HTML pages from the executable: the detected title and the head settings
// the tool passes on.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <tuple>

#include "subprocess.h"

namespace {

using tavlo_test::read_file;
using tavlo_test::run_tavlo;
using tavlo_test::TempDir;

// Runs the executable on Markdown input and checks the HTML page it writes: the title taken from
// the first heading, the head settings for width, fonts and an empty title, HTML chosen from an
// output file's extension, and the font faces embedded as base64. Each test compares whole pages,
// or slices cut out by between, so the checks depend on the exact markup text. kDocument is a
// fixture whose page title is expected to be "Streaming check".
const std::string kDocument = std::string(TAVLO_FIXTURES) + "/cli/streaming.md";

// Returns the text after the first open up to the next close, e.g. between("<title>a</title>",
// "<title>", "</title>") gives "a". A missing marker yields a "(missing ...)" string rather than
// failing, so the comparison fails and shows which marker was absent, while an empty slice stays a
// real empty title.
std::string between(const std::string &text, const std::string &open, const std::string &close) {
    const std::size_t start = text.find(open);
    if (start == std::string::npos) return "(missing " + open + ")";
    // The search for close starts past open, so close is never matched inside open itself.
    const std::size_t end = text.find(close, start + open.size());
    if (end == std::string::npos) return "(missing " + close + ")";
    return text.substr(start + open.size(), end - start - open.size());
}

// One title case: the input fed on stdin and the exact text expected between the title tags, where
// tvl is the title the page gets when the input starts with no qualifying heading.
struct HtmlTitleCase {
    const char *name;
    std::string input;
    std::string title;  // as it appears in the head
};

// Title detection consumes input before rendering starts; the page must be
// byte for byte the page rendered from the same title given with -T, which
// reads nothing ahead.
TEST(CliHtml, DetectedTitleLosesNoInput) {
    // Headings qualify with up to three leading spaces, closing hashes are stripped, and a closing
    // hash glued to text is kept. A hash glued to a letter, seven hashes, four spaces or a tab of
    // indent, or a paragraph first all leave the title at tvl. A lone hash gives an empty title.
    const HtmlTitleCase cases[] = {
        {"indented level 2 with closing hashes", "\n\n  ## Heading ##\n\nBody text.\n", "Heading"},
        {"hash glued to a letter", "#x is not a heading\n", "tvl"},
        {"seven hashes", "####### seven\n\npara\n", "tvl"},
        {"four spaces", "    # code\n", "tvl"},
        {"leading tab", "\t# code\n", "tvl"},
        {"glued closing hash", "# Title#\n", "Title#"},
        {"hashes only", "# ###\n", "###"},
        {"lone hash", "#", ""},
        {"paragraph first", "Intro\n# Later\n", "tvl"},
        {"escaped in the head", "# A & <b> \"q\"\n", "A &amp; &lt;b&gt; &#34;q&#34;"},
        {"the whole document", read_file(kDocument), "Streaming check"},
    };
    for (const HtmlTitleCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto detected = run_tavlo({"--html"}, c.input);
        ASSERT_EQ(detected.status, 0) << detected.err;
        EXPECT_EQ(between(detected.out, "<title>", "</title>"), c.title);
        // For the tvl cases the same word is passed back with -T. Otherwise the title is cut from
        // the detected page itself, so the second run tests only that detection consumed no input.
        const std::string given_title = c.title == "tvl" ? "tvl" : between(detected.out, "<title>", "</title>");
        // Only plain titles can be given back unchanged.
        if (given_title.find('&') != std::string::npos) continue;
        const auto given = run_tavlo({"--html", "-T", given_title}, c.input);
        EXPECT_EQ(given.status, 0);
        // Any byte difference means detection swallowed or reordered some of the input.
        EXPECT_EQ(detected.out, given.out);
    }
}

// An empty --title= gives an empty title even though the input has a heading. -w 50 sets the
// content max width to 50ch when no HTML width is given. --html-content-width overrides it
// whatever the order, and 70.4 is shown as 70ch.
TEST(CliHtml, HtmlHeadSettings) {
    const auto empty_title = run_tavlo({"--html", "--title="}, "# Not used\n");
    EXPECT_EQ(between(empty_title.out, "<title>", "</title>"), "");
    const auto from_width = run_tavlo({"--html", "-w", "50"}, "text\n");
    EXPECT_NE(from_width.out.find("--tvl-content-max-width:50ch;"), std::string::npos);
    const auto given_width = run_tavlo({"-w", "50", "--html-content-width", "70.4", "--html"}, "text\n");
    EXPECT_NE(given_width.out.find("--tvl-content-max-width:70ch;"), std::string::npos);
    const auto fonts = run_tavlo({"--html"}, "text\n");
    EXPECT_NE(fonts.out.find("body{color:rgb(220,220,220);font-family:\"JetBrains Mono\",monospace;"),
              std::string::npos);
}

// An output path ending in .HTML, in any case, switches to HTML with a warning on stderr. The file
// must equal what --html writes to stdout for the same input.
TEST(CliHtml, InferredFromTheOutputPath) {
    TempDir dir;
    const auto html = run_tavlo({kDocument, "-o", dir.file("page.HTML")});
    EXPECT_EQ(html.status, 0);
    EXPECT_EQ(html.err, "tavlo: warning: inferring --html from output path " + dir.file("page.HTML") + "\n");
    // rfind at position 0 checks only that the file starts with the doctype line.
    EXPECT_EQ(dir.read("page.HTML").rfind("<!doctype html>\n", 0), 0u);
    EXPECT_EQ(dir.read("page.HTML"), run_tavlo({"--html", kDocument}).out);
}

// Standard padded base64: each group of three bytes becomes four characters. For example, the
// single byte 'M' (0x4D) gives value 0x4D0000, indexes 19 and 16 ("TQ"), and two '=' for the
// missing bytes.
std::string base64(const std::string &bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // The cast through unsigned char keeps bytes above 0x7F from sign-extending into the high
        // bits.
        unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) value |= static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[value >> 18 & 63];
        out += kAlphabet[value >> 12 & 63];
        out += i + 1 < bytes.size() ? kAlphabet[value >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[value & 63] : '=';
    }
    return out;
}

// The page carries the faces kept in the repository, byte for byte, upright
// then italic, each for its regular weight only (bold is the browser's
// emboldened face).
TEST(CliHtml, EmbeddedFontFaces) {
    const std::string fonts = std::string(TAVLO_SOURCE_DIR) + "/lib/html/fonts/";
    const std::string upright = base64(read_file(fonts + "JetBrainsMono-Regular.woff2"));
    const std::string italic = base64(read_file(fonts + "JetBrainsMono-Italic.woff2"));
    // A size floor keeps an empty or truncated font file from making the expected rules trivially
    // small.
    ASSERT_GT(upright.size(), 1000u);
    std::string rules;
    // The expected style text has one @font-face rule per face, upright first, both at weight 400.
    // It must fill the style block exactly, up to the :root rule.
    for (const auto &[data, weight, style] :
         {std::tuple{upright, "400", "normal"}, {italic, "400", "italic"}}) {
        rules += std::string("@font-face{font-family:\"JetBrains Mono\";src:url(data:font/woff2;base64,") + data +
                 ") format('woff2');font-weight:" + weight + ";font-style:" + style + ";font-display:block;}\n";
    }
    const auto page = run_tavlo({"--html"}, "text\n");
    ASSERT_EQ(page.status, 0) << page.err;
    EXPECT_EQ(between(page.out, "<style>\n", ":root{"), rules);
}

}  // namespace
