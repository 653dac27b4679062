// Splitting table rows into cells.
//
// A row's content is what remains of the line after trimming blanks and one
// leading and one trailing "|". Inside it a "|" ends a cell unless it is
// protected: escaped, inside a code span, inside brackets that close (and a
// link destination after them), inside parentheses (an unmatched "(" runs to
// the end of the row), or inside an autolink or inline HTML between "<" and
// ">".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/char_class.h"
#include "core/owned_buffer.h"
#include "tavlo.h"

namespace tavlo {

constexpr std::size_t kMaxColumns = 32;

struct ContentRange {
    std::size_t begin;
    std::size_t end;
};

// The content range of a table row, or nothing when the line is not one.
std::optional<ContentRange> row_bounds(std::string_view line);

// Working memory of cell scanning, reused from row to row. Scanning a text
// first indexes its backtick runs and bracket pairs, so that finding a
// closing run or bracket never rescans the rest of the row.
struct BacktickRun {
    std::size_t length;
    std::size_t start;
};

struct BracketPair {
    std::size_t open;
    std::size_t close;
};

struct CellScanner {
    std::string_view text;
    PoolArray<BacktickRun> runs;    // ordered by length, then start
    PoolArray<BracketPair> brackets;  // ordered by the opening bracket
    PoolArray<std::size_t> stack;   // open brackets while pairing
    // Searches that found nothing before failures_to: nothing of the kind
    // lies at or after these positions.
    std::size_t failures_to;
    std::size_t no_double_quote_from;
    std::size_t no_single_quote_from;
    std::size_t no_comment_end_from;
};

void scanner_init(CellScanner &scanner, AllocatorHooks *hooks);
void scanner_release(CellScanner &scanner);
// Indexes `text` for the scans below; false when memory runs out.
bool scanner_prepare(CellScanner &scanner, std::string_view text);

// End of the cell that starts at `from` (the position of the "|" that ends
// it, or `to`).
std::size_t next_cell_end(CellScanner &scanner, std::size_t from, std::size_t to);

// Whether a "<" outside code spans, brackets and link destinations is
// followed up to the end of the prepared text by no blank and no ">".
bool has_open_angle_at_end(CellScanner &scanner);

// The cells of one row: trimmed ranges of the first (at most 32) cells and
// the number of cells in the row.
struct RowCells {
    ContentRange cells[kMaxColumns];
    std::size_t stored;  // ranges filled in
    std::size_t count;   // cells in the row (may exceed 32)
};

// Splits `row` (prepared in the scanner). With `extend_last`, cell number
// columns - 1 runs to the end of the row, surplus cells included.
void split_cells(CellScanner &scanner, const ContentRange &content, std::size_t columns,
                 bool extend_last, RowCells &out);
// Prepares `row` and splits it; false when memory runs out. A line that is
// not a row gives zero cells.
bool split_row(CellScanner &scanner, std::string_view row, std::size_t columns,
               bool extend_last, RowCells &out);

// The trimmed range of `range` (blanks: space, tab, CR).
ContentRange trim_range(std::string_view text, ContentRange range);
inline bool is_row_blank(char c) { return chars::is_blank(c) || c == '\r'; }

}  // namespace tavlo
