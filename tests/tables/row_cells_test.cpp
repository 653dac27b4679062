// Row recognition and cell splitting, with every protected construct, and
// the word statistics behind column widths.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tables/column_layout.h"
#include "tables/row_cells.h"

namespace {

using namespace tavlo;

// Owns a CellScanner set up with the default allocator hooks and released on destruction; cells()
// splits with the kMaxColumns limit and false as the fourth argument, then cuts each stored cell
// out of the row by its begin and end offsets.
struct Scanner {
    AllocatorHooks hooks = default_hooks();
    CellScanner scanner;
    Scanner() { scanner_init(scanner, &hooks); }
    ~Scanner() { scanner_release(scanner); }

    std::vector<std::string> cells(std::string_view row) {
        RowCells out;
        EXPECT_TRUE(split_row(scanner, row, kMaxColumns, false, out));
        std::vector<std::string> texts;
        // Only the stored cells are read; count can be larger, as the column-limit test shows.
        for (std::size_t i = 0; i < out.stored; ++i) {
            texts.emplace_back(row.substr(out.cells[i].begin, out.cells[i].end - out.cells[i].begin));
        }
        return texts;
    }
};

std::optional<std::string> content(std::string_view line) {
    const std::optional<ContentRange> range = row_bounds(line);
    if (!range) return std::nullopt;
    return std::string(line.substr(range->begin, range->end - range->begin));
}

// By these cases outer pipes are dropped, up to three leading spaces are allowed but not four,
// trailing spaces and a carriage return go, and a line with no pipe, only pipes, or a pipe only at
// its end yields nothing.
TEST(RowBounds, WhatRemainsOfARow) {
    EXPECT_EQ(content("| a | b |"), " a | b ");
    EXPECT_EQ(content("a | b"), "a | b");
    EXPECT_EQ(content("| a"), " a");
    EXPECT_EQ(content("  | a |  \r"), " a ");
    EXPECT_EQ(content("   a | b"), "a | b");
    EXPECT_EQ(content("    a | b"), std::nullopt);
    EXPECT_EQ(content("|"), std::nullopt);
    EXPECT_EQ(content("||"), std::nullopt);
    EXPECT_EQ(content("a|"), std::nullopt);
    EXPECT_EQ(content("plain"), std::nullopt);
}

// A pipe stays inside a cell when escaped or within a closed code span, bracket, link destination,
// autolink, comment or tag; an unclosed backtick or bracket protects nothing, while an unclosed
// parenthesis keeps the rest of the row as one cell.
TEST(CellSplitting, ProtectedPipes) {
    using Cells = std::vector<std::string>;
    const struct {
        const char *row;
        Cells cells;
    } cases[] = {
        {"| a | | c |", {"a", "", "c"}},
        {"| a \\| b |", {"a \\| b"}},
        {"| `a|b` | c |", {"`a|b`", "c"}},
        {"| `` a|`b `` | c |", {"`` a|`b ``", "c"}},
        {"| `a|b | c |", {"`a", "b", "c"}},
        {"| \\``a|b` | c |", {"\\``a|b`", "c"}},
        {"| [a|b] | c |", {"[a|b]", "c"}},
        {"| [[a]|b] | c |", {"[[a]|b]", "c"}},
        {"| [a\\]|b] | c |", {"[a\\]|b]", "c"}},
        {"| [a|b | c |", {"[a", "b", "c"}},
        {"| [a](x|y \"t|)\") | c |", {"[a](x|y \"t|)\")", "c"}},
        {"| (a|b | z |", {"(a|b | z"}},
        {"| (a|b) | z |", {"(a|b)", "z"}},
        {"| <http://a|b> | c |", {"<http://a|b>", "c"}},
        {"| <a@b|c> | d |", {"<a@b|c>", "d"}},
        {"| <!-- x|y --> | c |", {"<!-- x|y -->", "c"}},
        {"| <span title=\"a|b\"> | c |", {"<span title=\"a|b\">", "c"}},
        {"| </b|> | c |", {"</b", ">", "c"}},
        {"| a < b | c > d |", {"a < b", "c > d"}},
        {"| <x y | z> |", {"<x y", "z>"}},
    };
    Scanner scanner;
    for (const auto &c : cases) EXPECT_EQ(scanner.cells(c.row), c.cells) << c.row;
}

TEST(CellSplitting, ColumnLimitAndExtendedLastCell) {
    Scanner scanner;
    std::string wide = "|";
    for (int i = 0; i < 300; ++i) wide += " c |";
    RowCells out;
    ASSERT_TRUE(split_row(scanner.scanner, wide, kMaxColumns, false, out));
    // All 300 cells are counted while only kMaxColumns are stored.
    EXPECT_EQ(out.count, 300u);
    EXPECT_EQ(out.stored, kMaxColumns);
    const std::string row = "| 1 | 2 | 3 |";
    // With a limit of 2 and true, the second cell runs to the end of the content, so it holds "2 |
    // 3".
    ASSERT_TRUE(split_row(scanner.scanner, row, 2, true, out));
    EXPECT_EQ(row.substr(out.cells[1].begin, out.cells[1].end - out.cells[1].begin), "2 | 3");
}

TEST(CellSplitting, OpenAngleAtTheEnd) {
    const struct {
        const char *text;
        bool open;
    } cases[] = {
        {"see <http://x.y", true}, {"<", true},          {"a < b", false},
        {"<a>", false},            {"`<x`", false},      {"[<x](y)", false},
        {"<x> <y", true},          {"<x y", false},
    };
    Scanner scanner;
    for (const auto &c : cases) {
        // By these cases only an unclosed < with no space after it counts as open: "<" and "<x>
        // <y" do, "a < b" and "<x y" do not, nor one inside a code span or link text.
        ASSERT_TRUE(scanner_prepare(scanner.scanner, c.text));
        EXPECT_EQ(has_open_angle_at_end(scanner.scanner), c.open) << c.text;
    }
}

TEST(ColumnPenalty, MatchesTheSumOverWords) {
    // A fixed seed keeps the word widths the same on every run.
    std::mt19937 random(7);
    AllocatorHooks hooks = default_hooks();
    LayoutWork work{};
    // layout_begin resets work for each cap with one column, and words starts empty for each cap,
    // ending with its 80 widths.
    for (const uint64_t cap : {3u, 12u, 100u}) {
        layout_begin(work, 1, cap);
        std::vector<uint64_t> words;
        for (int cell = 0; cell < 20; ++cell) {
            std::string text;
            for (int w = 0; w < 4; ++w) {
                const auto width = static_cast<uint64_t>(random() % 20 + 1);
                words.push_back(width);
                // Each word is wrapped in SGR sequences, so the expected penalty holds only if
                // measure_cell leaves them out of the widths.
                text += "\x1b[1m" + std::string(width, 'x') + "\x1b[0m ";
            }
            ASSERT_TRUE(measure_cell(work, 0, text, hooks));
        }
        // For cap k each word wider than k adds (t - k) squared plus 1000, so a word of 5 at k 3
        // adds 1004; the sum is kept in __int128.
        for (uint64_t k = 1; k <= cap; ++k) {
            __int128 expected = 0;
            for (const uint64_t t : words) {
                if (t > k) expected += static_cast<__int128>((t - k) * (t - k) + 1000);
            }
            EXPECT_TRUE(column_penalty(work.columns[0], k) == expected) << "cap " << cap << ", k " << k;
        }
    }
    layout_work_release(work, hooks);
}

}  // namespace
