// Chart lines: prefix, centring and content pieces in one write.
#include "charts/chart_line.h"

#include <algorithm>
#include <climits>

#include "core/display_width.h"

namespace tavlo {
namespace {

// A null or empty style counts as no style, so styled, styled_repeat and fill_cell then write
// their bytes without any escape sequence or reset.
bool is_empty(const char *style) { return style == nullptr || style[0] == '\0'; }

}  // namespace

// An available width of 0 means the output is not wrapped, so a chart then lays itself out in
// kUnwrappedChartWidth (80) columns.
int chart_room(const ChartCanvas &canvas) {
    const int available = canvas.available_width();
    return available == 0 ? kUnwrappedChartWidth : available;
}

// Takes whole UTF-8 characters while their summed width stays within `columns`, and stops before
// the first one that would pass it. For ASCII text each byte is one column, so "12345" in 3
// columns gives length 3 and width 3.
ColumnCut cut_to_columns(std::string_view text, int columns) {
    ColumnCut cut{0, 0};
    while (cut.length < text.size()) {
        const Decoded d = decode_utf8(text.data() + cut.length, text.size() - cut.length);
        const int width = codepoint_width(d.codepoint);
        if (cut.width + width > columns) break;
        cut.length += d.length;
        cut.width += width;
    }
    return cut;
}

// Without wrapping, the limit is INT_MAX, so room never runs out. With wrapping, the limit is at
// least one column past the prefix, so a prefix as wide as the wrap width still leaves a column. A
// failed begin_line is kept in result_, and every later write is then skipped.
ChartLine::ChartLine(ChartCanvas &canvas) : canvas_(canvas), limit_(INT_MAX) {
    ChartCanvas::LineStart start{0, 0};
    result_ = canvas_.begin_line(start);
    prefix_width_ = start.prefix_width;
    columns_ = start.column;
    if (canvas_.wrap_limit() > 0) limit_ = std::max(canvas_.wrap_limit(), columns_ + 1);
}

std::string_view ChartLine::fit(std::string_view bytes) {
    const ColumnCut cut = cut_to_columns(bytes, room());
    if (cut.length < bytes.size()) {
        // With columns_ at the limit, room() is 0, so every later text, space and cell on this
        // line is dropped. With room 5, "12.50" fits, but "123.50" ends the line.
        columns_ = limit_;  // nothing after a piece that does not fit
        return {};
    }
    columns_ += cut.width;
    return bytes;
}

void ChartLine::append(std::string_view bytes) {
    // Only the first failure is kept, and finish reports it.
    if (!failed(result_)) result_ = canvas_.text(bytes);
}

void ChartLine::reset_style() {
    if (!failed(result_)) result_ = canvas_.reset_style();
}

void ChartLine::spaces(int count) {
    // Spaces are clipped to the room left. They are counted in columns_ even after a failed write,
    // so the layout of the rest of the line stays the same.
    count = std::min(count, room());
    if (count <= 0) return;
    columns_ += count;
    if (!failed(result_)) result_ = canvas_.spaces(count);
}

void ChartLine::centre(int content_width) {
    if (!canvas_.centred()) return;
    const int width = chart_room(canvas_);
    // Half the spare width, less what the prefix already takes. With width 80, content 40 and a
    // 4-column prefix: pad 20, so 16 spaces.
    const int pad = content_width < width ? (width - content_width) / 2 : 0;
    if (prefix_width_ < pad) spaces(pad - prefix_width_);
}

void ChartLine::text(std::string_view bytes) { append(fit(bytes)); }

void ChartLine::styled(const char *style, std::string_view bytes) {
    // Fitting comes first, so a piece that does not fit writes neither its style nor a reset.
    bytes = fit(bytes);
    if (bytes.empty()) return;
    if (canvas_.plain() || is_empty(style)) {
        append(bytes);
        return;
    }
    append(style);
    append(bytes);
    reset_style();
}

void ChartLine::styled_repeat(const char *style, std::string_view piece, int count) {
    // The width is at least 1, so a zero-width piece cannot divide by zero. With room 7 and a
    // 2-column piece, at most 3 copies are written.
    const int width = std::max(text_width(piece.data(), piece.size()), 1);
    count = std::min(count, room() / width);
    if (count <= 0) return;
    columns_ += count * width;
    const bool plain = canvas_.plain() || is_empty(style);
    if (!plain) append(style);
    for (int i = 0; i < count; ++i) append(piece);
    if (!plain) reset_style();
}

void ChartLine::bar_cell(const char *style) { styled(style, kBlock); }

void ChartLine::fill_cell(const char *style, const FillColour &fill) {
    if (room() < 1) return;
    columns_ += 1;
    if (canvas_.plain() || is_empty(style)) {
        append(kBlock);
        return;
    }
    // The fill sequence follows the style, so its background is the last one set before the block.
    append(style);
    append(fill.cell);
    append(kBlock);
    reset_style();
}

void ChartLine::tile_text(const FillColour &fill, std::string_view bytes) {
    styled(fill.tile_text, bytes);
}

Result ChartLine::finish() {
    // end_line is told about an earlier failure so it can close the line. That earlier failure
    // takes precedence over end_line's own result.
    const Result ended = canvas_.end_line(failed(result_));
    return failed(result_) ? result_ : ended;
}

}  // namespace tavlo
