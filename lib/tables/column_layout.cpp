// Cell measures and the three phases of choosing column widths.
#include "tables/column_layout.h"

#include <algorithm>
#include <cstring>

#include "core/char_class.h"
#include "tables/cell_render.h"
#include "tables/styled_text.h"
#include "tables/table_context.h"
#include "tables/table_model.h"
#include "tables/table_work.h"
#include "terminal/line_output.h"

namespace tavlo {
namespace {

// Fixed cost added for every word wider than its column, so a word one column over the width costs
// 1 + 1000 and splitting any word outweighs small overhangs.
constexpr int64_t kWordPenalty = 1000;
// A word holding this code point cannot break at it, so measure_cell makes the whole word's width
// a hard minimum of the column.
constexpr uint32_t kNoBreakSpace = 0xA0;
constexpr std::size_t kCountsFirstCapacity = 64 * sizeof(uint64_t);

// The counts buffer is read as an array of uint64_t, one per word width below `slots`.
uint64_t *counts_of(ColumnStats &column) { return reinterpret_cast<uint64_t *>(column.counts.data); }
const uint64_t *counts_of(const ColumnStats &column) {
    return reinterpret_cast<const uint64_t *>(column.counts.data);
}

// Every word goes into the count and both sums; only words no wider than `cap` also get a slot.
// Words above the cap have no slot, so widened never removes them and they count as over-long at
// every width. Growth at least doubles the slots: with 0 slots, width 5 gives 6 slots, all zeroed.
// Returns false only when reserving fails.
bool count_word(ColumnStats &column, uint64_t width, uint64_t cap, AllocatorHooks &hooks) {
    column.word_count += 1;
    column.width_sum += width;
    column.square_sum += static_cast<__int128>(width) * width;
    if (width > cap) return true;
    const auto slot = static_cast<std::size_t>(width);
    if (slot >= column.slots) {
        const std::size_t slots = std::max(slot + 1, column.slots * 2);
        if (!buffer_reserve(column.counts, hooks, slots * sizeof(uint64_t), kCountsFirstCapacity)) {
            return false;
        }
        std::memset(counts_of(column) + column.slots, 0, (slots - column.slots) * sizeof(uint64_t));
        column.slots = slots;
    }
    counts_of(column)[slot] += 1;
    return true;
}

// Phase 1: narrow the widest column that is above its widest word, one
// column at a time, until the table fits or nothing can shrink. A column
// that is the only widest one shrinks in one go down to the next width.
int64_t shrink_to_words(const LayoutWork &work, std::size_t n, int64_t budget, uint64_t *widths,
                        int64_t sum) {
    // Example: widths {30, 20, 10}, words {5, 5, 5}, budget 50, sum 60: column 0 is widest, the
    // next width is 20, so step is 10, capped at sum - budget = 10, giving {20, 20, 10} and sum
    // 50.
    while (sum > budget) {
        std::size_t widest = n;
        for (std::size_t i = 0; i < n; ++i) {
            if (widths[i] > work.columns[i].word && (widest == n || widths[i] > widths[widest])) {
                widest = i;
            }
        }
        // No column is above its widest word: the returned sum stays above the budget and the
        // caller rebuilds from hard minimums.
        if (widest == n) break;
        uint64_t next = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (i != widest && widths[i] > work.columns[i].word) next = std::max(next, widths[i]);
        }
        const uint64_t floor = std::max(next, work.columns[widest].word);
        // When another column ties at the same width the floor equals it, so tied columns shrink
        // by one column in turn.
        uint64_t step = widths[widest] > floor ? widths[widest] - floor : 1;
        // Never shrinks further than the budget needs.
        step = std::min<uint64_t>(step, static_cast<uint64_t>(sum - budget));
        widths[widest] -= step;
        sum -= static_cast<int64_t>(step);
    }
    return sum;
}

// The penalty terms of one column at its current width k, kept for the
// words wider than k, so that widening by one costs constant time.
struct PenaltyState {
    // `count`, `sum` and `squares` cover only the words of width t > k.
    uint64_t k;
    __int128 count;
    __int128 sum;
    __int128 squares;
};

// The sum of (t - k)^2 + 1000 over those words, expanded. One word of width 7 at k = 5: 49 - 70 +
// 25 + 1000 = 1004.
__int128 penalty_of(const PenaltyState &p) {
    const __int128 k = p.k;
    return p.squares - 2 * k * p.sum + k * k * p.count + kWordPenalty * p.count;
}

// The terms once the words of width k + 1 no longer count.
PenaltyState widened(const ColumnStats &column, PenaltyState p) {
    // Words of exactly k + 1 columns now fit; widths with no slot (above the cap) stay counted.
    p.k += 1;
    if (p.k < column.slots) {
        const __int128 words = counts_of(column)[p.k];
        const __int128 width = p.k;
        p.count -= words;
        p.sum -= words * width;
        p.squares -= words * width * width;
    }
    return p;
}

// Starts at k = 0, where every word counts (end_word never counts an empty word), and widens step
// by step, so the cost grows with k.
PenaltyState penalty_state(const ColumnStats &column, uint64_t k) {
    PenaltyState p{0, column.word_count, column.width_sum, column.square_sum};
    while (p.k < k) p = widened(column, p);
    return p;
}

// Phase 3: hand out the remaining columns one at a time to the column whose
// penalty drops most (then the larger penalty, then the first column), or,
// when no column gains, to the widest natural column still below it.
void distribute(const LayoutWork &work, std::size_t n, int64_t spare, uint64_t *widths) {
    // Each column's penalty terms at its current width, updated as columns widen.
    PenaltyState states[kMaxColumns];
    for (std::size_t i = 0; i < n; ++i) states[i] = penalty_state(work.columns[i], widths[i]);
    for (; spare > 0; --spare) {
        std::size_t best = n;
        __int128 best_drop = 0;
        __int128 best_penalty = 0;
        std::size_t widest = n;
        for (std::size_t i = 0; i < n; ++i) {
            const ColumnStats &column = work.columns[i];
            // A column at its natural width fits every line and takes no more.
            if (widths[i] >= column.natural) continue;
            if (widest == n || column.natural > work.columns[widest].natural) widest = i;
            const __int128 penalty = penalty_of(states[i]);
            // The penalty saved by giving this column one more column.
            const __int128 drop = penalty - penalty_of(widened(column, states[i]));
            if (drop <= 0) continue;
            if (best == n || drop > best_drop || (drop == best_drop && penalty > best_penalty)) {
                best = i;
                best_drop = drop;
                best_penalty = penalty;
            }
        }
        // When no column gains, the widest natural column below it widens; with every column at
        // its natural width the rest of `spare` is left unused.
        const std::size_t pick = best != n ? best : widest;
        if (pick == n) return;
        states[pick] = widened(work.columns[pick], states[pick]);
        widths[pick] += 1;
    }
}

// A column of single words (no cell wider than its longest word: numbers,
// names) that phase 3 left split takes width from columns of running text
// that still keep their longest words whole, while such a column is wider
// than it: running text wraps anyway, a number cut in pieces is unreadable.
void keep_single_words(const LayoutWork &work, std::size_t n, uint64_t *widths) {
    // Computed once before any moves: running-text columns whose width still holds their longest
    // word.
    bool keeps_words[kMaxColumns];
    for (std::size_t i = 0; i < n; ++i) {
        const ColumnStats &column = work.columns[i];
        keeps_words[i] = column.natural > column.word && widths[i] >= column.word;
    }
    for (std::size_t j = 0; j < n; ++j) {
        const ColumnStats &single = work.columns[j];
        // Only columns whose widest line is a single word receive width.
        if (single.natural != single.word) continue;
        while (widths[j] < single.word) {
            std::size_t donor = n;
            for (std::size_t i = 0; i < n; ++i) {
                // A donor must be wider than the receiver and above its own hard minimum; the
                // widest donor gives first, one column at a time, until the receiver holds its
                // word or no donor is left.
                if (keeps_words[i] && widths[i] > widths[j] && widths[i] > work.columns[i].hard &&
                    (donor == n || widths[i] > widths[donor])) {
                    donor = i;
                }
            }
            if (donor == n) break;
            widths[donor] -= 1;
            widths[j] += 1;
        }
    }
}

}  // namespace

// Slots go back to 0 so layout_begin does not clear a released buffer.
void layout_work_release(LayoutWork &work, AllocatorHooks &hooks) {
    for (ColumnStats &column : work.columns) {
        buffer_release(column.counts, hooks);
        column.slots = 0;
    }
}

// Columns past kMaxColumns are ignored. Count buffers are kept and zeroed for reuse, and measures
// start at 1, so an empty column still gets width 1.
void layout_begin(LayoutWork &work, std::size_t columns, uint64_t cap) {
    work.cap = cap;
    for (std::size_t i = 0; i < columns && i < kMaxColumns; ++i) {
        ColumnStats &column = work.columns[i];
        if (column.slots > 0) std::memset(column.counts.data, 0, column.slots * sizeof(uint64_t));
        column.natural = 1;
        column.word = 1;
        column.hard = 1;
        column.word_count = 0;
        column.width_sum = 0;
        column.square_sum = 0;
    }
}

// `line` adds up the visible width of the current line and `word` that of the current word.
// `natural` becomes the widest line, `word` the widest word, `hard` the widest single character or
// no-break-space word.
bool measure_cell(LayoutWork &work, std::size_t column_index, std::string_view rendered,
                  AllocatorHooks &hooks) {
    ColumnStats &column = work.columns[column_index];
    uint64_t line = 0;
    uint64_t word = 0;
    bool word_has_nbsp = false;
    // Closes the word in progress, if any, and records it; false when counting runs out of memory.
    auto end_word = [&]() {
        if (word == 0) return true;
        column.word = std::max(column.word, word);
        if (word_has_nbsp) column.hard = std::max(column.hard, word);
        const bool counted = count_word(column, word, work.cap, hooks);
        word = 0;
        word_has_nbsp = false;
        return counted;
    };
    for (std::size_t at = 0; at < rendered.size();) {
        const std::size_t run = chars::visible_ascii_run(rendered.data() + at, rendered.size() - at);
        if (run > 0) {
            // Word characters of one column each.
            line += run;
            word += run;
            at += run;
            continue;
        }
        // An ASCII space ends the word but still takes a column of the line.
        if (rendered[at] == ' ') {
            if (!end_word()) return false;
            line += 1;
            at += 1;
            continue;
        }
        const TextUnit unit = text_unit(rendered, at);
        at += unit.length;
        switch (unit.kind) {
        // Escape sequences take no columns and do not split the word around them.
        case UnitKind::escape:
            break;
        case UnitKind::line_feed:
            if (!end_word()) return false;
            column.natural = std::max(column.natural, line);
            line = 0;
            break;
        // Other spaces and tabs end the word and add their width to the line.
        case UnitKind::space:
        case UnitKind::tab:
            if (!end_word()) return false;
            line += static_cast<uint64_t>(unit.width);
            break;
        // A character cannot be cut, so the hard minimum is at least its width (2 for a wide
        // character).
        case UnitKind::character:
            line += static_cast<uint64_t>(unit.width);
            word += static_cast<uint64_t>(unit.width);
            column.hard = std::max(column.hard, static_cast<uint64_t>(unit.width));
            if (unit.codepoint == kNoBreakSpace) word_has_nbsp = true;
            break;
        }
    }
    // The text need not end in a line feed, so the last word and line are closed here.
    if (!end_word()) return false;
    column.natural = std::max(column.natural, line);
    return true;
}

// Computed from scratch, in time growing with k.
__int128 column_penalty(const ColumnStats &column, uint64_t k) {
    return penalty_of(penalty_state(column, k));
}

void choose_widths(LayoutWork &work, std::size_t n, int64_t available, int64_t frame,
                   uint64_t *widths) {
    // Only the columns left after rules and separators go to cell text.
    const int64_t budget = available - frame;
    int64_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        widths[i] = work.columns[i].natural;
        sum += static_cast<int64_t>(widths[i]);
    }
    // Phase 1 starts from natural widths and returns as soon as they fit.
    if (shrink_to_words(work, n, budget, widths, sum) <= budget) return;
    sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Phase 2 rebuilds from the hard minimums, below which no column can go.
        widths[i] = work.columns[i].hard;
        sum += static_cast<int64_t>(widths[i]);
    }
    // Hard minimums that already fill or overrun the budget are kept as they are, even if the
    // table is wider than the budget.
    if (budget <= sum) return;
    distribute(work, n, budget - sum, widths);
    keep_single_words(work, n, widths);
}

namespace {

// With three columns: 4 columns of frame for the space wire, 10 otherwise.
int64_t frame_cost(const TableModel &table, int32_t wire) {
    const auto n = static_cast<int64_t>(table.column_count);
    return wire == TABLE_WIRE_SPACE ? 2 * n - 2 : 3 * n + 1;
}

// A quoted table starts after its quote prefix and spaces, any other after its indent; the result
// is never below 1.
int64_t available_columns(const TableModel &table, const TableContext &instance) {
    const int64_t offset =
        table.quoted ? static_cast<int64_t>(table.spaces_after_quote) +
                           quote_prefix_width(instance.terminal, quote_levels(table))
                     : static_cast<int64_t>(table.indent);
    const int64_t available =
        static_cast<int64_t>(instance.working_width) - instance.terminal.settings.margin_left - offset;
    return available < 1 ? 1 : available;
}

Status measure_row(TableModel &table, TableWork &work, const TableContext &instance,
                   std::string_view row) {
    // Hyperlinks in cells follow the terminal output's OSC 8 setting.
    const TerminalSettings settings = cell_settings(instance.options, instance.terminal.settings.osc8 != 0);
    RowCells cells;
    const std::size_t n = static_cast<std::size_t>(table.column_count);
    if (!split_row(work.scanner, row, n, table.extend_last_cell, cells)) return STATUS_OUT_OF_MEMORY;
    // A row may hold fewer cells than the table has columns; only those are rendered and measured.
    const std::size_t count = std::min(cells.stored, n);
    // Each cell is rendered straight into the kept cells, for drawing.
    OwnedBuffer &kept = work.kept.bytes;
    for (std::size_t i = 0; i < count; ++i) {
        const ContentRange range = cells.cells[i];
        const std::string_view text = row.substr(range.begin, range.end - range.begin);
        // Where this cell's bytes start in the kept buffer, so only its rendering is measured.
        const std::size_t start = kept.size();
        if (Status status = render_cell_append(work.cells, instance.options, instance.theme,
                                               settings, text, kept)) {
            return status;
        }
        if (!measure_cell(work.layout, i, kept.view().substr(start), *work.hooks) ||
            !keep_cell_end(work)) {
            return STATUS_OUT_OF_MEMORY;
        }
    }
    return keep_row_end(work) ? STATUS_OK : STATUS_OUT_OF_MEMORY;
}

}  // namespace

Status layout_columns(TableModel &table, TableWork &work, const TableContext &instance) {
    const auto n = static_cast<std::size_t>(table.column_count);
    const int64_t available = available_columns(table, instance);
    // Words wider than all available columns can never fit, so they are only summed.
    layout_begin(work.layout, n, static_cast<uint64_t>(available));
    keep_cells_begin(work, n);
    // The header is rendered and kept before the stored rows, in row order.
    if (table.has_header) {
        if (Status status = measure_row(table, work, instance, header_row(table))) return status;
    }
    for (std::size_t row = 0; row < table.rows.count(); ++row) {
        if (Status status = measure_row(table, work, instance, stored_row(table, row))) return status;
    }
    // The chosen widths are written into the table for drawing.
    choose_widths(work.layout, n, available, frame_cost(table, instance.options.table_wire),
                  table.widths);
    return STATUS_OK;
}

}  // namespace tavlo
