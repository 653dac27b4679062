// Charts drawn in the terminal: exact bytes of horizontal bars, vertical
// bars and tiles in boring mode and in the default theme, their place in the
// block context, and that no chart line passes the width.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/display_width.h"
#include "terminal_harness.h"

using namespace terminal_test;

namespace {

const std::string R = "\x1b[0m";
const std::string kBlock = "\xE2\x96\x88";
const std::string kRule = " \xE2\x94\x82 ";   // " │ "
const std::string kTick = " \xE2\x94\xA4 ";   // " ┤ "
const std::string kCorner = "\xE2\x94\x94";   // "└"
const std::string kDash = "\xE2\x94\x80";     // "─"
const std::string kMark = "\xE2\x96\xA0";     // "■"
// Default theme: palette slots heading1..3, table border.
const std::string H1 = "\x1b[1;32m";
const std::string H2 = "\x1b[1;34m";
const std::string H3 = "\x1b[1;35m";
const std::string kBorder = "\x1b[90m";

std::string rep(const std::string &s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}
std::string sp(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

std::string fence(const std::string &info, const std::string &body) {
    return "```" + info + "\n" + body + "```\n";
}

Output draw(const std::string &markdown, int width, bool boring) {
    Options options{width};
    options.boring = boring;
    return render_markdown(markdown, options);
}

void expect_boring(const std::string &markdown, int width, const std::string &expected) {
    const Output out = draw(markdown, width, true);
    ASSERT_EQ(out.status, STATUS_OK);
    EXPECT_EQ(visible(out.bytes), visible(expected)) << markdown;
}

const std::string kFruit = "Apples, 10\nOranges, 20\nPears, 5\n";

std::vector<std::string> lines_of(const std::string &bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace

TEST(ChartDrawing, HorizontalBars) {
    expect_boring(fence("tvl-bar-chart", kFruit), 80,
                  sp(16) + "Apples " + kRule + rep(kBlock, 15) + sp(15) + "10 28.6%\n" +
                  sp(16) + "Oranges" + kRule + rep(kBlock, 29) + sp(1) + "20 57.1%\n" +
                  sp(16) + "Pears  " + kRule + rep(kBlock, 7) + sp(23) + "5 14.3%\n");

    const Output out = draw(fence("tvl-bar-chart", kFruit), 80, false);
    ASSERT_EQ(out.status, STATUS_OK);
    const auto lines = lines_of(out.bytes);
    ASSERT_EQ(lines.size(), 3u);
    const std::string cell = H1 + kBlock + R;
    EXPECT_EQ(visible(lines[0]), visible(sp(16) + H1 + "Apples" + R + " " + kBorder + kRule + R +
                                         rep(cell, 15) + sp(15) + H1 + "10" + R + H1 + " 28.6%" +
                                         R));
    EXPECT_EQ(visible(lines[1].substr(16, H2.size())), visible(H2));
    EXPECT_EQ(visible(lines[2].substr(16, H3.size())), visible(H3));
}

TEST(ChartDrawing, HorizontalLabelsAreCutByDisplayWidth) {
    // Six ideographs (12 columns) at width 40: the label column is 8.
    const std::string ideograph = "\xE4\xB8\xAD";
    expect_boring(fence("tvl-bar-chart", rep(ideograph, 6) + ", 1\n"), 40,
                  sp(8) + rep(ideograph, 4) + kRule + rep(kBlock, 4) + " 1 100.0%\n");
}

// A tab in a label is the spaces up to the next tab stop, counted from the
// label's start, so labels line up and no tab reaches the terminal.
TEST(ChartDrawing, TabsInLabelsExpandToTabStops) {
    const std::string ideograph = "\xE4\xB8\xAD";
    const std::string body = "a\tb, 1\n" + ideograph + "\tx, 2\n";
    expect_boring(fence("tvl-bar-chart", body), 80,
                  sp(16) + "a" + sp(7) + "b" + kRule + rep(kBlock, 14) + sp(15) + "1 33.3%\n" +
                  sp(16) + ideograph + sp(6) + "x" + kRule + rep(kBlock, 28) + " 2 66.7%\n");
    // Cut to a narrower label column, the spaces count like any character.
    expect_boring(fence("tvl-bar-chart", body), 40,
                  sp(8) + "a" + sp(7) + kRule + rep(kBlock, 3) + sp(3) + "1 33.3%\n" +
                  sp(8) + ideograph + sp(6) + kRule + rep(kBlock, 5) + " 2 66.7%\n");
}

TEST(ChartDrawing, VerticalBars) {
    // Slot width 16, bar width 6, height 12; bars of 6, 12 and 3 rows.
    std::string expected;
    const int heights[] = {6, 12, 3};
    for (int row = 12; row >= 1; --row) {
        expected += sp(13);
        expected += row == 12 ? "20" + kTick : row == 6 ? "10" + kTick : sp(2) + kRule;
        for (int h : heights) expected += sp(5) + (h >= row ? rep(kBlock, 6) : sp(6)) + sp(5);
        expected += "\n";
    }
    expected += sp(13) + " 0 " + kCorner + rep(kDash, 49) + "\n";
    // Each label starts under its bar, centred on it where the slot allows.
    expected += sp(13) + sp(5) + sp(5) + "Apples" + sp(5) + sp(4) + "Oranges" + sp(5) + sp(5) +
                "Pears" + sp(6) + "\n";
    expect_boring(fence("tvl-vertical-bar-chart", kFruit), 80, expected);

    const Output out = draw(fence("tvl-vertical-bar-chart", kFruit), 80, false);
    ASSERT_EQ(out.status, STATUS_OK);
    const auto lines = lines_of(out.bytes);
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(visible(lines[0]), visible(sp(13) + "20" + kBorder + kTick + R + sp(5) + sp(6) +
                                         sp(5) + sp(5) + rep(H2 + kBlock + R, 6) + sp(5) +
                                         sp(5) + sp(6) + sp(5)));
    EXPECT_EQ(visible(lines[12]), visible(sp(13) + " 0" + kBorder + " " + R + kBorder + kCorner +
                                          R + kBorder + rep(kDash, 49) + R));
}

TEST(ChartDrawing, SevenVerticalBarsAtWidth40) {
    // Slot width 4, bar width 2, height 7, centred with 3 spaces.
    std::string body;
    for (int i = 1; i <= 7; ++i) body += std::string(1, static_cast<char>('a' + i - 1)) + "," +
                                         std::to_string(2 * i) + "\n";
    std::string expected;
    for (int row = 7; row >= 1; --row) {
        expected += sp(3);
        expected += row == 7 ? "14" + kTick : row == 4 ? " 7" + kTick : sp(2) + kRule;
        for (int h = 1; h <= 7; ++h) {
            expected += sp(1);
            expected += h >= row ? rep(kBlock, 2) : sp(2);
            expected += sp(1);
        }
        expected += "\n";
    }
    expected += sp(3) + " 0 " + kCorner + rep(kDash, 29) + "\n";
    expected += sp(3) + sp(5);
    for (char c = 'a'; c <= 'g'; ++c) expected += sp(1) + std::string(1, c) + sp(2);
    expected += "\n";
    expect_boring(fence("tvl-vertical-bar-chart", body), 40, expected);
}

TEST(ChartDrawing, VerticalLabelsShowTheirStartCutToTheSlot) {
    // Slot width 4 leaves 3 columns per label and one before the next slot.
    const std::string days = "Mon,1\nTue,2\nWed,3\nThu,4\nFri,5\nSat,6\nSunday,7\n";
    const Output week = draw(fence("tvl-vertical-bar-chart", days), 40, true);
    ASSERT_EQ(week.status, STATUS_OK);
    const auto week_lines = lines_of(week.bytes);
    ASSERT_EQ(week_lines.size(), 9u);
    // Centred with 2 spaces; the y labels ("3.50") take 4 columns.
    EXPECT_EQ(week_lines[8], sp(2) + sp(7) + "Mon Tue Wed Thu Fri Sat Sun ");

    // Labels are cut by display width, whole characters only: two
    // ideographs leave one column of a three-column room empty; trailing
    // blanks are dropped before centring.
    const std::string ideograph = "\xE4\xB8\xAD";
    const std::string body = rep(ideograph, 3) + ",1\nab \t,2\nx,3\n" + rep(ideograph, 1) + ",4\n";
    const Output out = draw(fence("tvl-vertical-bar-chart", body), 20, true);
    ASSERT_EQ(out.status, STATUS_OK);
    const auto lines = lines_of(out.bytes);
    ASSERT_FALSE(lines.empty());
    // Width 20: 4 slots of width 3 (bar width 2, gap 1), centred with 2
    // spaces; a one-column label sits under the bar's first column.
    EXPECT_EQ(lines.back(), sp(2) + sp(4) + rep(ideograph, 1) + sp(1) + "ab" + sp(1) + "x" +
                                sp(2) + rep(ideograph, 1) + sp(1));
    for (const std::string &line : lines) {
        EXPECT_LE(tavlo::text_width(line.data(), line.size()), 20) << line;
    }
}

TEST(ChartDrawing, TwelveEqualTiles) {
    std::string body;
    for (char c = 'a'; c <= 'l'; ++c) body += std::string(1, c) + ",1\n";
    // Tile widths 3 and 4; "8.3%" fits only the 4-column tiles.
    const int widths[] = {3, 4, 3, 3, 4, 3, 3, 4, 3, 3, 4, 3};
    std::string labels;
    std::string percents;
    for (int k = 0; k < 12; ++k) {
        const int w = widths[k];
        labels += kBlock + std::string(1, static_cast<char>('a' + k)) + rep(kBlock, w - 2);
        percents += w == 4 ? "8.3%" : rep(kBlock, 3);
    }
    const std::string legend = sp(2) + kMark + " a 1  " + kMark + " b 1  " + kMark + " c 1  " +
                               kMark + " d 1  " + kMark + " e 1 +7";
    expect_boring(fence("tvl-tile-chart", body), 40,
                  labels + "\n" + percents + "\n\n" + legend + "\n");

    const Output out = draw(fence("tvl-tile-chart", body), 40, false);
    ASSERT_EQ(out.status, STATUS_OK);
    const auto lines = lines_of(out.bytes);
    ASSERT_EQ(lines.size(), 4u);
    const std::string cell = H1 + "\x1b[42m" + kBlock + R;  // heading1 is green: background 42
    const std::string first_tile = cell + "\x1b[30;42m" + "a" + R + cell;
    EXPECT_EQ(visible(lines[0].substr(0, first_tile.size())), visible(first_tile));
    EXPECT_EQ(visible(lines[3].substr(0, 2 + H1.size() + 3 + 4)), visible(sp(2) + H1 + kMark + R));
    EXPECT_NE(lines[3].find("\x1b[1m\x1b[36m +7" + R), std::string::npos);  // table_header
}

TEST(ChartDrawing, TileTextIsBlackOrWhiteByTheTileColour) {
    // github-light's heading1 is the dark teal 24 (0,95,135): white text;
    // catppuccin-mocha's heading1 is the light 223 (255,215,175): black text.
    // The default theme's basic green (0,205,0) keeps black text.
    struct Case {
        const char *theme;
        std::string text_on_tile;
    };
    const Case cases[] = {
        {"github-light", "\x1b[97;48;5;24m"},
        {"catppuccin-mocha", "\x1b[30;48;5;223m"},
        {"default", "\x1b[30;42m"},
    };
    for (const Case &c : cases) {
        Options options{40};
        options.theme = c.theme;
        const Output out = render_markdown(fence("tvl-tile-chart", "a,1\nb,1\n"), options);
        ASSERT_EQ(out.status, STATUS_OK);
        const auto lines = lines_of(out.bytes);
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_NE(lines[0].find(c.text_on_tile + "a" + R), std::string::npos) << c.theme;
        EXPECT_NE(lines[1].find(c.text_on_tile + "50.0%" + R), std::string::npos) << c.theme;
    }
}

TEST(ChartDrawing, TilesOfZeroValuesAndWideLabels) {
    // A zero value gets no tile but stays in the legend.
    expect_boring(fence("tvl-tile-chart", "a,1\nb,0\nc,1\n"), 40,
                  rep(kBlock, 9) + "a" + rep(kBlock, 10) + rep(kBlock, 9) + "c" + rep(kBlock, 10) +
                      "\n" + rep(kBlock, 7) + "50.0%" + rep(kBlock, 8) + rep(kBlock, 7) + "50.0%" +
                      rep(kBlock, 8) + "\n\n" + sp(10) + kMark + " a 1  " + kMark + " b 0  " +
                      kMark + " c 1\n");
    // Fit and centring of tile text count display columns: the label of two
    // ideographs (4 columns) leaves 3 cells on each side, so both rows are
    // 20 columns; the legend counts 4 columns for it too.
    const std::string cjk = "\xE4\xB8\xAD\xE6\x96\x87";
    expect_boring(fence("tvl-tile-chart", cjk + ",1\nab,1\n"), 20,
                  rep(kBlock, 3) + cjk + rep(kBlock, 3) + rep(kBlock, 4) + "ab" + rep(kBlock, 4) +
                      "\n" + rep(kBlock, 2) + "50.0%" + rep(kBlock, 3) + rep(kBlock, 2) + "50.0%" +
                      rep(kBlock, 3) + "\n\n" + sp(2) + kMark + " " + cjk + " 1  " + kMark +
                      " ab 1\n");
    // Every value 0: empty rows, every share 0.0.
    expect_boring(fence("tvl-tile-chart", "a,0\nb,0\n"), 40,
                  "\n\n\n" + sp(14) + kMark + " a 0  " + kMark + " b 0\n");
    expect_boring(fence("tvl-bar-chart", "a,0\nb,0\n"), 40,
                  sp(8) + "a" + kRule + sp(14) + "0 0.0%\n" + sp(8) + "b" + kRule + sp(14) +
                      "0 0.0%\n");
}

TEST(ChartDrawing, ChartsInQuotesAndListItems) {
    // The first line continues the quote line; every line carries the
    // prefix, which the centring counts.
    const std::string quoted = "> " + fence("tvl-bar-chart", "> a,1\n> b,1\n> ");
    expect_boring(quoted, 40,
                  "> " + sp(6) + "a" + kRule + rep(kBlock, 12) + " 1 50.0%\n" + "> " + sp(6) +
                      "b" + kRule + rep(kBlock, 12) + " 1 50.0%\n");
    const Output styled = draw(quoted, 40, false);
    ASSERT_EQ(styled.status, STATUS_OK);
    const std::string marker = "\x1b[90m>" + R + " ";
    EXPECT_EQ(visible(lines_of(styled.bytes)[1].substr(0, marker.size())), visible(marker));
    expect_boring("- item\n  " + fence("tvl-bar-chart", "  a,1\n  "), 40,
                  "- item\n  " + sp(6) + "a" + kRule + rep(kBlock, 11) + " 1 100.0%\n");
    // A chart after paragraph text, and the blank line it owes.
    expect_boring("para\n" + fence("tvl-bar-chart", "a,1\n") + "next\n", 40,
                  "para\n\n" + sp(8) + "a" + kRule + rep(kBlock, 11) + " 1 100.0%\n\nnext\n");
}

TEST(ChartDrawing, ColoursOffAndOrder) {
    const Output out = draw(fence("tvl-bar-chart,colored-bars=off", kFruit), 80, false);
    ASSERT_EQ(out.status, STATUS_OK);
    for (const std::string &line : lines_of(out.bytes)) {
        EXPECT_EQ(line.substr(16, H3.size()), H3);
        EXPECT_EQ(line.find(H1), std::string::npos);
        EXPECT_EQ(line.find(H2), std::string::npos);
    }
    struct Case {
        const char *info;
        const char *body;
        const char *labels;  // first letter of each line, top to bottom
    };
    const Case cases[] = {
        {"tvl-bar-chart", "a,1\nb,1\nc,2\n", "abc"},
        // Descending: equal values move past each other as the larger one
        // is swapped to the front.
        {"tvl-bar-chart,sort", "a,1\nb,1\nc,2\n", "cba"},
        {"tvl-bar-chart,sort=desc", "a,1\nb,2\nc,1\nd,2\n", "bdca"},
        {"tvl-bar-chart,sort=asc", "a,2\nb,2\nc,1\n", "cba"},
        {"tvl-bar-chart,sort=asc", "a,1\nb,2\nc,1\nd,2\n", "acbd"},
    };
    for (const Case &c : cases) {
        const Output sorted = draw(fence(c.info, c.body), 40, true);
        ASSERT_EQ(sorted.status, STATUS_OK);
        std::string firsts;
        for (const std::string &line : lines_of(sorted.bytes)) {
            firsts += line[line.find_first_not_of(' ')];
        }
        EXPECT_EQ(firsts, c.labels) << c.info << " " << c.body;
    }
}

TEST(ChartDrawing, NoData) {
    expect_boring(fence("tvl-tile-chart", "no comma\nx, -1\n") + "after\n", 40,
                  "chart: no data\n\nafter\n");
    const Output out = draw(fence("tvl-bar-chart", ""), 40, false);
    ASSERT_EQ(out.status, STATUS_OK);
    EXPECT_EQ(visible(out.bytes), visible(kBorder + "chart: no data" + R + "\n"));
}

// A NUL after a value is a byte after the number like any other.
TEST(ChartDrawing, ValueWithANulAfterItIsRefused) {
    using namespace std::string_literals;
    expect_boring(fence("tvl-bar-chart", "a, 3\0zzz\nb, 3zzz\n"s), 40, "chart: no data\n");
    EXPECT_EQ(draw(fence("tvl-bar-chart", "a, 3\0\nb, 2\n"s), 40, false).bytes,
              draw(fence("tvl-bar-chart", "b, 2\n"), 40, false).bytes);
}

// At the widest output a chart is laid out for kChartWidthMax columns
// (1048576): three fifths of them for horizontal bars, centred in all of
// them, without any sum or product of the layout leaving int.
TEST(ChartDrawing, ChartsAtTheWidestWidth) {
    constexpr int kWidest = 1 << 20;
    const std::string body = "a, 1\nb, 2\n";
    const Output bars = draw(fence("tvl-bar-chart", body), INT32_MAX, true);
    ASSERT_EQ(bars.status, STATUS_OK);
    // W = 629145: label 1, value column 8, bars of 629133 cells at most.
    const std::string pad = sp((kWidest - 629145) / 2);
    EXPECT_EQ(bars.bytes, pad + "a" + kRule + rep(kBlock, 314567) + sp(314567) + "1 33.3%\n" + pad + "b" +
                              kRule + rep(kBlock, 629133) + sp(1) + "2 66.7%\n");
    for (const char *kind : {"tvl-vertical-bar-chart", "tvl-tile-chart"}) {
        const Output out = draw(fence(kind, body), INT32_MAX, true);
        ASSERT_EQ(out.status, STATUS_OK) << kind;
        for (const std::string &line : lines_of(out.bytes)) {
            EXPECT_LE(tavlo::text_width(line.data(), line.size()), kWidest) << kind;
        }
    }
}

TEST(ChartDrawing, EachChartLineIsOneWrite) {
    for (const char *kind : {"tvl-bar-chart", "tvl-vertical-bar-chart", "tvl-tile-chart"}) {
        Options options{80};
        options.trace_pieces = true;
        const Output out = render_markdown(fence(kind, kFruit), options);
        ASSERT_EQ(out.status, STATUS_OK);
        ASSERT_FALSE(out.writes.empty());
        for (const std::string &write : out.writes) {
            EXPECT_EQ(write.find('\n'), write.size() - 1) << kind << ": " << visible(write);
        }
    }
}

// Every kind at every width from 1 to 120: no line passes the width, with
// and without margins, styled and boring.
TEST(ChartDrawing, NoLinePassesTheWidth) {
    const std::string cjk = "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97";
    std::string many;
    for (int i = 0; i < 30; ++i) many += "item" + std::to_string(i) + "," + std::to_string(i * 7 % 11) + "\n";
    const std::string bodies[] = {
        kFruit,
        "Kiwi fruit with a long label, 123456.75\nx, 0\n" + cjk + ", 1e20\ny, 0.001\n",
        many,
    };
    for (const char *kind : {"tvl-bar-chart", "tvl-vertical-bar-chart", "tvl-tile-chart"}) {
        for (const std::string &body : bodies) {
            const std::string doc = "> " + fence(kind, body) + "\n" + fence(kind, body);
            for (int width = 1; width <= 120; ++width) {
                for (int margin : {0, 2}) {
                    if (2 * margin >= width) continue;
                    for (bool boring : {true, false}) {
                        Options options{width, margin, margin};
                        options.boring = boring;
                        const Output out = render_markdown(fence(kind, body), options);
                        ASSERT_EQ(out.status, STATUS_OK) << kind << " width " << width;
                        for (const std::string &line : lines_of(strip_sgr(out.bytes))) {
                            EXPECT_LE(tavlo::text_width(line.data(), line.size()), width - margin)
                                << kind << " width " << width << " margin " << margin << "\n"
                                << line;
                        }
                        const Output quoted = render_markdown(doc, options);
                        ASSERT_EQ(quoted.status, STATUS_OK) << kind << " width " << width;
                    }
                }
            }
        }
    }
}

// Hostile bodies: many items, huge labels, extreme values.
TEST(ChartDrawing, LargeAndExtremeBodies) {
    std::string many;
    for (int i = 0; i < 50000; ++i) {
        many += 'l';
        many += std::to_string(i % 977);
        many += ',';
        many += std::to_string(i % 13);
        many += '\n';
    }
    const std::string bodies[] = {
        many,
        std::string(10240, 'L') + ",1\n" + std::string(10240, 'M') + ",2\n",
        "big,1e308\nhuge,1.7e308\ntiny,1e-308\nsub,4e-320\nzero,0\n",
        "tiny,1e-308\nsub,4e-320\n",
    };
    for (const char *kind : {"tvl-bar-chart", "tvl-vertical-bar-chart", "tvl-tile-chart"}) {
        for (const char *options : {"", ",sort=asc", ",sort=desc"}) {
            for (const std::string &body : bodies) {
                const Output out = draw(fence(std::string(kind) + options, body), 80, true);
                ASSERT_EQ(out.status, STATUS_OK) << kind << options;
                for (const std::string &line : lines_of(out.bytes)) {
                    ASSERT_LE(tavlo::text_width(line.data(), line.size()), 80) << kind << options;
                }
            }
        }
    }
}

// Sorting 200000 items that come in pairs of equal values: each group of
// equal values is ordered in time of its own size, not of the whole chart.
// The legend shows the first items in the exchange loop's order.
TEST(ChartDrawing, SortedChartOfManyEqualPairs) {
    constexpr int kItems = 200000;
    std::string body;
    for (int i = 0; i < kItems; ++i) {
        body += 'i';
        body += std::to_string(i);
        body += ", ";
        body += std::to_string(i / 2);
        body += '\n';
    }
    const struct {
        const char *sort;
        std::string legend;
    } cases[] = {
        {"desc", sp(3) + kMark + " i199998 99999  " + kMark + " i199999 99999  " + kMark + " i199996 99998  " +
                     kMark + " i199997 99998 +199996"},
        {"asc", sp(1) + kMark + " i0 0  " + kMark + " i1 0  " + kMark + " i2 1  " + kMark + " i3 1  " + kMark +
                    " i4 2  " + kMark + " i5 2  " + kMark + " i6 3  " + kMark + " i7 3  " + kMark +
                    " i8 4 +199991"},
    };
    for (const auto &c : cases) {
        const Output out = draw(fence(std::string("tvl-tile-chart, sort=") + c.sort, body), 80, true);
        ASSERT_EQ(out.status, STATUS_OK) << c.sort;
        const std::vector<std::string> lines = lines_of(out.bytes);
        ASSERT_EQ(lines.size(), 4u) << c.sort;
        EXPECT_EQ(lines[3], c.legend) << c.sort;
    }
}
