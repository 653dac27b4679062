// The page around the body: the head and style sheet byte for byte, the
// title, neutral colours, the content width, font faces and the closing
// text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "html_harness.h"

using namespace html_test;

namespace {

// Parts of the expected head that the tests vary. The defaults are what the renderer writes with
// no options set: the empty document test passes {} and compares whole pages against them.
struct HeadValues {
    std::string title = "tvl";
    // Empty by default. When set, it holds whole @font-face rules and is placed directly after the
    // opening style tag.
    std::string fonts;  // @font-face rules
    std::string background = "rgb(0,0,0)";
    std::string text_colour = "rgb(220,220,220)";
    // Holds more than the font stack: it also ends the body rule with the font size, line height,
    // closing brace and newline, because expected_head appends it directly before the
    // .tvl-document rule.
    std::string font_list =
        "ui-monospace,SFMono-Regular,Menlo,Monaco,Consolas,\"Liberation Mono\",\"Courier New\","
        "monospace;font-size:12pt;line-height:1.4;}\n";
    // Digits only. expected_head adds the "ch" unit after them.
    std::string width = "96";
    std::string wire = "rgb(127,127,127)";
    // A bare "r,g,b" triple, because expected_head wraps it in rgb(...) for the th colour.
    std::string header = "0,205,205";
};

// Builds the exact head, from the doctype through the opening main tag, with no newline after that
// tag. Tests compare whole pages with EXPECT_EQ, so any change to the renderer's style sheet must
// be copied here byte for byte or every PageFrame case fails.
std::string expected_head(const HeadValues &v) {
    return "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<title>" + v.title + "</title>\n<style>\n" + v.fonts +
           ":root{color-scheme:dark light;}\n"
           "html,body{margin:0;min-height:100%;background:" + v.background + ";}\n"
           "body{color:" + v.text_colour + ";font-family:" + v.font_list +
           ".tvl-document{--tvl-content-max-width:" + v.width +
           "ch;--tvl-page-padding-block:36pt;--tvl-page-padding-inline:36pt;box-sizing:border-box;"
           "min-height:100vh;width:min(100%,var(--tvl-content-max-width));margin-inline:auto;"
           "padding-block:var(--tvl-page-padding-block);padding-inline:clamp(1rem,4vw,var(--tvl-page-"
           "padding-inline));white-space:pre-wrap;overflow-wrap:anywhere;tab-size:4;}\n"
           ".tvl-document a{color:inherit;text-decoration:none;}\n"
           ".tvl-document a:hover{text-decoration:underline;}\n"
           ".tvl-heading{display:inline-block;box-sizing:border-box;max-width:100%;white-space:normal;"
           "overflow-wrap:anywhere;padding-left:var(--tvl-heading-indent);text-indent:calc(-1 * "
           "var(--tvl-heading-indent));vertical-align:top;}\n"
           ".tvl-line{display:inline-grid;grid-template-columns:max-content minmax(0,1fr);max-width:"
           "100%;white-space:normal;overflow-wrap:anywhere;vertical-align:top;}\n"
           ".tvl-prefix{grid-column:1;white-space:pre;}\n"
           ".tvl-content{grid-column:2;min-width:0;white-space:pre-wrap;overflow-wrap:anywhere;}\n"
           ".tvl-table-block{display:grid;grid-template-columns:max-content max-content;column-gap:0;"
           "align-items:start;margin:1em 0;clear:both;}\n"
           ".tvl-table-block .tvl-table{margin:0;}\n"
           ".tvl-corner-image{float:right;max-width:96pt;max-height:96pt;margin-left:8pt;margin-bottom:"
           "8pt;object-fit:contain;}\n"
           ".tvl-chart-block{container-type:inline-size;}\n"
           ".tvl-chart-box{max-width:100%;font-size:min(1em,calc(100cqi / var(--tvl-chart-columns) / "
           "0.6));}\n"
           ".tvl-table{--tvl-table-wire:" + v.wire +
           ";white-space:normal;border-collapse:collapse;margin:1em 0;clear:both;}\n"
           ".tvl-table th,.tvl-table td{vertical-align:top;overflow-wrap:anywhere;white-space:pre-wrap;}\n"
           ".tvl-table th{color:rgb(" + v.header +
           ");font-weight:700;overflow-wrap:normal;word-break:normal;}\n"
           ".tvl-table-bordered th,.tvl-table-bordered td{border:1px solid var(--tvl-table-wire);"
           "padding:.2em 1ch;}\n"
           ".tvl-table-space{border-collapse:collapse;border-spacing:0;}\n"
           ".tvl-table-space th,.tvl-table-space td{border:0;padding:0 1ch;}\n"
           ".tvl-table-space th:first-child,.tvl-table-space td:first-child{padding-left:0;}\n"
           ".tvl-table-space th:last-child,.tvl-table-space td:last-child{padding-right:0;}\n"
           "</style>\n</head>\n<body>\n<main class=\"tvl-document\">";
}

// Follows the opening main tag when the body is empty. It starts with the newline that
// expected_head leaves off.
const std::string kEmptyClosing = "\n</main>\n</body>\n</html>\n";

// Standard base64 with '=' padding, used to predict embedded font data. Example: the one byte "M"
// (77) gives value 0x4D0000; bits 18 and up give 19 ('T'), the next six bits give 16 ('Q'), and
// two pads follow, so the result is "TQ==".
std::string base64(std::string_view bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // The cast to unsigned char keeps bytes above 127 from sign-extending into the upper bits
        // before the shift.
        unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) value |= static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[value >> 18 & 63];
        out += kAlphabet[value >> 12 & 63];
        // A group with only one or two real bytes pads the positions that have no source byte with
        // '='.
        out += i + 1 < bytes.size() ? kAlphabet[value >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[value & 63] : '=';
    }
    return out;
}

// Builds one @font-face rule as the renderer writes it. The family must already be quoted and
// escaped, because it is inserted as given.
std::string font_rule(const std::string &family, const std::string &mime, const std::string &data,
                      const std::string &format, const char *weight, const char *style) {
    return "@font-face{font-family:" + family + ";src:url(data:" + mime + ";base64," + base64(data) +
           ") format('" + format + "');font-weight:" + weight + ";font-style:" + style +
           ";font-display:block;}\n";
}

// Bytes of every value, so that the base64 of a reader's pieces is checked
// across piece ends.
std::string face_bytes(std::size_t size, unsigned seed) {
    // Byte i is (i*7 + seed) mod 256. Because 7 is odd, every 256 bytes cover all 256 values,
    // including 0 and bytes above 127. With seed 1 the bytes run 1, 8, 15, ...
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + seed) & 0xff);
    return bytes;
}

// State behind the read_face callback. It holds the face's bytes, the largest piece to hand out
// per call, and the offset from which reads fail.
struct ReadFace {
    std::string bytes;
    std::size_t piece;  // at most this much per call
    // SIZE_MAX means the reader never fails.
    std::size_t fail_at = SIZE_MAX;
};

// Reader callback for a face given without bytes in memory. Each call copies from offset at most
// min(capacity, piece, remaining) bytes and returns 0 at the end. From fail_at onward it sets
// *error to 5 and returns 0, so a failure is told apart from the end only by *error.
size_t read_face(void *user, size_t offset, void *buffer, size_t capacity, int *error) {
    auto *face = static_cast<ReadFace *>(user);
    // The failure test comes before the end test. A fail_at at or below the size therefore fails
    // instead of ending the stream.
    if (offset >= face->fail_at) {
        *error = 5;
        return 0;
    }
    if (offset >= face->bytes.size()) return 0;
    const std::size_t n = std::min({capacity, face->piece, face->bytes.size() - offset});
    std::memcpy(buffer, face->bytes.data() + offset, n);
    return n;
}

// A face whose bytes come from memory, with no user pointer and no reader. It points into the
// caller's string, so that string must outlive the render that uses the face.
FontFace memory_face(int32_t format, const std::string &bytes) {
    return FontFace{format, bytes.data(), bytes.size(), nullptr, nullptr};
}

}  // namespace

// With no markdown, nothing at all sits between the head and the closing text.
TEST(PageFrame, EmptyDocumentIsTheHeadAndTheClosingText) {
    const Page page = render_page("");
    ASSERT_EQ(page.status, STATUS_OK) << page.error;
    EXPECT_EQ(page.bytes, expected_head({}) + kEmptyClosing);
}

// Boring mode changes only the colours: the page becomes transparent, and the text, table wire and
// header become black. Every other head value stays at its default.
TEST(PageFrame, BoringPageHasNeutralColours) {
    HeadValues values;
    values.background = "transparent";
    values.text_colour = "rgb(0,0,0)";
    values.wire = "rgb(0,0,0)";
    values.header = "0,0,0";
    const Page page = render_page("", [](RendererOptions &o) { o.boring = 1; });
    EXPECT_EQ(page.bytes, expected_head(values) + kEmptyClosing);
}

// The width is rounded to the nearest whole number (80.6 gives 81, 80.4 gives 80). Zero and
// negative widths fall back to 96, but 0.4 is positive, so it is kept and rounds to 0. 1e4 is
// written as plain digits with no exponent.
TEST(PageFrame, ContentWidthWithoutDecimals) {
    const struct {
        double given;
        const char *written;
    } cases[] = {{80.6, "81"}, {96.0, "96"}, {80.4, "80"}, {-5, "96"}, {0, "96"}, {0.4, "0"}, {1e4, "10000"}};
    for (const auto &c : cases) {
        HeadValues values;
        values.width = c.written;
        const Page page = render_page("", [&](RendererOptions &o) { o.html_content_width = c.given; });
        EXPECT_EQ(page.bytes, expected_head(values) + kEmptyClosing) << c.given;
    }
}

// A null title gives the default "tvl", while an empty title stays empty. The five HTML-special
// characters become entities, with both quotes written as numeric references. UTF-8 bytes pass
// through unchanged.
TEST(PageFrame, Titles) {
    const struct {
        const char *given;
        const char *written;
    } cases[] = {
        {nullptr, "tvl"},
        {"", ""},
        {"Plain", "Plain"},
        {"a < b & 'c' > \"d\"", "a &lt; b &amp; &#39;c&#39; &gt; &#34;d&#34;"},
        {"</title><script>x</script>", "&lt;/title&gt;&lt;script&gt;x&lt;/script&gt;"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
    };
    for (const auto &c : cases) {
        HeadValues values;
        values.title = c.written;
        // The third argument of render_page is the title. The empty braces keep the default
        // options.
        EXPECT_EQ(render_page("", {}, c.given).bytes, expected_head(values) + kEmptyClosing)
            << (c.given ? c.given : "(none)");
    }
}

// A title set on the renderer lasts across renders until it is set again. The last set wins, and
// setting nullptr brings back "tvl".
TEST(PageFrame, TitleIsKeptAcrossDocumentsUntilReplaced) {
    Renderer *renderer = nullptr;
    ASSERT_EQ(create_renderer(FORMAT_HTML, nullptr, &renderer), STATUS_OK);
    auto page = [&] {
        char *out = nullptr;
        EXPECT_EQ(renderer->render_cstr(renderer, "", &out), STATUS_OK);
        std::string text = out;
        renderer->free_string(renderer, out);
        // The 8 added is the length of "</title>", so the returned piece runs from the opening tag
        // through the closing one.
        return text.substr(text.find("<title>"), text.find("</title>") - text.find("<title>") + 8);
    };
    ASSERT_EQ(set_html_title(renderer, "first"), STATUS_OK);
    ASSERT_EQ(set_html_title(renderer, "second"), STATUS_OK);
    EXPECT_EQ(page(), "<title>second</title>");
    EXPECT_EQ(page(), "<title>second</title>");
    ASSERT_EQ(set_html_title(renderer, nullptr), STATUS_OK);
    EXPECT_EQ(page(), "<title>tvl</title>");
    renderer->destroy(renderer);
}

// Only the th colour changes between these dark themes. The page background and the text colour
// stay at the defaults.
TEST(PageFrame, TableHeaderColourFollowsTheTheme) {
    const struct {
        const char *theme;
        const char *header;
    } cases[] = {{"default", "0,205,205"}, {"nord", "135,215,175"}, {"tokyo-night", "135,215,255"}};
    for (const auto &c : cases) {
        HeadValues values;
        values.header = c.header;
        const Page page = render_page("", [&](RendererOptions &o) { o.theme = c.theme; });
        EXPECT_EQ(page.bytes, expected_head(values) + kEmptyClosing) << c.theme;
    }
}

TEST(PageFrame, LightThemesHaveALightPage) {
    // github-light is a light theme: white page, dark text, and its header
    // colour 109 (135,175,175) darkened until it reads at 4.5:1 on white.
    HeadValues light;
    light.background = "rgb(255,255,255)";
    light.text_colour = "rgb(34,34,34)";
    // The wire colour is not set here, so it keeps the dark default even on the white page.
    light.header = "93,120,120";
    const Page page = render_page("", [](RendererOptions &o) { o.theme = "github-light"; });
    EXPECT_EQ(page.bytes, expected_head(light) + kEmptyClosing);
    // gruvbox-light is not on the list of light themes: its page stays black.
    HeadValues dark;
    // Only the header colour differs from the defaults.
    dark.header = "175,175,0";
    const Page gruvbox = render_page("", [](RendererOptions &o) { o.theme = "gruvbox-light"; });
    EXPECT_EQ(gruvbox.bytes, expected_head(dark) + kEmptyClosing);
}

// Each face is declared for weight 400 only, so that bold text is drawn by
// emboldening it instead of by the regular face itself.
TEST(PageFrame, FontFaces) {
    // The sizes 10 and 11 give different base64 padding: 10 mod 3 = 1 gives "==", and 11 mod 3 = 2
    // gives "=".
    const std::string upright = face_bytes(10, 1);
    const std::string italic = face_bytes(11, 2);
    // The family Mo"no\x written as a CSS string: wrapped in double quotes, with the quote and the
    // backslash each escaped by a backslash.
    const std::string quoted_family = "\"Mo\\\"no\\\\x\"";
    struct Case {
        const char *name;
        FontSet fonts;
        std::string rules;
        std::string font_list;
    };
    // With a family set, the stack becomes just that family and then monospace; the system font
    // stack is dropped.
    const std::string family_list = quoted_family + ",monospace;font-size:12pt;line-height:1.4;}\n";
    const std::string system_list = HeadValues{}.font_list;
    // With no usable upright face, no rules are written at all, even when the italic is valid. An
    // unknown format (7) or an empty upright drops only the upright rule. An empty or null family
    // writes no rules and keeps the system stack.
    const Case cases[] = {
        {"both faces", {"Mo\"no\\x", memory_face(FONT_FORMAT_WOFF2, upright), memory_face(FONT_FORMAT_WOFF2, italic)},
         font_rule(quoted_family, "font/woff2", upright, "woff2", "400", "normal") +
             font_rule(quoted_family, "font/woff2", italic, "woff2", "400", "italic"),
         family_list},
        {"TrueType upright, no italic", {"Mo\"no\\x", memory_face(FONT_FORMAT_TRUETYPE, upright), FontFace{}},
         font_rule(quoted_family, "font/ttf", upright, "truetype", "400", "normal"),
         family_list},
        {"no upright format: no rules", {"Mo\"no\\x", FontFace{}, memory_face(FONT_FORMAT_WOFF2, italic)}, "", family_list},
        {"unknown format", {"Mo\"no\\x", memory_face(7, upright), memory_face(FONT_FORMAT_WOFF2, italic)},
         font_rule(quoted_family, "font/woff2", italic, "woff2", "400", "italic"),
         family_list},
        {"face without bytes", {"Mo\"no\\x", memory_face(FONT_FORMAT_WOFF2, ""), memory_face(FONT_FORMAT_WOFF2, italic)},
         font_rule(quoted_family, "font/woff2", italic, "woff2", "400", "italic"),
         family_list},
        {"empty family", {"", memory_face(FONT_FORMAT_WOFF2, upright), memory_face(FONT_FORMAT_WOFF2, italic)}, "", system_list},
        {"no family", {nullptr, memory_face(FONT_FORMAT_WOFF2, upright), memory_face(FONT_FORMAT_WOFF2, italic)}, "", system_list},
    };
    for (const Case &c : cases) {
        HeadValues values;
        values.fonts = c.rules;
        values.font_list = c.font_list;
        const Page page = render_page("", [&](RendererOptions &o) { o.fonts = c.fonts; });
        EXPECT_EQ(page.bytes, expected_head(values) + kEmptyClosing) << c.name;
    }
}

// 10001 bytes give 3333 full groups and end with one '='. Pieces of 1, 2, 4096 (4096 mod 3 = 1)
// and 5000 (5000 mod 3 = 2) end partway through a group, so the output matches only if the
// renderer carries leftover bytes from one read into the next.
TEST(PageFrame, FaceReadInPiecesIsOneBase64Stream) {
    for (const std::size_t piece : {1u, 2u, 3u, 4096u, 5000u}) {
        ReadFace face{face_bytes(10001, 3), piece};
        // A null data pointer with size 0, plus a user pointer and reader, makes the renderer pull
        // the face through read_face.
        FontSet fonts{"F", FontFace{FONT_FORMAT_WOFF2, nullptr, 0, &face, read_face}, FontFace{}};
        HeadValues values;
        values.fonts = font_rule("\"F\"", "font/woff2", face.bytes, "woff2", "400", "normal");
        values.font_list = "\"F\",monospace;font-size:12pt;line-height:1.4;}\n";
        const Page page = render_page("", [&](RendererOptions &o) { o.fonts = fonts; });
        EXPECT_EQ(page.bytes, expected_head(values) + kEmptyClosing) << piece;
    }
}

TEST(PageFrame, FailingFaceReaderFailsTheRender) {
    // The reader fails at offset 4096 of 9000 bytes, so the first read succeeds and the next one
    // reports error 5.
    ReadFace face{face_bytes(9000, 4), 4096, 4096};
    FontSet fonts{"F", FontFace{FONT_FORMAT_WOFF2, nullptr, 0, &face, read_face}, FontFace{}};
    const Page page = render_page("text\n", [&](RendererOptions &o) { o.fonts = fonts; });
    EXPECT_EQ(page.status, STATUS_IO_ERROR);
    EXPECT_EQ(page.error, "sink write failed");
    // Even with body text given, a failed face read leaves no output at all.
    EXPECT_EQ(page.bytes, "");
}

TEST(PageFrame, HeadIsOneWriteAtBegin) {
    Renderer *renderer = nullptr;
    ASSERT_EQ(create_renderer(FORMAT_HTML, nullptr, &renderer), STATUS_OK);
    Page page;
    // Records each write as its own string and returns 0, meaning success, so the number of writes
    // can be checked.
    const Sink sink{&page, [](void *user, const void *bytes, size_t length) {
                        auto *p = static_cast<Page *>(user);
                        p->writes.emplace_back(static_cast<const char *>(bytes), length);
                        return 0;
                    }};
    ASSERT_EQ(begin(renderer, &sink), STATUS_OK);
    // Calling begin a second time adds no second head. The single write seen afterwards is the
    // whole head.
    ASSERT_EQ(begin(renderer, &sink), STATUS_OK);
    ASSERT_EQ(page.writes.size(), 1u);
    EXPECT_EQ(page.writes[0], expected_head({}));
    ASSERT_EQ(renderer->finish(renderer, &sink), STATUS_OK);
    EXPECT_EQ(page.writes.back(), kEmptyClosing);
    // finish alone writes a whole page too.
    page.writes.clear();
    // Called on its own after an earlier finish, finish still writes a whole page, possibly in
    // several writes, so the writes are joined before comparing.
    ASSERT_EQ(renderer->finish(renderer, &sink), STATUS_OK);
    std::string whole;
    for (const std::string &w : page.writes) whole += w;
    EXPECT_EQ(whole, expected_head({}) + kEmptyClosing);
    renderer->destroy(renderer);
}

// The closing text follows the body's last closing span directly, with no blank line. List items
// and quotes close three nested spans.
TEST(PageFrame, ClosingTextAfterTheLastLine) {
    const struct {
        const char *markdown;
        const char *ending;  // the end of the body and the closing text
    } cases[] = {
        {"Hello\n", "Hello</span>\n</main>\n</body>\n</html>\n"},
        {"- item\n", "item</span></span></span>\n</main>\n</body>\n</html>\n"},
        {"# Head\n", "# Head</span>\n</main>\n</body>\n</html>\n"},
        {"> quoted\n", "quoted</span></span></span>\n</main>\n</body>\n</html>\n"},
    };
    for (const auto &c : cases) {
        const Page page = render_page(c.markdown);
        // On failure, the message shows the page from the opening main tag onward.
        EXPECT_TRUE(page.bytes.ends_with(c.ending)) << c.markdown << page.bytes.substr(page.bytes.rfind("<main"));
    }
}
