// Terminal table drawing in the three wire modes.
#include "tables/terminal_table.h"

#include <algorithm>

#include "core/emitter.h"
#include "tables/cell_lines.h"
#include "tables/column_layout.h"
#include "tables/table_context.h"
#include "tables/table_model.h"
#include "tables/table_work.h"
#include "terminal/blocks/block_handlers.h"
#include "terminal/blocks/terminal_renderer.h"
#include "terminal/inline/inline_formatter.h"
#include "terminal/line_output.h"
#include "terminal/text_writer.h"
#include "terminal/word_wrap.h"
#include "themes/themes.h"

namespace tavlo {
namespace {

// Returned whenever appending to or flushing the emitter fails.
constexpr Status kWriteFailed = -1;

// A run of 64 spaces that spaces() copies from in pieces.
constexpr char kSpaces[] = "                                                                ";
constexpr std::size_t kSpaceRun = sizeof kSpaces - 1;

// Each rule has left, junction and right ends. The separator goes between cells and already
// carries the blank on each side.
struct Wire {
    const char *top[3];     // left, junction, right
    const char *middle[3];
    const char *bottom[3];
    const char *horizontal;
    const char *vertical;
    const char *separator;
};

// Indexed directly by the clamped table_wire option. The last entry has empty ends and a two-space
// separator, so it draws no borders or rules.
constexpr Wire kWires[] = {
    {{"┌", "┬", "┐"}, {"├", "┼", "┤"}, {"└", "┴", "┘"}, "─", "│", " │ "},
    {{"+", "+", "+"}, {"+", "+", "+"}, {"+", "+", "+"}, "-", "|", " | "},
    {{"", "", ""}, {"", "", ""}, {"", "", ""}, "", "", "  "},
};

enum class Rule { top, header, bottom };

// One physical table line, assembled into as few sink writes as the
// emission buffer allows.
class LineWriter {
public:
    // Each LineWriter starts from an empty scratch buffer, so a line never picks up bytes left
    // over from an earlier one.
    explicit LineWriter(RenderState &state) : state_(state) {
        scratch_clear(state_.emitter);
    }

    void text(std::string_view bytes) {
        // After the first failed append, failed_ stays set, every later piece is skipped, and
        // end() reports false.
        if (!failed_ && failed(append_text_piece(state_, bytes.data(), bytes.size()))) {
            failed_ = true;
        }
    }
    void spaces(uint64_t count) {
        // Spaces are written in pieces of at most 64. Example: 150 spaces go out as 64, 64 and 22.
        while (count > 0) {
            const auto piece = static_cast<std::size_t>(std::min<uint64_t>(count, kSpaceRun));
            text({kSpaces, piece});
            count -= piece;
        }
    }
    void style(const char *style) {
        // With settings.boring set, no style or reset sequences are written, only text.
        if (!state_.settings.boring) text(style);
    }
    void reset() {
        if (!state_.settings.boring) text(kStyleReset);
    }
    // Ends the line and hands it to the sink.
    bool end() {
        text("\n");
        // The line is flushed to the sink whole. The renderer's line state starts a new line only
        // after a successful flush.
        if (failed_ || failed(scratch_flush(state_.emitter))) return false;
        state_.line.start_new_line();
        return true;
    }
    LineBytes sink_for_cells() { return LineBytes{this, &LineWriter::append_cell_bytes}; }

private:
    // Lets the cell line writer append through this LineWriter. It reports failure once any
    // earlier piece on the line failed.
    static Result append_cell_bytes(void *user, std::string_view bytes) {
        auto &self = *static_cast<LineWriter *>(user);
        self.text(bytes);
        return result_of(!self.failed_);
    }

    RenderState &state_;
    bool failed_ = false;
};

// What one drawing needs: the terminal renderer (its sink bound by the
// drawing's entry point) and the options.
struct Drawing {
    TableContext &instance;
    RenderState &state;
    const Wire &wire;
    bool rules;  // rules and outer borders are drawn
};

Drawing drawing_for(TableContext &instance) {
    int32_t wire = instance.options.table_wire;
    // An out-of-range wire option falls back to TABLE_WIRE_LINE. Rules and outer borders are drawn
    // for every wire except TABLE_WIRE_SPACE.
    if (wire < TABLE_WIRE_LINE || wire > TABLE_WIRE_SPACE) wire = TABLE_WIRE_LINE;
    return Drawing{instance, instance.terminal, kWires[wire], wire != TABLE_WIRE_SPACE};
}

void write_prefix(LineWriter &line, const TableModel &table, const RenderState &state) {
    // A negative left margin counts as zero. A quoted table gets one styled marker plus a blank
    // per quote level, then its spaces_after_quote; an unquoted table gets its list indentation.
    if (!state.settings.skip_margin) line.spaces(static_cast<uint64_t>(std::max(state.settings.margin_left, 0)));
    if (!table.quoted) {
        line.spaces(table.indent);
        return;
    }
    const QuoteMarkers markers = quote_markers(state, quote_levels(table));
    for (int marker = 0; marker < markers.count; ++marker) {
        line.style(style_quote_marker(state.theme));
        line.text({markers.text, markers.length});
        line.reset();
        line.text(" ");
    }
    line.spaces(table.spaces_after_quote);
}

Status draw_rule(const Drawing &drawing, const TableModel &table, Rule which) {
    const Wire &wire = drawing.wire;
    const char *const *ends = which == Rule::top      ? wire.top
                              : which == Rule::header ? wire.middle
                                                      : wire.bottom;
    LineWriter line(drawing.state);
    write_prefix(line, table, drawing.state);
    line.style(style_table_border(drawing.state.theme));
    line.text(ends[0]);
    for (std::size_t i = 0; i < table.column_count; ++i) {
        // Each column takes its width plus 2 horizontal pieces, matching the blank on each side of
        // a cell in draw_cells. Example: widths 3 and 5 give a rule of 1+5+1+7+1 = 15 columns, the
        // same as a row line of 1+1+3+3+5+1+1.
        for (uint64_t k = 0; k < table.widths[i] + 2; ++k) line.text(wire.horizontal);
        line.text(i + 1 < table.column_count ? ends[1] : ends[2]);
    }
    line.reset();
    return line.end() ? STATUS_OK : kWriteFailed;
}

void write_border(LineWriter &line, const RenderState &state, const char *left, const char *right) {
    line.style(style_table_border(state.theme));
    line.text(left);
    line.text(right);
    line.reset();
}

// One cell's part of a physical line, padded to the column width.
void write_cell_line(LineWriter &line, CellCursor &cursor, const TableModel &table,
                     const RenderState &state, std::size_t column, bool is_header) {
    const uint64_t width = table.widths[column];
    // A cell with no lines left gets an empty line, so it is still padded to the full column
    // width.
    CellLine cell{cursor.position, cursor.position, cursor.position, 0};
    const bool visible = cursor_has_more(cursor);
    if (visible) cell = next_line(cursor, width);
    // The free space is the width minus the line's width, or 0 if the line is wider. Right
    // alignment puts all of it on the left; centre puts half, rounded down, on the left. Example:
    // width 7 and text width 2 give 5 free, centred as 2 left and 3 right.
    const uint64_t free = width > cell.width ? width - cell.width : 0;
    uint64_t left = 0;
    if (table.alignment[column] == Alignment::right) left = free;
    if (table.alignment[column] == Alignment::center) left = free / 2;
    const uint64_t right = free - left;
    const char *quote_style = style_quote_text(state.theme);
    // Quote text styling applies only to data cells with text in a quoted table, and only when the
    // theme's quote style is not empty.
    const bool quote_text = !is_header && table.quoted && visible && quote_style[0] != '\0';

    if (is_header) line.style(style_table_header(state.theme));
    line.spaces(left);
    if (quote_text) line.style(quote_style);
    if (visible) (void)write_line(cursor, cell, line.sink_for_cells());  // failures stay in `line`
    if (quote_text) line.reset();
    line.spaces(right);
    if (is_header) line.reset();
}

// The cells of a row not measured for the layout, rendered.
Status render_row(const Drawing &drawing, const TableModel &table, TableWork &work,
                  std::string_view row, CellCursor *cursors) {
    // Columns beyond the cells the row actually stored are rendered from empty text, so every
    // column still gets a cursor. Each column reuses its rendered buffer from earlier rows.
    RenderState &state = drawing.state;
    const RendererOptions &options = drawing.instance.options;
    const auto n = static_cast<std::size_t>(table.column_count);
    RowCells cells;
    // A failed split is reported as out of memory.
    if (!split_row(work.scanner, row, n, table.extend_last_cell, cells)) return STATUS_OUT_OF_MEMORY;
    const TerminalSettings settings = cell_settings(options, state.settings.osc8 != 0);
    for (std::size_t i = 0; i < n; ++i) {
        std::string_view text;
        if (i < cells.stored) {
            text = row.substr(cells.cells[i].begin, cells.cells[i].end - cells.cells[i].begin);
        }
        if (Status status = render_cell(work.cells, options, state.theme, settings, text,
                                        work.rendered[i])) {
            return status;
        }
        cursor_start(cursors[i], work.rendered[i].view());
    }
    return STATUS_OK;
}

// Draws a row from its cells' rendered text, as many lines as its highest
// cell needs.
Status draw_cells(const Drawing &drawing, const TableModel &table, CellCursor *cursors,
                  bool is_header) {
    RenderState &state = drawing.state;
    const auto n = static_cast<std::size_t>(table.column_count);
    const Wire &wire = drawing.wire;
    const bool rules = drawing.rules;
    bool first = true;
    // At least one line is always drawn, even when every cell is empty. Further lines follow while
    // any cell still has text, so a row is as tall as its tallest wrapped cell.
    while (first || std::any_of(cursors, cursors + n, cursor_has_more)) {
        first = false;
        LineWriter line(state);
        write_prefix(line, table, state);
        if (rules) write_border(line, state, wire.vertical, " ");
        for (std::size_t i = 0; i < n; ++i) {
            if (i > 0) write_border(line, state, wire.separator, "");
            write_cell_line(line, cursors[i], table, state, i, is_header);
        }
        if (rules) write_border(line, state, " ", wire.vertical);
        if (!line.end()) return kWriteFailed;
    }
    return STATUS_OK;
}

Status draw_row(const Drawing &drawing, const TableModel &table, TableWork &work,
                std::string_view row) {
    // Cursors are sized for kMaxColumns, so column_count must not exceed it.
    CellCursor cursors[kMaxColumns];
    if (Status status = render_row(drawing, table, work, row, cursors)) return status;
    return draw_cells(drawing, table, cursors, false);
}

// A row whose cells the layout rendered and kept.
Status draw_kept_row(const Drawing &drawing, const TableModel &table, const TableWork &work,
                     std::size_t row, bool is_header) {
    CellCursor cursors[kMaxColumns];
    // The row index counts kept rows, with the header first when there is one.
    for (std::size_t i = 0; i < table.column_count; ++i) cursor_start(cursors[i], kept_cell(work, row, i));
    return draw_cells(drawing, table, cursors, is_header);
}

// The renderer finishes what it holds, pays owed line ends and ends a line
// that holds text, so the table starts on a line of its own.
Status hand_over_to_table(RenderState &state) {
    // The order matters. Held output is written first, then an open block style is reset, then
    // block separation is paid, and finally a partly filled line is ended, so the first table line
    // starts at column 0. Outside a quote, the quote indentation is cleared.
    if (failed(write_held(state))) return kWriteFailed;
    if (state.block.block_style_open) {
        if (failed(write_reset(state))) return kWriteFailed;
        state.block.block_style_open = 0;
    }
    if (failed(separate_block(state))) return kWriteFailed;
    if ((state.line.column > 0 || state.line.pending_space) && failed(end_line(state))) {
        return kWriteFailed;
    }
    state.quote.close_open_line();
    if (!state.quote.in_quote) state.quote.quote_indent = 0;
    state.block.paragraph_has_text = 0;
    return STATUS_OK;
}

Status draw_first_part(const Drawing &drawing, TableModel &table, TableWork &work) {
    if (Status status = hand_over_to_table(drawing.state)) return status;
    // Column widths come from layout_columns, so it must run before the first rule or row is
    // drawn.
    if (Status status = layout_columns(table, work, drawing.instance)) return status;
    if (drawing.rules) {
        if (Status status = draw_rule(drawing, table, Rule::top)) return status;
    }
    // The layout rendered the header and the stored rows, in this order.
    std::size_t kept = 0;
    if (table.has_header) {
        // The header takes kept row 0, so the stored data rows follow from row 1.
        if (Status status = draw_kept_row(drawing, table, work, kept++, true)) return status;
        if (drawing.rules) {
            if (Status status = draw_rule(drawing, table, Rule::header)) return status;
        }
    }
    for (std::size_t row = 0; row < table.rows.count(); ++row) {
        if (Status status = draw_kept_row(drawing, table, work, kept++, false)) return status;
    }
    return STATUS_OK;
}

Status draw_end(const Drawing &drawing, const TableModel &table, bool ending_line_empty) {
    // The bottom rule is drawn only with rules; the renderer state is then reset for the next
    // block.
    if (drawing.rules) {
        if (Status status = draw_rule(drawing, table, Rule::bottom)) return status;
    }
    end_table_output(drawing.state, ending_line_empty);
    return STATUS_OK;
}

}  // namespace

Status begin_table_output(RenderState &state, const Sink *sink) {
    // The emitter writes to the given sink while `bound` lives, which is for the whole call. Each
    // entry point below binds the sink the same way.
    const BoundSink bound(state.emitter, sink);
    return hand_over_to_table(state);
}

// After the table: a blank line before the next block when the table ended
// at an empty line or at the end of input, none when a line followed it.
void end_table_output(RenderState &state, bool ending_line_empty) {
    // pending_breaks is 1 when the table ended at an empty line or input end, else 0.
    state.line.start_new_line();
    state.block.paragraph_has_text = 0;
    state.block.pending_breaks = ending_line_empty ? 1 : 0;
}

Status draw_table(TableModel &table, TableWork &work, TableContext &instance, const Sink *sink,
                  bool ending_line_empty) {
    const BoundSink bound(instance.terminal.emitter, sink);
    const Drawing drawing = drawing_for(instance);
    // The end of the table is drawn only if the first part succeeded. The first failing status is
    // returned.
    Status status = draw_first_part(drawing, table, work);
    if (status == STATUS_OK) status = draw_end(drawing, table, ending_line_empty);
    return status;
}

Status draw_table_start(TableModel &table, TableWork &work, TableContext &instance,
                        const Sink *sink) {
    const BoundSink bound(instance.terminal.emitter, sink);
    // Row buffering draws its first part here, without a bottom rule. Later rows come through
    // draw_table_row, and close_table finishes the table.
    return draw_first_part(drawing_for(instance), table, work);
}

Status draw_table_row(TableModel &table, TableWork &work, TableContext &instance,
                      const Sink *sink, std::string_view row) {
    const BoundSink bound(instance.terminal.emitter, sink);
    // The Drawing is rebuilt from the options on every call, so a row uses the widths the first
    // part fixed in the table.
    return draw_row(drawing_for(instance), table, work, row);
}

Status close_table(TableModel &table, TableWork &, TableContext &instance, const Sink *sink,
                   bool ending_line_empty) {
    const BoundSink bound(instance.terminal.emitter, sink);
    // Close needs no working memory, only the bottom rule and the line state.
    return draw_end(drawing_for(instance), table, ending_line_empty);
}

}  // namespace tavlo
