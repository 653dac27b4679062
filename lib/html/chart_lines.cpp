// Chart lines: bars of full blocks become coloured boxes and the axis
// characters become drawn lines, so the chart holds together whatever the
// font's box-drawing glyphs look like.
#include <algorithm>
#include <array>
#include <string_view>

#include "core/display_width.h"
#include "html/line_markup.h"

namespace tavlo {
namespace {

// Values of capture.chart_kind. Centred charts keep every column and are centred as a block.
// Horizontal charts lose their leading spaces. Vertical charts are lined up on their axis.
constexpr int kCentredKind = 3;
constexpr int kHorizontalKind = 1;
constexpr int kVerticalKind = 2;

// A run of these blocks on a line is one bar.
constexpr std::string_view kFullBlock = "\u2588";

// A line element with an empty prefix cell, so chart lines share the layout of other lines while
// keeping their spaces as they are.
constexpr std::string_view kLineOpen =
    "<span class=\"tvl-line tvl-chart-line\" style=\"white-space:pre;overflow-wrap:normal;"
    "text-align:left;\"><span class=\"tvl-prefix\"></span><span class=\"tvl-content\" "
    "style=\"white-space:pre;overflow-wrap:normal;text-align:left;\">";
// The line is a centred block and its content an inline-block aligned left, so the chart as a
// whole is centred while its rows keep their columns. The block display ends the line, so no line
// feed follows it.
constexpr std::string_view kCentredLineOpen =
    "<span class=\"tvl-line tvl-chart-line\" style=\"display:block;white-space:pre;"
    "overflow-wrap:normal;text-align:center;\"><span class=\"tvl-prefix\"></span><span "
    "class=\"tvl-content\" style=\"display:inline-block;white-space:pre;overflow-wrap:normal;"
    "text-align:left;\">";

// The bar's glyphs stay in the markup but are drawn transparent. The box is the background, whose
// colour put_chart_text appends.
constexpr std::string_view kBlockOpen =
    "<span style=\"display:inline-block;height:1lh;line-height:1lh;vertical-align:top;"
    "white-space:pre;color:transparent;background-color:rgb(";
// One character cell whose glyph is hidden. currentColor in the gradients then draws the stroke in
// the text's own colour.
constexpr std::string_view kRuleOpen =
    "<span style=\"display:inline-block;width:1ch;height:1lh;line-height:1lh;vertical-align:top;"
    "color:inherit;-webkit-text-fill-color:transparent;";

// A horizontal stroke .09em thick across the middle of the cell.
#define TVL_ACROSS "linear-gradient(to bottom,transparent calc(50% - .045em),currentColor " \
                   "calc(50% - .045em),currentColor calc(50% + .045em),transparent calc(50% + .045em))"
// The same stroke run down the middle of the cell.
#define TVL_DOWN "linear-gradient(to right,transparent calc(50% - .045em),currentColor " \
                 "calc(50% - .045em),currentColor calc(50% + .045em),transparent calc(50% + .045em))"

struct AxisGlyph {
    std::string_view glyph;
    std::string_view gradient;
};

// In order: a horizontal line, a vertical line, a vertical line with a stroke on its left half,
// and a corner with the vertical on the top half and the stroke on the right half.
constexpr std::array<AxisGlyph, 4> kAxisGlyphs = {{
    {"\u2500", "background:" TVL_ACROSS ";"},
    {"\u2502", "background:" TVL_DOWN ";"},
    {"\u2524", "background:" TVL_DOWN "," TVL_ACROSS " center left/50% 100% no-repeat;"},
    {"\u2514", "background:" TVL_DOWN " top left/100% 50% no-repeat," TVL_ACROSS
               " center right/50% 100% no-repeat;"},
}};

#undef TVL_ACROSS
#undef TVL_DOWN

const AxisGlyph *axis_glyph_at(std::string_view text) {
    for (const AxisGlyph &axis : kAxisGlyphs) {
        if (text.starts_with(axis.glyph)) return &axis;
    }
    return nullptr;
}

// Every axis glyph but the plain horizontal one has a vertical stroke, so only those mark where
// the axis stands.
bool is_axis_start(std::string_view text) {
    const AxisGlyph *axis = axis_glyph_at(text);
    return axis != nullptr && axis->glyph != kAxisGlyphs[0].glyph;
}

// Characters (not bytes) before the first vertical axis glyph, or -1.
int axis_column(std::string_view text) {
    int column = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (is_axis_start(text.substr(i))) return column;
        // Continuation bytes (10xxxxxx) are not counted, so "  7 │" gives 4.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++column;
    }
    return -1;
}

std::size_t leading_spaces(std::string_view text) {
    std::size_t count = 0;
    while (count < text.size() && text[count] == ' ') ++count;
    return count;
}

// Bytes to leave out at the start of the line.
std::size_t dropped_prefix(HtmlCapture &capture, std::string_view text) {
    // Of the three kinds, only vertical charts are trimmed to an axis. Centred charts keep the
    // whole line.
    if (capture.chart_kind == kHorizontalKind) return leading_spaces(text);
    if (capture.chart_kind != kVerticalKind) return 0;
    const int column = axis_column(text);
    if (column < 0) return 0;
    // The first line with an axis sets the column that later lines are lined up to.
    if (capture.axis_column < 0) {
        capture.axis_column = column;
        return 0;
    }
    // Only a line whose axis stands further right is trimmed, and never by more than its leading
    // spaces, which are one byte each. With axis_column 4, a line with its axis at 6 and three
    // leading spaces drops 2; with one leading space it drops 1.
    const std::size_t excess =
        column > capture.axis_column ? static_cast<std::size_t>(column - capture.axis_column) : 0;
    const std::size_t spaces = leading_spaces(text);
    return excess < spaces ? excess : spaces;
}

// Writes one clipped piece of a segment inside that segment's span. `plain` marks where the text
// not yet written begins.
void put_chart_text(HtmlCapture &capture, const Segment &segment, std::string_view text) {
    switch_span(capture, segment.attributes, segment_link(capture, segment));
    std::size_t plain = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const AxisGlyph *axis = axis_glyph_at(text.substr(at));
        const bool block = text.substr(at).starts_with(kFullBlock);
        // Ordinary bytes, continuation bytes included, are passed over and later written in one
        // escaped run.
        if (!axis && !block) {
            ++at;
            continue;
        }
        output_escaped(capture.output, text.substr(plain, at - plain));
        if (axis) {
            output_put(capture.output, kRuleOpen);
            output_put(capture.output, axis->gradient);
            output_put(capture.output, "\">");
            output_put(capture.output, axis->glyph);
            output_put(capture.output, "</span>");
            at += axis->glyph.size();
        } else {
            std::size_t end = at;
            while (text.substr(end).starts_with(kFullBlock)) end += kFullBlock.size();
            char colour[kColourTextSize];
            const std::size_t length = colour_text(capture.boring, segment.attributes.fg,
                                                   segment.attributes.bold, colour);
            output_put(capture.output, kBlockOpen);
            output_put(capture.output, colour, length);
            output_put(capture.output, ");\">");
            output_put(capture.output, text.substr(at, end - at));
            output_put(capture.output, "</span>");
            at = end;
        }
        plain = at;
    }
    output_escaped(capture.output, text.substr(plain));
}

}  // namespace

void put_chart_line(HtmlCapture &capture) {
    const std::string_view text = line_text(capture);
    // An empty line gets only a line feed: no line element, and it does not count toward the
    // chart's width.
    if (text.empty()) {
        output_put(capture.output, "\n");
        return;
    }
    const bool centred = capture.chart_kind == kCentredKind;
    const std::size_t dropped = dropped_prefix(capture, text);
    // The widest line so far, in display columns after the dropped prefix.
    capture.chart_columns = std::max(
        capture.chart_columns, text_width(text.data() + dropped, text.size() - dropped));
    output_put(capture.output, centred ? kCentredLineOpen : kLineOpen);
    // Each segment's part of the text, from the dropped prefix on, is written in its own look.
    for_each_clipped(capture, dropped, text.size(),
                     [&](const Segment &segment, std::string_view piece) {
                         put_chart_text(capture, segment, piece);
                     });
    // The last piece's span is closed before the content and line elements it sits in.
    close_span(capture);
    output_put(capture.output, centred ? "</span></span>" : "</span></span>\n");
}

}  // namespace tavlo
