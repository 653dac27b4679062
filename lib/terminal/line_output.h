// Line output of the terminal renderer: the lazy left margin, line ends with
// their closing styles, continuation prefixes and block-quote markers. Text
// itself is written by the text writer (terminal/text_writer.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/result.h"
#include "tavlo.h"

struct RenderState;

namespace tavlo {

inline constexpr char kStyleReset[] = "\x1b[0m";
inline constexpr std::size_t kStyleResetLength = 4;
inline constexpr char kLinkEnd[] = "\x1b]8;;\x1b\\";

// A quote prefix `levels` deep is drawn as one marker followed by the depth:
// deeper than a fixed bound, or wider than the text area.
bool quote_prefix_compressed(const RenderState &state, int levels);
// Columns of the markers of a quote prefix `levels` deep, with the space
// after the last one.
int quote_prefix_width(const RenderState &state, int levels);
// The markers of a quote prefix `levels` deep: `count` markers, each drawn
// as `text` (">", or ">×N" once the prefix is compressed), one space apart.
struct QuoteMarkers {
    int count;
    std::size_t length;
    char text[16];
};
QuoteMarkers quote_markers(const RenderState &state, int levels);
// Column (margin taken off) where the markers of the open quote levels end.
int quote_markers_end(const RenderState &state);
// Column where text starts on a continuation line, without and with the
// heading term.
int prefix_column_base(const RenderState &state);
int prefix_column(const RenderState &state);
// Columns a word may use on a fresh continuation line (0: no wrapping).
int available_width(const RenderState &state);
// Column where a continuation line's content starts, the left margin
// included.
int content_column(const RenderState &state);
// Columns a word may use from where the next text lands: the available
// width on a line that holds only its prefix, else what is left of the line.
int line_room(const RenderState &state);
// The quote_text style applies to text written now: inside a quote, not in a
// code block or heading, not boring, and the style is not empty. Returns the
// style or nullptr.
const char *quote_text_style_in_force(const RenderState &state);

// Columns of left margin written on the current line.
int margin_written(const RenderState &state);
// The left margin is still owed on the current line: write_margin writes it
// before the line's first byte.
bool margin_owed(const RenderState &state);
// Column where the next text lands: a left margin still owed counts.
int landing_column(const RenderState &state);

// Each fails on a failed write or a recorded failure.
Result write_margin(RenderState &state);
Result write_spaces(RenderState &state, int count);
// Writes "\e[0m" unless boring.
Result write_reset(RenderState &state);
// Appends `count` spaces to the piece being assembled, as append_text_piece.
Result append_space_piece(RenderState &state, int count);

Result end_line(RenderState &state);
// write_reset and end_line in one piece.
Result reset_and_end_line(RenderState &state);
Result commit_and_end_line(RenderState &state);
Result break_line(RenderState &state);
Result quote_start_line(RenderState &state);
Result write_quote_marker(RenderState &state, bool trailing_space);
// Margin, `indent` spaces and `levels` markers (each followed by a space
// except, when `last_space` is false, the last), then `after` spaces.
Result write_quote_prefix(RenderState &state, int levels, int indent, int after, bool last_space);
Result flush_held_output(RenderState &state);

}  // namespace tavlo
