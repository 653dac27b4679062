// Chart lines: prefix, centring and content pieces in one write.
#include "charts/chart_line.h"

#include <algorithm>
#include <climits>

#include "core/emitter.h"
#include "terminal/display_width.h"
#include "terminal/line_output.h"
#include "terminal/render_state.h"
#include "terminal/text_writer.h"
#include "themes/themes.h"

namespace tavlo {
namespace {

bool is_empty(const char *style) { return style == nullptr || style[0] == '\0'; }

}  // namespace

int chart_available_width(const RenderState &state) {
    const int available = state.margin_left == 0 && state.margin_right == 0 ? std::max(state.wrap_limit, 0)
                                                                             : available_width(state);
    return std::min(available, kChartWidthMax);
}

int chart_room(const RenderState &state) {
    const int available = chart_available_width(state);
    return available == 0 ? kUnwrappedChartWidth : available;
}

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

ChartLine::ChartLine(RenderState &state, const Sink *sink)
    : state_(state), sink_(sink), limit_(INT_MAX) {
    rc_ = scratch_clear(state_.emitter);
    const int start = state_.column;
    write_prefix();
    columns_ = start > 0 ? start : std::max(state_.margin_left, 0) + prefix_width_;
    if (state_.wrap_limit > 0) limit_ = std::max(state_.wrap_limit, columns_ + 1);
}

std::string_view ChartLine::fit(std::string_view bytes) {
    const ColumnCut cut = cut_to_columns(bytes, room());
    if (cut.length < bytes.size()) {
        columns_ = limit_;  // nothing after a piece that does not fit
        return {};
    }
    columns_ += cut.width;
    return bytes;
}

void ChartLine::append(std::string_view bytes) {
    if (rc_ == 0) rc_ = append_text_piece(state_, sink_, bytes.data(), bytes.size());
}

void ChartLine::spaces(int count) {
    count = std::min(count, room());
    if (count <= 0) return;
    columns_ += count;
    if (rc_ == 0) rc_ = append_space_piece(state_, sink_, count);
}

// The prefix of the block context; a line that already holds text (the
// first line of a chart that continues a quote line) gets none.
void ChartLine::write_prefix() {
    const RenderState &s = state_;
    if (s.column > 0) {
        prefix_width_ = s.column;
        if (s.margin_left > 0 && s.column >= s.margin_left) prefix_width_ -= s.margin_left;
        return;
    }
    spaces(s.margin_left);
    if (s.quote.active()) {
        const int levels = s.quote.start_levels();
        const int indent = std::max(s.quote.quote_indent, 0);
        const char *marker = s.boring ? "" : style_quote_marker(s.theme);
        spaces(indent);
        for (int level = 0; level < levels; ++level) {
            styled(marker, ">");
            append(" ");
        }
        const int after =
            (s.hang_after_quote && s.hang_indent > 0 && !s.in_code_block) ? s.hang_indent : 0;
        spaces(after);
        prefix_width_ = 2 * levels + indent + after;
    } else if (s.in_list_item && !s.in_code_block && s.hang_indent > 0) {
        spaces(s.hang_indent);
        prefix_width_ = s.hang_indent;
    }
}

void ChartLine::centre(int content_width) {
    if (state_.chart_uncentered) return;
    const int width = chart_room(state_);
    const int pad = content_width < width ? (width - content_width) / 2 : 0;
    if (prefix_width_ < pad) spaces(pad - prefix_width_);
}

void ChartLine::text(std::string_view bytes) { append(fit(bytes)); }

void ChartLine::styled(const char *style, std::string_view bytes) {
    bytes = fit(bytes);
    if (bytes.empty()) return;
    if (state_.boring || is_empty(style)) {
        append(bytes);
        return;
    }
    append(style);
    append(bytes);
    append({kStyleReset, kStyleResetLength});
}

void ChartLine::styled_repeat(const char *style, std::string_view piece, int count) {
    const int width = std::max(text_width(piece.data(), piece.size()), 1);
    count = std::min(count, room() / width);
    if (count <= 0) return;
    columns_ += count * width;
    const bool plain = state_.boring || is_empty(style);
    if (!plain) append(style);
    for (int i = 0; i < count; ++i) append(piece);
    if (!plain) append({kStyleReset, kStyleResetLength});
}

void ChartLine::bar_cell(const char *style) { styled(style, kBlock); }

void ChartLine::fill_cell(const char *style, const FillColour &fill) {
    if (room() < 1) return;
    columns_ += 1;
    if (state_.boring || is_empty(style)) {
        append(kBlock);
        return;
    }
    append(style);
    append(fill.cell);
    append(kBlock);
    append({kStyleReset, kStyleResetLength});
}

void ChartLine::tile_text(const FillColour &fill, std::string_view bytes) {
    styled(fill.tile_text, bytes);
}

int ChartLine::finish() {
    append("\n");
    if (rc_ == 0) rc_ = scratch_flush(state_.emitter, sink_);
    reset_line_state(state_);
    state_.last_byte = '\n';
    return rc_;
}

}  // namespace tavlo
