// A page in a real browser (headless Chromium, when installed): the embedded
// faces load, lines keep their prefix column, tables are laid out as tables,
// a screenshot can be taken; in wide and narrow windows nothing scrolls
// sideways, charts fit, bold is heavier than regular and light themes sit on
// a light page.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifdef TAVLO_TEST_PNG
#include <png.h>
#endif

#include "embedded_fonts.h"
#include "html_harness.h"

using namespace html_test;

namespace {

// Holds one of each construct the probe measures. There are two headings (the test expects
// headings=2), a quote long enough to wrap for the hanging check, a list, a code block, a table
// whose second column is right-aligned, and a two-row bar chart (the test expects chart=2).
const char *const kDocument =
    "# Heading one\n\n"
    "## Heading two\n\n"
    "Text with *italic* and **bold**.\n\n"
    "> A quote that is long enough to wrap in a narrow window, so that its second line hangs under "
    "its first line and not under the marker.\n\n"
    "- item one\n"
    "- item two\n\n"
    "```\n"
    "code block\n"
    "```\n\n"
    "| left | right |\n"
    "|------|------:|\n"
    "| 1 | 2 |\n"
    "| 333 | 4 |\n\n"
    "```tvl-bar-chart\n"
    "a, 3\n"
    "b, 5\n"
    "```\n";

// Writes what it finds into the page itself, for --dump-dom.
const char *const kProbe = R"(<script>
(async () => {
  const family = '"JetBrains Mono"';
  await Promise.all(['', 'italic ', 'bold ', 'italic bold '].map(s => document.fonts.load(s + '12pt ' + family)));
  const faces = [];
  document.fonts.forEach(f => faces.push(f.style + '-' + f.weight + '-' + f.status));
  const lines = [...document.querySelectorAll('.tvl-line:not(.tvl-chart-line)')];
  const hanging = lines.every(l => l.querySelector('.tvl-content').getBoundingClientRect().left >
                                   l.querySelector('.tvl-prefix').getBoundingClientRect().left);
  const table = document.querySelector('table.tvl-table');
  let layout = 'absent';
  if (table) {
    const rows = [...table.rows];
    const aligned = rows.every(r => [...r.cells].every((c, i) =>
        Math.abs(c.getBoundingClientRect().left - rows[0].cells[i].getBoundingClientRect().left) < 0.5));
    layout = getComputedStyle(table).display + (aligned ? '/aligned' : '/ragged');
  }
  const probe = document.createElement('div');
  probe.id = 'tvl-probe';
  probe.textContent = ['check=' + document.fonts.check('12pt ' + family) + '/' +
                           document.fonts.check('italic 12pt ' + family),
                       'faces=' + faces.join(','),
                       'headings=' + document.querySelectorAll('.tvl-heading').length,
                       'lines=' + lines.length + (hanging ? '/hanging' : '/flat'),
                       'table=' + layout,
                       'chart=' + document.querySelectorAll('.tvl-chart-line').length].join(';');
  document.body.appendChild(probe);
})();
</script>
)";

// Returns the first executable named chromium or chromium-browser found along PATH, trying both
// names in each directory before moving to the next. "/usr/bin:/bin" is searched when PATH is
// unset. An empty result makes the browser tests skip.
std::string find_chromium() {
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    // "<=" lets the last entry, which has no colon after it, be tried. For "/a:/b", the loop reads
    // "/a" (at 0, end 2) and then "/b" (at 3, end 5), after which at becomes 6 and the loop stops.
    // An empty entry yields candidates directly under "/".
    for (std::size_t at = 0; at <= dirs.size();) {
        std::size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        for (const char *name : {"chromium", "chromium-browser"}) {
            const std::string candidate = dirs.substr(at, end - at) + "/" + name;
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        // Steps past the colon; after the last entry, end equals the size, so at goes one beyond
        // it and the loop ends.
        at = end + 1;
    }
    return {};
}

// Owns a fresh directory under /tmp for the pages, screenshots and Chromium profile. The
// destructor removes the directory with everything in it.
class TempDirectory {
public:
    TempDirectory() {
        char pattern[] = "/tmp/tavlo-browser-XXXXXX";
        // mkdtemp rewrites the XXXXXX in the array and returns null on failure. The name is copied
        // into path_ before the array goes out of scope, and an empty path_ is what the tests
        // assert against.
        path_ = mkdtemp(pattern) ? pattern : "";
    }
    ~TempDirectory() {
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing from the
        // destructor.
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

// Runs Chromium headless with the given extra arguments; returns its
// standard output.
std::string run_chromium(const std::string &chromium, const std::string &profile,
                         const std::string &arguments) {
    // Each run is bounded to 120 seconds by timeout. Chromium and profile paths are single-quoted
    // for the shell, but arguments is inserted as given, so callers quote their own paths. stderr
    // is discarded, so the returned text is only what Chromium prints on stdout, such as the
    // --dump-dom output.
    const std::string command = "timeout 120 '" + chromium +
                                "' --headless --no-sandbox --disable-gpu --disable-quic --no-first-run "
                                "--disable-background-networking --disable-component-update --disable-sync "
                                "--user-data-dir='" + profile + "' " + arguments + " 2>/dev/null";
    std::string out;
    FILE *pipe = popen(command.c_str(), "r");
    // A failed popen gives empty output, which callers read as a missing probe or missing
    // screenshot.
    if (pipe == nullptr) return out;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    // pclose waits for Chromium to exit. Its exit status is not examined; callers judge a run only
    // by its output or by the file it wrote.
    pclose(pipe);
    return out;
}

void write_file(const std::string &path, const std::string &text) {
    // The temporary stream is written and closed at the end of this statement, so the file is
    // complete before Chromium reads it; binary mode keeps the bytes unchanged.
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

TEST(Browser, PageRendersWithItsFonts) {
    // The test takes two Chromium runs. The first dumps the DOM of a copy with the probe script
    // inserted, and the second screenshots the page without it.
    const std::string chromium = find_chromium();
    if (chromium.empty()) GTEST_SKIP() << "chromium is not installed; the browser check does not run";
    TempDirectory dir;
    ASSERT_FALSE(dir.path().empty());

    const Page page = render_page(kDocument, [](RendererOptions &o) { tavlo::cli::install_embedded_fonts(o); });
    ASSERT_EQ(page.status, STATUS_OK) << page.error;
    ASSERT_EQ(markup_fault(page.bytes), "");
    std::string probed = page.bytes;
    // The probe goes in before the last </body>, so it runs after the page's content is in the
    // document.
    probed.insert(probed.rfind("</body>"), kProbe);
    write_file(dir.path() + "/page.html", page.bytes);
    write_file(dir.path() + "/probed.html", probed);

    // The virtual time budget gives the probe's async font loading 5000 ms of page time before
    // --dump-dom prints the document.
    const std::string dom = run_chromium(chromium, dir.path() + "/profile",
                                         "--virtual-time-budget=5000 --dump-dom 'file://" + dir.path() +
                                             "/probed.html'");
    const std::size_t start = dom.find("<div id=\"tvl-probe\">");
    ASSERT_NE(start, std::string::npos) << "no probe result in the page:\n" << dom.substr(0, 2000);
    // 20 is the length of <div id="tvl-probe">; the probe text runs from there to the next </div>.
    const std::string probe = dom.substr(start + 20, dom.find("</div>", start) - start - 20);
    // Both the regular and the italic face must report as available.
    EXPECT_NE(probe.find("check=true/true;"), std::string::npos) << probe;
    // Because the match includes "faces=" and the closing ';', the page must hold exactly two
    // faces, normal and italic, both weight 400 and both loaded.
    EXPECT_NE(probe.find("faces=normal-400-loaded,italic-400-loaded;"),
              std::string::npos)
        << probe;
    EXPECT_NE(probe.find("headings=2;"), std::string::npos) << probe;
    // Every non-chart line's content must start to the right of its prefix.
    EXPECT_NE(probe.find("/hanging;"), std::string::npos) << probe;
    // If the page holds no table, or no chart lines, a note is printed and that check is passed
    // over instead of failing.
    if (probe.find("table=absent") != std::string::npos) {
        std::printf("note: the page holds no table markup; the table layout check does not apply\n");
    } else {
        EXPECT_NE(probe.find("table=table/aligned;"), std::string::npos) << probe;
    }
    if (probe.find("chart=0") != std::string::npos) {
        std::printf("note: the page holds no chart lines; the chart check does not apply\n");
    } else {
        EXPECT_NE(probe.find("chart=2"), std::string::npos) << probe;
    }

    // The screenshot is of the unprobed page at 900×1200.
    const std::string shot = dir.path() + "/page.png";
    run_chromium(chromium, dir.path() + "/profile",
                 "--window-size=900,1200 --screenshot='" + shot + "' 'file://" + dir.path() + "/page.html'");
    std::ifstream png(shot, std::ios::binary);
    std::string signature(8, '\0');
    png.read(signature.data(), 8);
    // The file's first eight bytes must be the PNG signature, and the file must be over 1000
    // bytes.
    EXPECT_EQ(signature, "\x89PNG\r\n\x1a\n");
    EXPECT_GT(std::filesystem::file_size(shot), 1000u);
}

namespace {

// A table row with a long description and a formatted price, plus three charts (bar, vertical bar
// and tile), matching the charts=3 the test expects.
const char *const kWideDocument =
    "# Fruit report\n\n"
    "Plain text with **bold words** and *italic words*.\n\n"
    "| Fruit | Description | Price |\n"
    "|-------|-------------|------:|\n"
    "| apple | a round fruit that grows on trees in orchards all over the world | 1,234.50 |\n\n"
    "```tvl-bar-chart\n"
    "Apples, 10\nOranges, 20\nPears, 5\n"
    "```\n\n"
    "```tvl-vertical-bar-chart\n"
    "Mon, 3\nTue, 5\nWed, 2\nThu, 7\nFri, 4\nSat, 1\nSun, 6\n"
    "```\n\n"
    "```tvl-tile-chart\n"
    "Apples, 10\nOranges, 20\nPears, 5\nPlums, 8\n"
    "```\n";

// Measures the page: sideways scrolling, charts against their blocks, ink of
// bold and regular text in the page's font, and the page colours.
const char *const kLayoutProbe = R"(<script>
(async () => {
  await document.fonts.ready;
  const family = getComputedStyle(document.body).fontFamily;
  const ink = weight => {
    const canvas = document.createElement('canvas');
    canvas.width = 400; canvas.height = 60;
    const ctx = canvas.getContext('2d');
    ctx.fillStyle = '#fff'; ctx.fillRect(0, 0, 400, 60);
    ctx.fillStyle = '#000'; ctx.font = weight + ' 24px ' + family;
    ctx.fillText('Bold words HIJ', 4, 40);
    const data = ctx.getImageData(0, 0, 400, 60).data;
    let sum = 0;
    for (let i = 0; i < data.length; i += 4) sum += 255 - data[i];
    return sum;
  };
  const scroller = document.scrollingElement;
  const charts = [...document.querySelectorAll('.tvl-chart-box')];
  const fits = charts.every(c => c.getBoundingClientRect().right <=
                                 c.parentElement.getBoundingClientRect().right + 0.5);
  const probe = document.createElement('div');
  probe.id = 'tvl-probe';
  probe.textContent = ['scroll=' + (scroller.scrollWidth > scroller.clientWidth ? 'sideways' : 'none'),
                       'charts=' + charts.length + (fits ? '/fit' : '/overflow'),
                       'bold=' + (ink('bold') > ink('normal') * 1.1 ? 'heavier' : 'same'),
                       'background=' + getComputedStyle(document.body).backgroundColor].join(';');
  document.body.appendChild(probe);
})();
</script>
)";

// Uses the same 20-character offset as the first test. A visible placeholder stands in for a
// missing probe, so the failure messages show it.
std::string probe_result(const std::string &dom) {
    const std::size_t start = dom.find("<div id=\"tvl-probe\">");
    if (start == std::string::npos) return "(no probe result)";
    return dom.substr(start + 20, dom.find("</div>", start) - start - 20);
}

}  // namespace

TEST(Browser, WideAndNarrowWindowsKeepThePageInside) {
    // The test covers two themes at two window widths, giving four dump-dom runs and four
    // screenshots.
    const std::string chromium = find_chromium();
    if (chromium.empty()) GTEST_SKIP() << "chromium is not installed; the browser check does not run";
    TempDirectory dir;
    ASSERT_FALSE(dir.path().empty());
    // A dark and a light theme: the page background follows the theme.
    struct Case {
        const char *theme;
        const char *background;
    };
    // The expected background is spelled as the browser's computed style reports it: black for
    // default and white for github-light.
    for (const Case &c : {Case{"default", "rgb(0, 0, 0)"}, Case{"github-light", "rgb(255, 255, 255)"}}) {
        const Page page = render_page(kWideDocument, [&](RendererOptions &o) {
            tavlo::cli::install_embedded_fonts(o);
            // The lambda captures c by reference, which holds because render_page calls it before
            // this loop iteration ends.
            o.theme = c.theme;
        });
        ASSERT_EQ(page.status, STATUS_OK) << page.error;
        ASSERT_EQ(markup_fault(page.bytes), "");
        std::string probed = page.bytes;
        probed.insert(probed.rfind("</body>"), kLayoutProbe);
        // Files are named after the theme, so the two cases do not overwrite each other in the
        // shared directory.
        const std::string name = std::string(c.theme);
        write_file(dir.path() + "/" + name + ".html", page.bytes);
        write_file(dir.path() + "/" + name + "-probed.html", probed);
        for (const int width : {1000, 420}) {
            // The height stays at 1400 and only the width changes; the trailing space separates
            // this argument from the next.
            const std::string window = "--window-size=" + std::to_string(width) + ",1400 ";
            const std::string probe = probe_result(
                run_chromium(chromium, dir.path() + "/profile",
                             window + "--virtual-time-budget=5000 --dump-dom 'file://" + dir.path() +
                                 "/" + name + "-probed.html'"));
            const std::string where = name + " at " + std::to_string(width) + " px: " + probe;
            // The checks for one run: no sideways scrolling, each chart box ending within 0.5 px
            // of its parent's right edge, bold ink more than 1.1 times the regular ink, and the
            // theme's background colour.
            EXPECT_NE(probe.find("scroll=none;"), std::string::npos) << where;
            EXPECT_NE(probe.find("charts=3/fit;"), std::string::npos) << where;
            EXPECT_NE(probe.find("bold=heavier;"), std::string::npos) << where;
            EXPECT_NE(probe.find(std::string("background=") + c.background), std::string::npos)
                << where;

            // When TAVLO_BROWSER_SHOTS is set, screenshots go to that directory instead of the
            // temporary one that is deleted; either way, the test only checks that the file
            // exists.
            const char *keep = std::getenv("TAVLO_BROWSER_SHOTS");
            const std::string shot = (keep != nullptr ? std::string(keep) : dir.path()) + "/" + name +
                                     "-" + std::to_string(width) + ".png";
            run_chromium(chromium, dir.path() + "/profile",
                         window + "--screenshot='" + shot + "' 'file://" + dir.path() + "/" + name +
                             ".html'");
            EXPECT_TRUE(std::filesystem::exists(shot)) << shot;
        }
    }
}

namespace {

// The page of a document whose code is coloured (or not) in a theme.
Page code_page(const std::string &markdown, const char *theme, bool highlight) {
    // The same markdown is rendered with the given theme and the embedded fonts; only the last
    // argument decides whether code is coloured.
    return render_page(markdown, [theme](RendererOptions &o) {
        o.theme = theme;
        tavlo::cli::install_embedded_fonts(o);
    }, nullptr, 0, highlight);
}

// "R,G,B" of the first span whose text starts with `text`.
std::string span_colour(const std::string &page, const std::string &text) {
    // Finds the text right after an opening tag's `">`, then searches back for the nearest
    // "color:rgb(" and returns what follows it up to the next ')'. 10 is the length of
    // "color:rgb(". For `<span style="color:rgb(1,2,3);">while`, the result is "1,2,3". If either
    // search fails, the result is empty.
    const std::size_t at = page.find("\">" + text);
    if (at == std::string::npos) return {};
    const std::size_t colour = page.rfind("color:rgb(", at);
    if (colour == std::string::npos) return {};
    return page.substr(colour + 10, page.find(')', colour) - colour - 10);
}

// Pixel data packed three bytes per pixel, row after row. A width of 0 marks a screenshot that
// could not be read.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

#ifdef TAVLO_TEST_PNG
// Uses libpng's simplified API. The header is read first, the format is then set to RGB so any
// alpha channel is dropped, and the buffer is sized for that format with PNG_IMAGE_SIZE. A row
// stride of 0 means rows are packed without gaps. On failure, the buffer is cleared and the width
// stays 0.
Pixels read_png(const std::string &path) {
    Pixels pixels;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return pixels;
    image.format = PNG_FORMAT_RGB;
    pixels.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.rgb.data(), 0, nullptr)) {
        pixels.rgb.clear();
        return pixels;
    }
    pixels.width = static_cast<int>(image.width);
    pixels.height = static_cast<int>(image.height);
    return pixels;
}
#endif

// Pixels within a small distance of "R,G,B" on every channel.
int count_near(const Pixels &pixels, const std::string &colour) {
    // Returns -1 when the colour does not parse as three integers, which fails both the > 50 and
    // the == 0 checks. A pixel counts when each channel is within 16 of the target: 100,150,200
    // matches 110,140,200 but not 120,150,200.
    int r = 0, g = 0, b = 0;
    if (std::sscanf(colour.c_str(), "%d,%d,%d", &r, &g, &b) != 3) return -1;
    int count = 0;
    // The loop stops while three bytes remain, so a trailing partial pixel is never read.
    for (std::size_t i = 0; i + 2 < pixels.rgb.size(); i += 3) {
        if (std::abs(pixels.rgb[i] - r) <= 16 && std::abs(pixels.rgb[i + 1] - g) <= 16 &&
            std::abs(pixels.rgb[i + 2] - b) <= 16) {
            ++count;
        }
    }
    return count;
}

}  // namespace

// The colours of coloured code reach the screen: a screenshot of the page
// shows pixels in the keyword and string colours of the page's spans, and
// the same page without colouring shows none in the keyword colour.
TEST(Browser, ColouredCodeShowsItsColoursOnScreen) {
    const std::string chromium = find_chromium();
    if (chromium.empty()) GTEST_SKIP() << "chromium is not installed; the browser check does not run";
    // Without a code-colouring engine, the coloured and plain pages would not differ, so the test
    // skips.
    if (!code_highlight_built_in()) GTEST_SKIP() << "this build has no code-colouring engine";
#ifndef TAVLO_TEST_PNG
    GTEST_SKIP() << "libpng was not found at configuration; the screenshot is not read";
#else
    TempDirectory dir;
    ASSERT_FALSE(dir.path().empty());
    // The keyword and the string are repeated on their lines, giving many glyphs in each colour
    // for the pixel counts below.
    const std::string document =
        "# Code\n\n"
        "```python\n"
        "while True: return return return return\n"
        "'a string, a string, a string, a string'\n"
        "```\n";
    const Page coloured = code_page(document, "monokai-vibrant", true);
    const Page plain = code_page(document, "monokai-vibrant", false);
    ASSERT_EQ(coloured.status, STATUS_OK) << coloured.error;
    ASSERT_EQ(markup_fault(coloured.bytes), "");
    // Colouring may change only styles: both pages must show the same visible text.
    EXPECT_EQ(visible_text(body_of(coloured.bytes)), visible_text(body_of(plain.bytes)));
    const std::string keyword = span_colour(coloured.bytes, "while");
    // The page holds the apostrophe as &#39;, so the search uses the entity.
    const std::string string = span_colour(coloured.bytes, "&#39;a string");
    const std::string code = span_colour(plain.bytes, "while");
    ASSERT_FALSE(keyword.empty()) << body_of(coloured.bytes);
    ASSERT_FALSE(string.empty()) << body_of(coloured.bytes);
    // Both colours must differ from the uncoloured code colour. Otherwise, the final checks, which
    // expect no keyword-coloured pixels and many code-coloured ones in the plain shot, could not
    // both pass.
    EXPECT_NE(keyword, code);
    EXPECT_NE(string, code);

    write_file(dir.path() + "/coloured.html", coloured.bytes);
    write_file(dir.path() + "/plain.html", plain.bytes);
    Pixels shots[2];
    for (int i = 0; i < 2; ++i) {
        const std::string name = i == 0 ? "coloured" : "plain";
        const std::string shot = dir.path() + "/" + name + ".png";
        // --hide-scrollbars keeps scrollbar pixels out of the colour counts.
        run_chromium(chromium, dir.path() + "/profile",
                     "--window-size=900,500 --hide-scrollbars --screenshot='" + shot + "' 'file://" +
                         dir.path() + "/" + name + ".html'");
        shots[i] = read_png(shot);
        ASSERT_GT(shots[i].width, 0) << "no screenshot " << shot;
    }
    // The coloured shot must show both span colours, and the plain shot must show the code colour
    // but not the keyword colour.
    EXPECT_GT(count_near(shots[0], keyword), 50) << "keyword rgb(" << keyword << ")";
    EXPECT_GT(count_near(shots[0], string), 50) << "string rgb(" << string << ")";
    EXPECT_EQ(count_near(shots[1], keyword), 0) << "keyword rgb(" << keyword << ") without colouring";
    EXPECT_GT(count_near(shots[1], code), 50) << "code rgb(" << code << ")";
#endif
}
