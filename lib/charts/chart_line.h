// One chart line: the block context's prefix, centring spaces and the
// chart's content, assembled and written to the sink as one piece. A line
// never passes the wrapping width (it keeps at least one column after its
// prefix): spaces and cells stop at the width, and it ends before the first
// text that would not fit whole, so no number is shown cut.
#pragma once

#include <cstddef>
#include <string_view>

#include "charts/chart_canvas.h"
#include "charts/chart_palette.h"

namespace tavlo {

// Columns a chart may use when the output is not wrapped.
inline constexpr int kUnwrappedChartWidth = 80;

// The widest a chart is laid out, whatever the output width: far beyond any
// terminal, and small enough that no sum or product of a layout's columns
// leaves the range of int.
inline constexpr int kChartWidthMax = 1 << 20;

// The canvas's available width, or kUnwrappedChartWidth without wrapping.
int chart_room(const ChartCanvas &canvas);

inline constexpr std::string_view kBlock = "\xE2\x96\x88";         // full block
inline constexpr std::string_view kVerticalRule = " \xE2\x94\x82 ";  // " │ "

// The longest start of `text` that fits in `columns` display columns,
// whole characters only, and its width.
struct ColumnCut {
    std::size_t length;
    int width;
};
ColumnCut cut_to_columns(std::string_view text, int columns);

class ChartLine {
public:
    // Starts a line with the current line prefix.
    explicit ChartLine(ChartCanvas &canvas);
    ChartLine(const ChartLine &) = delete;
    ChartLine &operator=(const ChartLine &) = delete;

    // Width of the prefix (the margin not counted).
    int prefix_width() const { return prefix_width_; }
    // Centring spaces for content `content_width` columns wide.
    void centre(int content_width);

    void spaces(int count);
    void text(std::string_view bytes);
    // The style, the bytes and a reset; the bytes alone when boring or the
    // style is empty.
    void styled(const char *style, std::string_view bytes);
    // `count` copies of `piece` between the style and one reset.
    void styled_repeat(const char *style, std::string_view piece, int count);
    // A bar cell: the style, a block and a reset.
    void bar_cell(const char *style);
    // A filled cell: the style, its fill background, a block and a reset.
    void fill_cell(const char *style, const FillColour &fill);
    // Text on a filled tile: black or white on the fill background.
    void tile_text(const FillColour &fill, std::string_view bytes);

    // Ends the line with "\n" and writes it. Fails when an append or write
    // anywhere on the line failed.
    Result finish();

private:
    void append(std::string_view bytes);
    void reset_style();
    int room() const { return limit_ - columns_; }
    // `bytes` when they fit whole (their width is taken from the room), else
    // nothing, and nothing more fits on the line.
    std::string_view fit(std::string_view bytes);

    ChartCanvas &canvas_;
    int prefix_width_ = 0;
    int columns_ = 0;  // on the line so far, margin included
    int limit_;
    Result result_ = Result::ok;
};

}  // namespace tavlo
