// Line holding, table recognition and row buffering of the table layer.
#include "tables/table_layer.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "core/char_class.h"
#include "core/error_text.h"

namespace tavlo {
namespace {

constexpr std::size_t kLineFirstCapacity = 128;
constexpr std::size_t kRowBytesFirstCapacity = 256;
constexpr std::size_t kRowSpansFirstCount = 8;
constexpr std::size_t kCodeIndent = 4;
// How far into a line the extended dialect looks for the "|" of a header
// without a leading one. The bytes before it wait, so this bounds how long
// the start of every line may wait for the rest of it.
constexpr std::size_t kUnpipedReach = 64;

using chars::is_blank;

std::string_view held(const TableLayer &layer) { return layer.line.view(); }

bool out_of_memory(TableLayer &layer) {
    set_error_text(layer.blocks->last_error, "out of memory");
    return false;
}

bool append(TableLayer &layer, OwnedBuffer &buffer, std::string_view bytes, std::size_t first) {
    return !failed(buffer.append(bytes, first)) || out_of_memory(layer);
}

bool copy_into(TableLayer &layer, OwnedBuffer &buffer, std::string_view bytes) {
    buffer.clear();
    if (buffer.data() != nullptr) buffer.data()[0] = '\0';
    return append(layer, buffer, bytes, kLineFirstCapacity);
}

// Where a line stands: its leading blanks, the quote markers before the
// first other byte and the blanks after the last marker.
struct LineStart {
    std::size_t lead;          // blanks before the first non-blank
    std::size_t content;       // index of the first byte after blanks and markers
    std::size_t after_marker;  // index after the last marker and its space
    uint64_t depth;            // quote markers
};

LineStart line_start(std::string_view line) {
    LineStart start{0, 0, 0, 0};
    std::size_t i = 0;
    while (i < line.size() && is_blank(line[i])) ++i;
    start.lead = i;
    while (i < line.size() && line[i] == '>') {
        ++start.depth;
        ++i;
        if (i < line.size() && line[i] == ' ') ++i;
        start.after_marker = i;
        while (i < line.size() && is_blank(line[i])) ++i;
    }
    start.content = i;
    return start;
}

enum class StartTest { candidate, undecided, other };

// A row may start here: not indented as code (inside a quote or a list item
// the indentation is the container's).
bool test_placed(const TableLayer &layer, const LineStart &start) {
    return start.lead < kCodeIndent || start.depth > 0 || layer.blocks->block->item_indent != 0;
}

StartTest test_line_start(const TableLayer &layer) {
    const std::string_view line = held(layer);
    const LineStart start = line_start(line);
    if (start.content == line.size()) return StartTest::undecided;
    if (line[start.content] != '|') return StartTest::other;
    return test_placed(layer, start) ? StartTest::candidate : StartTest::other;
}

// The line without its quote markers when the table is quoted.
std::string_view row_text(const TableModel &table, std::string_view line) {
    if (!table.quoted) return line;
    const LineStart start = line_start(line);
    return start.depth > 0 ? line.substr(start.after_marker) : line;
}

bool is_empty_line(std::string_view line) {
    for (const char c : line) {
        if (!is_row_blank(c)) return false;
    }
    return true;
}

void reset_table(TableLayer &layer) {
    TableModel &table = layer.table;
    // The buffers are kept for the next table.
    OwnedBuffer header = std::move(table.header_text);
    OwnedBuffer delimiter = std::move(table.delimiter_text);
    RowStore rows = std::move(table.rows);
    table = TableModel{};
    table.header_text = std::move(header);
    table.header_text.clear();
    table.delimiter_text = std::move(delimiter);
    table.delimiter_text.clear();
    table.rows = std::move(rows);
    table.rows.clear();
    layer.header_line.clear();
    layer.line.clear();
    layer.mode = LayerMode::pass;
    layer.at_line_start = true;
    layer.unpiped_header = false;
}

// Number of cells of a row (0 when the text is not a row).
bool count_cells(TableLayer &layer, std::string_view row, std::size_t &count) {
    RowCells cells;
    if (!split_row(layer.work.scanner, row, kMaxColumns, false, cells)) return out_of_memory(layer);
    count = cells.count;
    return true;
}

bool store_row(TableLayer &layer, std::string_view row) {
    RowStore &rows = layer.table.rows;
    const RowSpan span{rows.bytes.size(), row.size()};
    if (!append(layer, rows.bytes, row, kRowBytesFirstCapacity)) return false;
    return !failed(rows.spans.push_back(span, kRowSpansFirstCount)) || out_of_memory(layer);
}

void set_column_count(TableModel &table, std::size_t cells) {
    table.column_count = cells < kMaxColumns ? cells : kMaxColumns;
    table.too_many_columns = cells > kMaxColumns;
}

// A delimiter row for a header of `header_cells` cells: fills the
// alignments when it is one.
bool read_delimiter(TableLayer &layer, std::string_view row, std::size_t header_cells, bool &valid) {
    valid = false;
    RowCells cells;
    if (!split_row(layer.work.scanner, row, kMaxColumns, false, cells)) return out_of_memory(layer);
    if (cells.count != header_cells || cells.count == 0) return true;
    for (std::size_t i = 0; i < cells.stored; ++i) {
        std::string_view cell = row.substr(cells.cells[i].begin, cells.cells[i].end - cells.cells[i].begin);
        const bool starts = cell.starts_with(':');
        if (starts) cell.remove_prefix(1);
        const bool ends = cell.ends_with(':');
        if (ends) cell.remove_suffix(1);
        if (cell.empty() || cell.find_first_not_of('-') != std::string_view::npos) return true;
        layer.table.alignment[i] = (starts && ends) ? Alignment::center
                                   : ends          ? Alignment::right
                                                   : Alignment::left;
    }
    valid = true;
    return true;
}

Status pass_line(TableLayer &layer, std::string_view line) {
    return feed_line(*layer.blocks, line.data(), line.size());
}

Status close_blocks(TableLayer &layer) {
    return close_blocks_before_table(*layer.blocks, layer.table.quoted);
}

// Row buffering: the first part goes out once the rows that fix the widths
// are stored.
Status draw_first_rows_when_known(TableLayer &layer) {
    TableModel &table = layer.table;
    const std::size_t needed = table.has_header ? 1 : 2;
    if (!layer.target.row_buffering || table.rows_drawn || table.rows.count() < needed) {
        return STATUS_OK;
    }
    if (Status status = close_blocks(layer)) return status;
    if (Status status = output_first_rows(layer.target, table, layer.work)) return status;
    table.rows_drawn = true;
    table.rows.clear();
    return STATUS_OK;
}

Status add_data_row(TableLayer &layer, std::string_view row) {
    if (layer.table.rows_drawn) return output_row(layer.target, layer.table, layer.work, row);
    if (!store_row(layer, row)) return STATUS_OUT_OF_MEMORY;
    return draw_first_rows_when_known(layer);
}

Status finish_table(TableLayer &layer, bool ending_line_empty) {
    TableModel &table = layer.table;
    if (!layer.target.row_buffering) {
        // Waited: every row of a fully buffered table may widen its columns.
        if (Status status = close_blocks(layer)) return status;
        return output_table(layer.target, table, layer.work, ending_line_empty);
    }
    if (!table.rows_drawn) {
        if (Status status = close_blocks(layer)) return status;
        if (Status status = output_first_rows(layer.target, table, layer.work)) return status;
        table.rows_drawn = true;
    }
    return output_table_close(layer.target, table, layer.work, ending_line_empty);
}

// The first line starting with "|" is complete.
Status end_candidate_line(TableLayer &layer) {
    TableModel &table = layer.table;
    const std::string_view line = held(layer);
    const LineStart start = line_start(line);
    table.quoted = start.depth > 0;
    table.quote_depth = start.depth;
    const uint64_t item_indent = layer.blocks->block->item_indent;
    table.indent = (!table.quoted && item_indent > 0 && start.lead >= item_indent) ? item_indent : 0;
    table.spaces_after_quote = table.quoted ? start.content - start.after_marker : 0;
    std::size_t cells = 0;
    if (!count_cells(layer, row_text(table, line), cells)) return STATUS_OUT_OF_MEMORY;
    if (cells == 0) {
        const Status status = pass_line(layer, line);
        reset_table(layer);
        return status;
    }
    if (!copy_into(layer, layer.header_line, line)) return STATUS_OUT_OF_MEMORY;
    layer.line.clear();
    layer.mode = LayerMode::header;
    return STATUS_OK;
}

// The line after the header candidate is complete.
Status end_second_line(TableLayer &layer) {
    TableModel &table = layer.table;
    const std::string_view header = row_text(table, layer.header_line.view());
    const std::string_view second = row_text(table, held(layer));
    std::size_t header_cells = 0;
    if (!count_cells(layer, header, header_cells)) return STATUS_OUT_OF_MEMORY;
    bool delimiter = false;
    if (!read_delimiter(layer, second, header_cells, delimiter)) return STATUS_OUT_OF_MEMORY;
    layer.mode = LayerMode::table;
    set_column_count(table, header_cells);
    if (delimiter) {
        table.has_header = true;
        if (!copy_into(layer, table.header_text, header) ||
            !copy_into(layer, table.delimiter_text, second)) {
            return STATUS_OUT_OF_MEMORY;
        }
        layer.line.clear();
        return STATUS_OK;
    }
    std::size_t second_cells = 0;
    if (!count_cells(layer, second, second_cells)) return STATUS_OUT_OF_MEMORY;
    // Without its leading "|", only a delimiter row makes a line a header.
    if (second_cells == header_cells && !layer.unpiped_header) {
        for (Alignment &alignment : table.alignment) alignment = Alignment::left;
        table.extend_last_cell = layer.target.fixed_columns;
        if (!store_row(layer, header) || !store_row(layer, second)) return STATUS_OUT_OF_MEMORY;
        layer.line.clear();
        return draw_first_rows_when_known(layer);
    }
    Status status = pass_line(layer, layer.header_line.view());
    if (status == STATUS_OK) status = pass_line(layer, held(layer));
    reset_table(layer);
    return status;
}

// A line inside a table is complete: another row, or the end of the table.
Status end_table_line(TableLayer &layer) {
    TableModel &table = layer.table;
    const std::string_view line = held(layer);
    const std::string_view row = row_text(table, line);
    std::size_t cells = 0;
    // A row is quoted as deep as its table: a line of another quote depth
    // ends the table.
    if (line_start(line).depth == table.quote_depth && !count_cells(layer, row, cells)) {
        return STATUS_OUT_OF_MEMORY;
    }
    if (cells > 0) {
        if (!table.has_header && !layer.target.fixed_columns && cells > table.column_count) {
            set_column_count(table, cells);
        }
        const Status status = add_data_row(layer, row);
        layer.line.clear();
        return status;
    }
    const bool empty = is_empty_line(line);
    Status status = finish_table(layer, empty);
    if (status == STATUS_OK && !empty) status = pass_line(layer, held(layer));
    reset_table(layer);
    return status;
}

Status end_held_line(TableLayer &layer) {
    switch (layer.mode) {
    case LayerMode::candidate:
        return end_candidate_line(layer);
    case LayerMode::header:
        return end_second_line(layer);
    case LayerMode::table:
        return end_table_line(layer);
    default:
        return STATUS_OK;
    }
}

// A line whose first byte is not "|" may still be a table's header in the
// extended dialect, unless it is indented as code.
bool may_be_unpiped_header(const TableLayer &layer) {
    if (!layer.blocks->extended) return false;
    return test_placed(layer, line_start(held(layer)));
}

// The held start of a line opens a block of its own (a heading, a list
// item, a fence or HTML): a "|" in it makes no header.
bool starts_other_block(const TableLayer &layer) {
    const std::string_view line = held(layer);
    const std::string_view text = line.substr(line_start(line).content);
    const auto blank_at = [&](std::size_t i) { return i >= text.size() || is_blank(text[i]); };
    if (text.empty()) return false;
    const char c = text[0];
    if (c == '#' || c == '<') return true;
    if ((c == '-' || c == '+' || c == '*') && blank_at(1)) return true;
    if (text.starts_with("```") || text.starts_with("~~~")) return true;
    std::size_t digits = 0;
    while (digits < text.size() && digits < 10 && chars::is_digit(text[digits])) ++digits;
    return digits > 0 && digits < text.size() && (text[digits] == '.' || text[digits] == ')') &&
           blank_at(digits + 1);
}

// The held start of a line that is no table row goes on to the block parser;
// the rest of the line follows it unheld.
Status release_line_start(TableLayer &layer) {
    const Status status = feed_bytes(*layer.blocks, layer.line.data(), layer.line.size());
    layer.line.clear();
    layer.mode = LayerMode::pass;
    layer.at_line_start = false;
    return status;
}

// The held line ended without being a row: it goes to the block parser whole.
Status pass_held_line(TableLayer &layer) {
    const Status status = pass_line(layer, held(layer));
    layer.line.clear();
    layer.mode = LayerMode::pass;
    return status;
}

// The blanks and quote markers at the front of `run`.
std::size_t prefix_length(std::string_view run) {
    std::size_t k = 0;
    while (k < run.size() && (is_blank(run[k]) || run[k] == '>')) ++k;
    return k;
}

// Blanks and quote markers at the start of a line, or of a line that is
// still undecided.
Status line_start_prefix(TableLayer &layer, std::string_view prefix) {
    // Waits: a line of blanks and quote markers so far may still open a row.
    // Everything held before the next other byte is such a prefix, so only
    // that byte calls for a look at the whole line (line_start_byte): each
    // line is scanned once, however long its prefix.
    if (!append(layer, layer.line, prefix, kLineFirstCapacity)) return STATUS_OUT_OF_MEMORY;
    layer.mode = LayerMode::undecided;
    return STATUS_OK;
}

// The first byte after the blanks and quote markers a line starts with
// (line_start_prefix). Sets `release` when the held start is no row and
// goes on to the block parser (release_line_start).
Status line_start_byte(TableLayer &layer, char byte, bool &release) {
    if (byte == '\n') return pass_held_line(layer);
    if (!append(layer, layer.line, std::string_view(&byte, 1), kLineFirstCapacity)) {
        return STATUS_OUT_OF_MEMORY;
    }
    switch (test_line_start(layer)) {
    case StartTest::candidate:
        layer.mode = LayerMode::candidate;
        return STATUS_OK;
    case StartTest::undecided:
        layer.mode = LayerMode::undecided;
        return STATUS_OK;
    case StartTest::other:
        break;
    }
    if (may_be_unpiped_header(layer)) {
        layer.mode = LayerMode::unpiped;
        layer.unpiped_from = layer.line.size() - 1;
        return STATUS_OK;
    }
    release = true;
    return STATUS_OK;
}

// Bytes of a line that may be a header without a leading "|", up to the end
// of `run` (which ends at a line feed or the read's end). Sets `used` to the
// bytes taken; the first "|" is left for the candidate line.
Status unpiped_bytes(TableLayer &layer, std::string_view run, std::size_t &used) {
    // The reach counts from the text, after blanks and quote markers.
    const std::size_t looked = layer.line.size() - layer.unpiped_from;
    const std::size_t reach = std::min(run.size(), kUnpipedReach - looked);
    std::size_t k = 0;
    while (k < reach && run[k] != '|' && run[k] != '\n') ++k;
    used = k;
    if (!append(layer, layer.line, run.substr(0, k), kLineFirstCapacity)) return STATUS_OUT_OF_MEMORY;
    if (k < reach && run[k] == '|') {
        if (starts_other_block(layer)) return release_line_start(layer);
        layer.mode = LayerMode::candidate;
        layer.unpiped_header = true;
        return STATUS_OK;
    }
    if (k < reach) {
        // The line ended without a "|".
        used = k + 1;
        return pass_held_line(layer);
    }
    if (layer.line.size() - layer.unpiped_from >= kUnpipedReach) return release_line_start(layer);
    return STATUS_OK;
}

// A line starting at `bytes` that can be no row, told from this read
// alone: after the blanks and quote markers it starts with (which
// line_start_prefix would hold) comes a byte of this line that is no "|",
// and in the extended dialect no "|" comes within the reach of a header
// without a leading one, counted from that byte, all of which this read
// holds. `line` is the length up to the line feed, or of the rest of the
// read; an empty line is no row.
bool starts_no_row(const TableLayer &layer, const char *bytes, std::size_t rest, std::size_t line) {
    if (line == 0) return rest > 0;
    const std::size_t content = prefix_length({bytes, line});
    if (content == line || bytes[content] == '|') return false;
    if (!layer.blocks->extended) return true;
    const std::size_t reach = std::min(line - content, kUnpipedReach);
    if (reach == rest - content) return false;
    return std::memchr(bytes + content, '|', reach) == nullptr;
}

bool inside_fence(const TableLayer &layer) {
    const BlockState &block = *layer.blocks->block;
    return block.in_fence || block.chart_open || block.in_comment;
}

}  // namespace

void table_layer_begin(TableLayer &layer, BlockParser &blocks, const TableTarget &target) {
    layer = TableLayer{};
    layer.blocks = &blocks;
    layer.hooks = blocks.hooks;
    AllocatorHooks &hooks = *blocks.hooks;
    layer.line.use(hooks);
    layer.header_line.use(hooks);
    layer.table.header_text.use(hooks);
    layer.table.delimiter_text.use(hooks);
    layer.table.rows.bytes.use(hooks);
    layer.table.rows.spans.use(hooks);
    layer.target = target;
    layer.at_line_start = true;
    table_work_init(layer.work, blocks.hooks);
}

Status table_feed(TableLayer &layer, const char *bytes, std::size_t length) {
    if (layer.target.drawer == nullptr) return feed_bytes(*layer.blocks, bytes, length);
    std::size_t i = 0;
    // The first line feed or carriage return at or after i, and the line
    // feed that ends i's line (or the read's end): looked for again only once
    // i has passed them, so that a line is searched once.
    std::size_t stop = 0;
    std::size_t feed = 0;
    bool searched = false;
    // Without a carriage return in the read, every line stops at its feed.
    const bool carriage = length > 0 && std::memchr(bytes, '\r', length) != nullptr;
    // Where the held start of the current line begins, when it begins in
    // this read.
    std::optional<std::size_t> held_from;
    while (i < length) {
        if (!searched || stop < i) {
            if (!searched || feed < i) {
                const void *found = std::memchr(bytes + i, '\n', length - i);
                feed = found != nullptr ? static_cast<std::size_t>(static_cast<const char *>(found) - bytes) : length;
            }
            const void *stop_at = carriage ? std::memchr(bytes + i, '\r', feed - i) : nullptr;
            stop = stop_at != nullptr ? static_cast<std::size_t>(static_cast<const char *>(stop_at) - bytes) : feed;
            searched = true;
        }
        const bool line_feed = feed < length;
        const std::size_t run_end = line_feed ? feed + 1 : length;
        if (layer.mode == LayerMode::pass && layer.at_line_start &&
            (starts_no_row(layer, bytes + i, length - i, feed - i) || inside_fence(layer))) {
            layer.at_line_start = false;
        }
        if (layer.mode == LayerMode::pass && !layer.at_line_start) {
            // An empty line is its line feed alone.
            const Status status = line_feed && feed == i ? feed_byte(*layer.blocks, '\n')
                                                         : feed_bytes(*layer.blocks, bytes + i, run_end - i, stop - i);
            if (status != STATUS_OK) return status;
            layer.at_line_start = line_feed;
            i = run_end;
        } else if (layer.mode == LayerMode::pass || layer.mode == LayerMode::undecided) {
            if (layer.line.empty()) held_from = i;
            const std::size_t prefix = prefix_length({bytes + i, run_end - i});
            if (prefix > 0) {
                if (Status status = line_start_prefix(layer, {bytes + i, prefix})) return status;
                i += prefix;
                continue;
            }
            bool release = false;
            if (Status status = line_start_byte(layer, bytes[i], release)) return status;
            ++i;
            if (release && held_from && layer.line.size() == i - *held_from) {
                // The held start is this read's own bytes: it goes on to the
                // block parser with the rest of its line, in one piece.
                layer.line.clear();
                layer.mode = LayerMode::pass;
                layer.at_line_start = false;
                i = *held_from;
            } else if (release) {
                if (Status status = release_line_start(layer)) return status;
            }
        } else if (layer.mode == LayerMode::unpiped) {
            std::size_t used = 0;
            if (Status status = unpiped_bytes(layer, {bytes + i, run_end - i}, used)) return status;
            i += used;
        } else {
            if (!append(layer, layer.line, {bytes + i, feed - i}, kLineFirstCapacity)) {
                return STATUS_OUT_OF_MEMORY;
            }
            i = run_end;
            if (line_feed) {
                if (Status status = end_held_line(layer)) return status;
            }
        }
    }
    return STATUS_OK;
}

Status table_end(TableLayer &layer) {
    switch (layer.mode) {
    case LayerMode::table: {
        if (!layer.line.empty()) {
            if (Status status = end_table_line(layer)) return status;
        }
        if (layer.mode == LayerMode::table) {
            const Status status = finish_table(layer, true);
            reset_table(layer);
            return status;
        }
        return STATUS_OK;
    }
    case LayerMode::header: {
        if (Status status = pass_line(layer, layer.header_line.view())) return status;
        const Status status = feed_bytes(*layer.blocks, layer.line.data(), layer.line.size());
        reset_table(layer);
        return status;
    }
    default: {
        const Status status = feed_bytes(*layer.blocks, layer.line.data(), layer.line.size());
        reset_table(layer);
        return status;
    }
    }
}

void table_layer_release(TableLayer &layer) {
    if (layer.hooks == nullptr) return;
    table_work_release(layer.work);
    layer = TableLayer{};  // the buffers go back with the old value
}

}  // namespace tavlo
