// The page head, its style sheet and embedded font faces, and the closing
// text.
#include "html/page_frame.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "html/span_style.h"
#include "themes/themes.h"

namespace tavlo {
namespace {

// Room for one formatted rule; put_formatted fails the output rather than append a truncated rule.
constexpr std::size_t kFormatArea = 1024;
// Bytes asked of a font reader per call. It also sizes the base64 buffer in feed, which is flushed
// every 1365 groups (4095 input bytes).
constexpr std::size_t kFontPiece = 4096;

constexpr std::string_view kDocumentStart =
    "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
constexpr std::string_view kDefaultTitle = "tvl";
// Closes the style element and the head and leaves <main> open for the body until page_closing
// ends it.
constexpr std::string_view kHeadEnd =
    "</style>\n</head>\n<body>\n<main class=\"tvl-document\">";
// The font list of the body rule when no family is set. It and kFamilyEnd end the rule with the
// same size and line height, so only the family part differs.
constexpr std::string_view kSystemFonts =
    "ui-monospace,SFMono-Regular,Menlo,Monaco,Consolas,\"Liberation Mono\",\"Courier New\","
    "monospace;font-size:12pt;line-height:1.4;}\n";
constexpr std::string_view kFamilyEnd = ",monospace;font-size:12pt;line-height:1.4;}\n";

// The chart box's font size is capped at 1em and shrinks with the container's inline size divided
// by --tvl-chart-columns.
constexpr std::string_view kRulesAfterWidth =
    ".tvl-document a{color:inherit;text-decoration:none;}\n"
    ".tvl-document a:hover{text-decoration:underline;}\n"
    ".tvl-heading{display:inline-block;box-sizing:border-box;max-width:100%;white-space:normal;"
    "overflow-wrap:anywhere;padding-left:var(--tvl-heading-indent);text-indent:calc(-1 * "
    "var(--tvl-heading-indent));vertical-align:top;}\n"
    ".tvl-line{display:inline-grid;grid-template-columns:max-content minmax(0,1fr);max-width:100%;"
    "white-space:normal;overflow-wrap:anywhere;vertical-align:top;}\n"
    ".tvl-prefix{grid-column:1;white-space:pre;}\n"
    ".tvl-content{grid-column:2;min-width:0;white-space:pre-wrap;overflow-wrap:anywhere;}\n"
    ".tvl-table-block{display:grid;grid-template-columns:max-content max-content;column-gap:0;"
    "align-items:start;margin:1em 0;clear:both;}\n"
    ".tvl-table-block .tvl-table{margin:0;}\n"
    ".tvl-corner-image{float:right;max-width:96pt;max-height:96pt;margin-left:8pt;"
    "margin-bottom:8pt;object-fit:contain;}\n"
    ".tvl-chart-block{container-type:inline-size;}\n"
    ".tvl-chart-box{max-width:100%;font-size:min(1em,calc(100cqi / var(--tvl-chart-columns) / "
    "0.6));}\n";

constexpr std::string_view kTableRules =
    ".tvl-table th,.tvl-table td{vertical-align:top;overflow-wrap:anywhere;white-space:pre-wrap;}\n";

constexpr std::string_view kRulesAfterHeader =
    ".tvl-table-bordered th,.tvl-table-bordered td{border:1px solid var(--tvl-table-wire);"
    "padding:.2em 1ch;}\n"
    ".tvl-table-space{border-collapse:collapse;border-spacing:0;}\n"
    ".tvl-table-space th,.tvl-table-space td{border:0;padding:0 1ch;}\n"
    ".tvl-table-space th:first-child,.tvl-table-space td:first-child{padding-left:0;}\n"
    ".tvl-table-space th:last-child,.tvl-table-space td:last-child{padding-right:0;}\n";

// snprintf returns the length it needed. A negative value or one of at least the area's size means
// an error or truncation, so the output is marked failed instead of getting a cut rule.
template <typename... Args>
void put_formatted(HtmlOutput &output, const char *format, Args... args) {
    char area[kFormatArea];
    const int length = std::snprintf(area, sizeof area, format, args...);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof area) {
        output_fail(output);
        return;
    }
    output_put(output, area, static_cast<std::size_t>(length));
}

// Text in double quotes, with double quotes and backslashes escaped.
void put_css_string(HtmlOutput &output, std::string_view text) {
    // Each quote or backslash is preceded by a backslash: the run before it is copied, then the
    // backslash. start stays on the character itself, so the next run begins with it. For a"b the
    // output is "a\"b".
    output_put(output, "\"");
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '"' && text[i] != '\\') continue;
        output_put(output, text.substr(start, i - start));
        output_put(output, "\\");
        start = i;
    }
    output_put(output, text.substr(start));
    output_put(output, "\"");
}

// Standard base64 over a stream of pieces: up to two bytes of a piece wait
// for the next one.
class Base64Writer {
public:
    explicit Base64Writer(HtmlOutput &output) : output_(output) {}

    // Bytes left from an earlier piece are first topped up to a group of three, so groups stay
    // aligned across pieces. Whole groups go out through a local buffer, and the last one or two
    // bytes wait in carry_. Feeding 5 bytes to an empty writer writes 4 characters and carries 2.
    void feed(const unsigned char *bytes, std::size_t length) {
        std::size_t i = 0;
        while (carried_ > 0 && carried_ < 3 && i < length) carry_[carried_++] = bytes[i++];
        if (carried_ == 3) {
            put_group(carry_, 3);
            carried_ = 0;
        }
        char encoded[kFontPiece / 3 * 4 + 4];
        std::size_t used = 0;
        for (; i + 3 <= length; i += 3) {
            encode(bytes + i, 3, encoded + used);
            used += 4;
            // Flushes at 1365 groups (5460 characters), which leaves the buffer's last four bytes
            // unused.
            if (used == sizeof encoded - 4) {
                output_put(output_, encoded, used);
                used = 0;
            }
        }
        if (used > 0) output_put(output_, encoded, used);
        while (i < length) carry_[carried_++] = bytes[i++];
    }

    // Pads what is carried: 1 byte gives two characters and "==", 2 bytes give three and "=", and
    // nothing carried writes nothing. It must follow the last feed.
    void finish() {
        if (carried_ > 0) put_group(carry_, carried_);
        carried_ = 0;
    }

private:
    static constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

    // Packs up to three bytes big-endian into 24 bits and takes four 6-bit indexes from the top.
    // Missing bytes count as zero, and their output positions become '='.
    static void encode(const unsigned char *bytes, std::size_t count, char *out) {
        const uint32_t b0 = bytes[0];
        const uint32_t b1 = count > 1 ? bytes[1] : 0;
        const uint32_t b2 = count > 2 ? bytes[2] : 0;
        const uint32_t group = b0 << 16 | b1 << 8 | b2;
        out[0] = kAlphabet[group >> 18 & 63];
        out[1] = kAlphabet[group >> 12 & 63];
        out[2] = count > 1 ? kAlphabet[group >> 6 & 63] : '=';
        out[3] = count > 2 ? kAlphabet[group & 63] : '=';
    }

    void put_group(const unsigned char *bytes, std::size_t count) {
        char out[4];
        encode(bytes, count, out);
        output_put(output_, out, 4);
    }

    HtmlOutput &output_;
    unsigned char carry_[3] = {};
    std::size_t carried_ = 0;
};

// A face has bytes when it holds a non-empty block in memory or has a reader callback.
bool face_has_bytes(const FontFace &face) {
    return (face.data != nullptr && face.size != 0) || face.read != nullptr;
}

void put_face_data(HtmlOutput &output, const FontFace &face) {
    Base64Writer base64(output);
    // Bytes in memory are used in preference to the reader.
    if (face.data != nullptr && face.size != 0) {
        base64.feed(static_cast<const unsigned char *>(face.data), face.size);
    } else {
        unsigned char piece[kFontPiece];
        std::size_t offset = 0;
        // Reads consecutive pieces from offset 0 until the reader returns 0. The loop also stops
        // once the output has failed, so reading does not go on after a failure.
        while (!output.failed) {
            int error = 0;
            const std::size_t got = face.read(face.reader_user, offset, piece, sizeof piece, &error);
            // A reader error, or a count larger than the piece, fails the output and skips the
            // padding. Because the failure sticks, the later appends of the rule do nothing.
            if (error != 0 || got > sizeof piece) {
                output_fail(output);
                return;
            }
            if (got == 0) break;
            base64.feed(piece, got);
            offset += got;
        }
    }
    base64.finish();
}

// An unsupported format or a face without bytes gives no rule at all. Otherwise the font is
// embedded as a base64 data URL.
void put_font_rule(HtmlOutput &output, std::string_view family, const FontFace &face,
                   std::string_view weight, std::string_view style) {
    std::string_view mime;
    std::string_view format;
    if (face.format == FONT_FORMAT_WOFF2) {
        mime = "font/woff2";
        format = "woff2";
    } else if (face.format == FONT_FORMAT_TRUETYPE) {
        mime = "font/ttf";
        format = "truetype";
    } else {
        return;
    }
    if (!face_has_bytes(face)) return;
    output_put(output, "@font-face{font-family:");
    put_css_string(output, family);
    output_put(output, ";src:url(data:");
    output_put(output, mime);
    output_put(output, ";base64,");
    put_face_data(output, face);
    output_put(output, ") format('");
    output_put(output, format);
    output_put(output, "');font-weight:");
    output_put(output, weight);
    output_put(output, ";font-style:");
    output_put(output, style);
    output_put(output, ";font-display:block;}\n");
}

// No font set, or one without a family, gives the empty view that the callers treat as meaning
// system fonts.
std::string_view family_of(const FontSet *fonts) {
    if (fonts == nullptr || fonts->family == nullptr) return {};
    return fonts->family;
}

// Each face is declared for its own weight only: bold text has no face of
// its own, so the browser draws it by emboldening the regular one.
void put_font_faces(HtmlOutput &output, const FontSet *fonts) {
    const std::string_view family = family_of(fonts);
    // The italic face is written only when the upright face's format is set; an italic face alone
    // is never declared.
    if (family.empty() || fonts->upright_face.format == FONT_FORMAT_NONE) return;
    put_font_rule(output, family, fonts->upright_face, "400", "normal");
    if (fonts->italic_face.format == FONT_FORMAT_NONE) return;
    put_font_rule(output, family, fonts->italic_face, "400", "italic");
}

void put_style_sheet(HtmlOutput &output, const PageSettings &settings) {
    // The background, the text colour and the table header colour all come from one tone, chosen
    // from the theme and the boring flag.
    const PageTone tone = page_tone(settings.theme, settings.boring);
    const std::string_view background = page_background(tone);
    const std::string_view text_colour = page_text_colour(tone);
    const char *wire_colour = settings.boring ? "rgb(0,0,0)" : "rgb(127,127,127)";
    // The @font-face rules come first in the sheet, ahead of the body rule that names the family.
    put_font_faces(output, settings.fonts);
    output_put(output, ":root{color-scheme:dark light;}\n");
    // "%%" is snprintf's literal percent sign; the colour is passed with an explicit length
    // because the view need not end in a null byte.
    put_formatted(output, "html,body{margin:0;min-height:100%%;background:%.*s;}\n",
                  static_cast<int>(background.size()), background.data());
    put_formatted(output, "body{color:%.*s;font-family:", static_cast<int>(text_colour.size()),
                  text_colour.data());
    const std::string_view family = family_of(settings.fonts);
    if (family.empty()) {
        output_put(output, kSystemFonts);
    } else {
        put_css_string(output, family);
        output_put(output, kFamilyEnd);
    }
    // %.0f rounds the content width to whole ch, so 80.4 gives 80ch.
    put_formatted(output,
                  ".tvl-document{--tvl-content-max-width:%.0fch;--tvl-page-padding-block:36pt;"
                  "--tvl-page-padding-inline:36pt;box-sizing:border-box;min-height:100vh;"
                  "width:min(100%%,var(--tvl-content-max-width));margin-inline:auto;"
                  "padding-block:var(--tvl-page-padding-block);padding-inline:clamp(1rem,4vw,"
                  "var(--tvl-page-padding-inline));white-space:pre-wrap;overflow-wrap:anywhere;"
                  "tab-size:4;}\n",
                  settings.content_width);
    output_put(output, kRulesAfterWidth);
    put_formatted(output,
                  ".tvl-table{--tvl-table-wire:%s;white-space:normal;border-collapse:collapse;"
                  "margin:1em 0;clear:both;}\n",
                  wire_colour);
    output_put(output, kTableRules);
    const Attributes header = parse_style(style_table_header(settings.theme));
    char colour[kColourTextSize];
    // The header colour is written as text into colour and then placed inside rgb().
    text_colour_text(tone, header.fg, header.bold, colour);
    put_formatted(output,
                  ".tvl-table th{color:rgb(%s);font-weight:700;overflow-wrap:normal;"
                  "word-break:normal;}\n",
                  colour);
    output_put(output, kRulesAfterHeader);
}

}  // namespace

// Writes the page from the doctype through the opening <main>. kHeadEnd closes the style element,
// so the style sheet must be written between "<style>" and it.
void put_page_head(HtmlOutput &output, const PageSettings &settings) {
    output_put(output, kDocumentStart);
    output_put(output, "<title>");
    if (settings.title != nullptr) {
        // A given title is escaped as document text; without one, the fixed default title is used.
        output_escaped(output, settings.title, settings.title_length);
    } else {
        output_put(output, kDefaultTitle);
    }
    output_put(output, "</title>\n<style>\n");
    put_style_sheet(output, settings);
    output_put(output, kHeadEnd);
}

// When the last line is still open, the closing starts with a newline that ends it. Otherwise that
// newline is dropped, so no empty line comes before </main>.
std::string_view page_closing(bool after_open_line) {
    constexpr std::string_view kClosing = "\n</main>\n</body>\n</html>\n";
    return after_open_line ? kClosing : kClosing.substr(1);
}

}  // namespace tavlo
