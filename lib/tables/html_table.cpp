// HTML table markup: the block wrapper and prefix of a quoted or indented
// table, header and body rows, and cells whose rendered terminal text goes
// through the page's capture.
#include "tables/html_table.h"

#include <string_view>

#include "html/html_writer.h"
#include "html/link_check.h"
#include "tables/cell_render.h"
#include "tables/table_model.h"
#include "tables/table_work.h"
#include "terminal/line_output.h"
#include "tables/terminal_table.h"
#include "themes/themes.h"

namespace tavlo {
namespace {

// A run of spaces copied out in pieces, so that any count of spaces needs no buffer of its own.
constexpr char kSpaces[] = "                                                                ";
constexpr std::size_t kSpaceRun = sizeof kSpaces - 1;

constexpr std::string_view kAlignments[] = {"text-align:left;", "text-align:right;",
                                            "text-align:center;"};

// Writes `count` spaces inside one span styled from default attributes, in pieces of at most
// kSpaceRun bytes. With a run of R spaces, a count of 2R+5 goes out as R, R and 5.
void put_spaces(HtmlCapture &capture, uint64_t count) {
    output_put(capture.output, "<span style=\"");
    put_span_style(capture, Attributes{}, 0);
    output_put(capture.output, "\">");
    while (count > 0) {
        const auto piece = static_cast<std::size_t>(count < kSpaceRun ? count : kSpaceRun);
        output_put(capture.output, {kSpaces, piece});
        count -= piece;
    }
    output_put(capture.output, "</span>");
}

// The quote marker or list indentation in front of the table.
void put_prefix(HtmlCapture &capture, const RenderState &terminal, const TableModel &table) {
    // The div opened here stays open, and put_table closes it after the table element.
    output_put(capture.output, "<div class=\"tvl-table-block\"><span class=\"tvl-prefix\">");
    // Outside a quote the prefix is the list indentation. Inside one, that indentation is replaced
    // by the spaces that followed the last quote marker.
    uint64_t spaces = table.indent;
    if (table.quoted) {
        const QuoteMarkers markers = quote_markers(terminal, quote_levels(table));
        for (int marker = 0; marker < markers.count; ++marker) {
            put_styled_text(capture, capture.quote_marker, {markers.text, markers.length});
            put_styled_text(capture, Attributes{}, " ");
        }
        spaces = table.spaces_after_quote;
    }
    // A count of zero writes no empty span.
    if (spaces > 0) put_spaces(capture, spaces);
    output_put(capture.output, "</span>");
}

// Writes exactly column_count cells, one th or td per column with that column's alignment. Cells
// missing from a short row are rendered from empty text. Surplus cells of a long row are dropped
// by split_row, unless extend_last_cell folds them into the last cell.
Status put_row(HtmlWriter &html, TableModel &table, TableWork &work, std::string_view row,
               bool is_header) {
    HtmlCapture &capture = html.capture;
    const auto n = static_cast<std::size_t>(table.column_count);
    RowCells cells;
    // Only running out of memory fails here. A line that is not a row leaves stored at zero and so
    // gives a row of empty cells.
    if (!split_row(work.scanner, row, n, table.extend_last_cell, cells)) return STATUS_OUT_OF_MEMORY;
    TerminalSettings settings = cell_settings(html.options, true);
    settings.boring = 0;
    use_capture_behaviour(settings);
    settings.hyperlink_allowed = destination_accepted;
    // Body cells of a quoted table take the theme's quote-text foreground as their default colour.
    // Header cells and cells of unquoted tables keep kDefaultColour.
    const int32_t default_colour =
        table.quoted && !is_header ? parse_style(style_quote_text(html.terminal.theme)).fg
                                   : kDefaultColour;
    const std::string_view cell_tag = is_header ? "th" : "td";
    output_put(capture.output, "<tr>");
    for (std::size_t i = 0; i < n; ++i) {
        std::string_view text;
        if (i < cells.stored) {
            text = row.substr(cells.cells[i].begin, cells.cells[i].end - cells.cells[i].begin);
        }
        // Buffers are indexed by column, so each column's buffer is reused from row to row.
        OwnedBuffer &rendered = work.rendered[i];
        if (Status status = render_cell(work.cells, html.options, html.terminal.theme, settings,
                                        text, rendered)) {
            return status;
        }
        output_put(capture.output, "<");
        output_put(capture.output, cell_tag);
        output_put(capture.output, " style=\"");
        // The alignment's numeric value picks its style string from kAlignments.
        output_put(capture.output, kAlignments[static_cast<std::size_t>(table.alignment[i])]);
        output_put(capture.output, "\">");
        capture_put_cell(capture, rendered.view(), default_colour);
        output_put(capture.output, "</");
        output_put(capture.output, cell_tag);
        output_put(capture.output, ">");
    }
    output_put(capture.output, "</tr>");
    return STATUS_OK;
}

Status put_table(HtmlWriter &html, TableModel &table, TableWork &work, bool ending_line_empty) {
    HtmlCapture &capture = html.capture;
    // Only a quoted or list-indented table gets the wrapping div and its prefix.
    const bool wrapped = table.quoted || table.indent > 0;
    if (wrapped) put_prefix(capture, html.terminal, table);
    output_put(capture.output, html.options.table_wire == TABLE_WIRE_SPACE
                                   ? "<table class=\"tvl-table tvl-table-space\">"
                                   : "<table class=\"tvl-table tvl-table-bordered\">");
    if (table.has_header) {
        output_put(capture.output, "<thead>");
        if (Status status = put_row(html, table, work, header_row(table), true)) return status;
        output_put(capture.output, "</thead>");
    }
    output_put(capture.output, "<tbody>");
    for (std::size_t row = 0; row < table.rows.count(); ++row) {
        if (Status status = put_row(html, table, work, stored_row(table, row), false)) return status;
    }
    output_put(capture.output, "</tbody></table>\n");
    // A wrapped table closes its div, followed by a line end when the line after the table was
    // empty. An unwrapped table instead records the owed line end in the capture, and
    // begin_page_output writes it before the next table's output.
    if (wrapped) {
        output_put(capture.output, ending_line_empty ? "</div>\n" : "</div>");
    } else {
        capture.newline_owed = ending_line_empty;
    }
    return STATUS_OK;
}

// The terminal renderer hands over its block through the capture; what it
// leaves open there is ended, and a line end a table still owes is paid.
Status begin_page_output(HtmlWriter &html, const Sink *sink) {
    // The page must be begun and prepared before the terminal renderer is pointed at a sink that
    // writes into the capture.
    if (failed(html_begin(html, sink))) return STATUS_IO_ERROR;
    html_prepare(html, sink);
    HtmlCapture &capture = html.capture;
    const Sink into_capture = capture_sink(capture);
    if (Status status = begin_table_output(html.terminal, &into_capture)) return status;
    // Order matters: the capture's pending line is finished and closed only after the terminal
    // renderer has written into it. The owed newline then goes out once and is cleared.
    capture_finish_pending_line(capture);
    capture_close_line(capture);
    if (capture.newline_owed) output_put(capture.output, "\n");
    capture.newline_owed = false;
    capture.has_content = true;
    return STATUS_OK;
}

}  // namespace

Status write_html_table(TableModel &table, TableWork &work, HtmlWriter &html,
                        const Sink *sink, bool ending_line_empty) {
    Status status = begin_page_output(html, sink);
    if (status == STATUS_OK) status = put_table(html, table, work, ending_line_empty);
    // end_table_output runs on every path, including after a failure. The flush is tried only
    // after success, and a failed flush becomes STATUS_IO_ERROR.
    end_table_output(html.terminal, false);
    if (status == STATUS_OK && failed(output_flush(html.capture.output))) status = STATUS_IO_ERROR;
    return status;
}

}  // namespace tavlo
