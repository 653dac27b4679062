// Tables drawn on the terminal: wire modes, column widths, what is and is
// not a table, cells with protected "|", quoted and indented tables, the
// separation from the blocks around them and row buffering.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "table_harness.h"

using namespace table_test;

namespace {

const std::string kFruit = lines({"| Name | Qty | Note |", "|:-----|----:|:----:|",
                                  "| apple | 3 | red fruit |", "| banana | 12 | yellow |"});

const std::string kFruitLine = lines({
    "┌────────┬─────┬───────────┐",
    "│ Name   │ Qty │   Note    │",
    "├────────┼─────┼───────────┤",
    "│ apple  │   3 │ red fruit │",
    "│ banana │  12 │  yellow   │",
    "└────────┴─────┴───────────┘",
});

const std::string kOrchard =
    lines({"| Name | Description | Qty |", "|---|---|---|",
           "| apple | a round fruit that grows on trees in orchards | 3 |", "| kiwi | small | 12 |"});

std::string first_line(const std::string &text) { return text.substr(0, text.find('\n')); }

// Column widths read back from a boring line-mode top rule.
std::vector<int> rule_widths(const std::string &rule) {
    std::vector<int> widths;
    int run = 0;
    for (std::size_t i = 0; i < rule.size();) {
        if (rule.compare(i, 3, "─") == 0) {
            ++run;
        } else if (run > 0) {
            widths.push_back(run - 2);
            run = 0;
        }
        i += (static_cast<unsigned char>(rule[i]) >= 0xE0) ? 3 : 1;
    }
    return widths;
}

TEST(TableWires, FruitTableInEachWireMode) {
    EXPECT_EQ(render(kFruit).bytes, kFruitLine);
    Settings ascii;
    ascii.wire = TABLE_WIRE_ASCII;
    EXPECT_EQ(render(kFruit, ascii).bytes,
              lines({"+--------+-----+-----------+", "| Name   | Qty |   Note    |",
                     "+--------+-----+-----------+", "| apple  |   3 | red fruit |",
                     "| banana |  12 |  yellow   |", "+--------+-----+-----------+"}));
    Settings space;
    space.wire = TABLE_WIRE_SPACE;
    EXPECT_EQ(render(kFruit, space).bytes,
              lines({"Name    Qty    Note   ", "apple     3  red fruit", "banana   12   yellow  "}));
}

// The fruit table in the default theme, with the given rule lines (empty:
// none), vertical and column separator.
std::string styled_fruit(const std::vector<std::string> &rules, const std::string &vertical,
                         const std::string &separator) {
    const std::string b = "\x1b[90m";
    const std::string h = "\x1b[1m\x1b[36m";
    const std::string r = "\x1b[0m";
    const std::string left = vertical.empty() ? "" : b + vertical + " " + r;
    const std::string right = vertical.empty() ? "" : b + " " + vertical + r;
    const std::string between = b + separator + r;
    auto rule = [&](std::size_t i) { return rules.empty() ? "" : b + rules[i] + r + "\n"; };
    return rule(0) + left + h + "Name  " + r + between + h + "Qty" + r + between + h + "  Note   " +
           r + right + "\n" + rule(1) + left + "apple " + between + "  3" + between + "red fruit" +
           right + "\n" + left + "banana" + between + " 12" + between + " yellow  " + right + "\n" +
           rule(2);
}

TEST(TableWires, DefaultThemeStylesBordersAndHeader) {
    Settings styled;
    styled.boring = false;
    EXPECT_EQ(visible(render(kFruit, styled).bytes),
              visible(styled_fruit({"┌────────┬─────┬───────────┐", "├────────┼─────┼───────────┤",
                                    "└────────┴─────┴───────────┘"},
                                   "│", " │ ")));
    styled.wire = TABLE_WIRE_ASCII;
    EXPECT_EQ(visible(render(kFruit, styled).bytes),
              visible(styled_fruit({"+--------+-----+-----------+", "+--------+-----+-----------+",
                                    "+--------+-----+-----------+"},
                                   "|", " | ")));
    styled.wire = TABLE_WIRE_SPACE;
    EXPECT_EQ(visible(render(kFruit, styled).bytes), visible(styled_fruit({}, "", "  ")));
}

// A caller's emission buffer that may never grow: table lines are written
// in pieces that fit it.
TEST(TableWires, SmallFixedEmissionBufferGivesTheSameBytes) {
    Settings styled;
    styled.boring = false;
    const std::string expected = render(kFruit, styled).bytes;
    styled.fixed_scratch = 64;
    const Output out = render(kFruit, styled);
    EXPECT_EQ(out.status, STATUS_OK) << out.error;
    EXPECT_EQ(visible(out.bytes), visible(expected));
}

TEST(TableLayout, WidthsFollowTheAvailableWidth) {
    const struct {
        int width;
        std::vector<int> widths;
    } cases[] = {{80, {5, 45, 3}}, {40, {5, 22, 3}}, {30, {5, 12, 3}}, {20, {2, 5, 3}}, {12, {1, 1, 1}}};
    for (const auto &c : cases) {
        Settings settings;
        settings.width = c.width;
        const Output out = render(kOrchard, settings);
        EXPECT_EQ(rule_widths(first_line(out.bytes)), c.widths) << "width " << c.width;
    }
}

// When not even the longest words fit, columns of running text give up
// width before a column of single words (a number, a name) is cut: the price
// and its header stay whole while the notes wrap inside their words.
TEST(TableLayout, SingleWordColumnsAreCutAfterRunningText) {
    const std::string table =
        lines({"| Fruit | Notes | Extra | Right |", "|:--|:--|:--|--:|",
               "| apple | crunchy, delicious, refreshing, wonderful | seasonal, imported, expensive | "
               "1,234.50 |",
               "| kiwi | fuzzy | tart | 7 |"});
    Settings settings;
    settings.width = 40;
    EXPECT_EQ(render(table, settings).bytes,
              lines({"┌───────┬─────────┬─────────┬──────────┐",
                     "│ Fruit │ Notes   │ Extra   │    Right │",
                     "├───────┼─────────┼─────────┼──────────┤",
                     "│ apple │ crunchy │ seasona │ 1,234.50 │",
                     "│       │ ,       │ l,      │          │",
                     "│       │ delicio │ importe │          │",
                     "│       │ us,     │ d,      │          │",
                     "│       │ refresh │ expensi │          │",
                     "│       │ ing,    │ ve      │          │",
                     "│       │ wonderf │         │          │",
                     "│       │ ul      │         │          │",
                     "│ kiwi  │ fuzzy   │ tart    │        7 │",
                     "└───────┴─────────┴─────────┴──────────┘"}));
}

TEST(TableLayout, NarrowColumnsWrapAtSpacesAndCutLongWords) {
    Settings settings;
    settings.width = 20;
    EXPECT_EQ(render(kOrchard, settings).bytes,
              lines({"┌────┬───────┬─────┐", "│ Na │ Descr │ Qty │", "│ me │ iptio │     │",
                     "│    │ n     │     │", "├────┼───────┼─────┤", "│ ap │ a     │ 3   │",
                     "│ pl │ round │     │", "│ e  │ fruit │     │", "│    │ that  │     │",
                     "│    │ grows │     │", "│    │ on    │     │", "│    │ trees │     │",
                     "│    │ in    │     │", "│    │ orcha │     │", "│    │ rds   │     │",
                     "│ ki │ small │ 12  │", "│ wi │       │     │", "└────┴───────┴─────┘"}));
}

TEST(TableLayout, HardMinimumsKeepNbspWordsAndWideCharacters) {
    Settings narrow;
    narrow.width = 10;
    EXPECT_EQ(render(lines({"| n |", "|---|", "| x&nbsp;y&#160;z w |"}), narrow).bytes,
              lines({"┌────────┐", "│ n      │", "├────────┤", "│ x\u00a0y\u00a0z  │", "│ w      │",
                     "└────────┘"}));
    Settings tiny;
    tiny.width = 5;
    EXPECT_EQ(render(lines({"| 漢字 |", "|---|"}), tiny).bytes,
              lines({"┌────┐", "│ 漢 │", "│ 字 │", "├────┤", "└────┘"}));
}

// Display columns of a line without escape sequences.
std::size_t columns(const std::string &line) {
    std::size_t count = 0;
    for (const char c : line) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

TEST(TableLayout, MarginsAndQuotePrefixReduceTheWidth) {
    Settings margin;
    margin.margin_left = 2;
    const std::string out = render(kOrchard, margin).bytes;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) EXPECT_EQ(line.rfind("  ", 0), 0u) << line;
    // The private cell renderer writes the margin too: every cell starts
    // with it and it counts towards the widths.
    EXPECT_EQ(rule_widths(first_line(out)), (std::vector<int>{7, 47, 5}));
    EXPECT_NE(out.find("│   apple │"), std::string::npos) << out;
    Settings narrow;
    narrow.width = 30;
    const std::string quoted =
        render(lines({"> | Name | Description | Qty |", "> |---|---|---|",
                      "> | apple | a round fruit that grows | 3 |"}),
               narrow)
            .bytes;
    EXPECT_EQ(columns(first_line(quoted)), 30u) << quoted;
    // 18 columns for words of 5, 11 and 3: the running text gives the one
    // column short, so "Qty" stays whole.
    EXPECT_EQ(rule_widths(first_line(quoted)), (std::vector<int>{5, 10, 3}));
}

TEST(TableRecognition, LinesThatAreNotTables) {
    const struct {
        const char *markdown;
        const char *expected;
    } cases[] = {
        {"| a | b |\n| x | y | z |\n", "| a | b | | x | y | z |\n"},
        {"| a | b |\n|---|\n", "| a | b | |---|\n"},
        {"a | b\n|---|---|\n", "a | b |---|---|\n"},
        {"| a |\nplain\n", "| a | plain\n"},
        {"|\n|\n", "| |\n"},
        {"```\n| a | b |\n|---|---|\n```\n", "| a | b |\n|---|---|\n"},
        {"| a |", "| a |\n"},
    };
    for (const auto &c : cases) EXPECT_EQ(render(c.markdown).bytes, c.expected) << c.markdown;
}

TEST(TableRecognition, IndentedByFourIsCodeNotATable) {
    const Output out = render("    | a |\n    |---|\n");
    EXPECT_EQ(out.bytes.find("┌"), std::string::npos) << out.bytes;
}

TEST(TableRecognition, TablesWithoutHeaderAndCellCounts) {
    EXPECT_EQ(render(lines({"| x | y |", "| 1 | 2 |"})).bytes,
              lines({"┌───┬───┐", "│ x │ y │", "│ 1 │ 2 │", "└───┴───┘"}));
    // With a header surplus cells are dropped; without one the table widens.
    EXPECT_EQ(render(lines({"| a | b |", "|---|---|", "| 1 | 2 | 3 |", "x | y"})).bytes,
              lines({"┌───┬───┐", "│ a │ b │", "├───┼───┤", "│ 1 │ 2 │", "│ x │ y │", "└───┴───┘"}));
    EXPECT_EQ(render(lines({"| x | y |", "| 1 | 2 |", "| 3 | 4 | 5 |"})).bytes,
              lines({"┌───┬───┬───┐", "│ x │ y │   │", "│ 1 │ 2 │   │", "│ 3 │ 4 │ 5 │",
                     "└───┴───┴───┘"}));
    // A delimiter cell needs a "-": ":" and "::" make an ordinary row.
    EXPECT_EQ(render(lines({"| a | b |", "| : | :: |"})).bytes,
              lines({"┌───┬────┐", "│ a │ b  │", "│ : │ :: │", "└───┴────┘"}));
}

TEST(TableRecognition, ProtectedPipesStayInTheirCell) {
    EXPECT_EQ(render(lines({"| `a|b` | c \\| d | (e|f | g |", "|---|---|---|", "| 1 | 2 | 3 |"})).bytes,
              lines({"┌─────┬───────┬──────────┐", "│ a|b │ c | d │ (e|f | g │",
                     "├─────┼───────┼──────────┤", "│ 1   │ 2     │ 3        │",
                     "└─────┴───────┴──────────┘"}));
    EXPECT_EQ(render(lines({"| [x|y](http://e.com \"t|u\") | <http://a|b> |", "|---|---|"})).bytes,
              lines({"┌──────────────────────────┬────────────┐",
                     "│ x|y (http://e.com \"t|u\") │ http://a|b │",
                     "├──────────────────────────┼────────────┤",
                     "└──────────────────────────┴────────────┘"}));
}

TEST(TablePlacement, QuotedAndListTables) {
    EXPECT_EQ(render(lines({"> | q | r |", "> |---|--:|", "> | x | 10 |"})).bytes,
              lines({"> ┌───┬────┐", "> │ q │  r │", "> ├───┼────┤", "> │ x │ 10 │", "> └───┴────┘"}));
    EXPECT_EQ(render(lines({"- item", "  | c | d |", "  |---|---|", "  | 3 | 4 |"})).bytes,
              lines({"- item", "  ┌───┬───┐", "  │ c │ d │", "  ├───┼───┤", "  │ 3 │ 4 │", "  └───┴───┘"}));
}

// Every line of a table in a nested quote carries the markers of its depth,
// wrapped cell lines included, and the columns share what the markers leave;
// a line of another depth ends the table.
TEST(TablePlacement, NestedQuoteTables) {
    EXPECT_EQ(render(lines({"> > > | a | b |", "> > > |---|---|", "> > > | c | d |"})).bytes,
              lines({"> > > ┌───┬───┐", "> > > │ a │ b │", "> > > ├───┼───┤", "> > > │ c │ d │",
                     "> > > └───┴───┘"}));
    Settings narrow;
    narrow.width = 20;
    EXPECT_EQ(render(lines({">>> | a | b |", ">>> |---|---|", ">>> | c | long words here |"}), narrow).bytes,
              lines({"> > > ┌───┬────────┐", "> > > │ a │ b      │", "> > > ├───┼────────┤",
                     "> > > │ c │ long   │", "> > > │   │ words  │", "> > > │   │ here   │",
                     "> > > └───┴────────┘"}));
    Settings row = narrow;
    row.buffer = TABLE_BUFFER_ROW;
    EXPECT_EQ(render(lines({"> > | a | b |", "> > |---|---|", "> > | c | d |", "> > | e | f g h i j |"}), row)
                  .bytes,
              lines({"> > ┌───┬───┐", "> > │ a │ b │", "> > ├───┼───┤", "> > │ c │ d │", "> > │ e │ f │",
                     "> > │   │ g │", "> > │   │ h │", "> > │   │ i │", "> > │   │ j │", "> > └───┴───┘"}));
    // Deeper than the markers drawn one by one: one marker and the depth.
    const std::string deep = ">>>>>>>>>>>>>>>>>>>> ";
    EXPECT_EQ(render(deep + "| a |\n" + deep + "|---|\n").bytes, lines({">×20 ┌───┐", ">×20 │ a │", ">×20 ├───┤", ">×20 └───┘"}));
    // A row one level shallower or deeper is not the table's.
    EXPECT_EQ(render(lines({"> > | a | b |", "> > |---|---|", "> | c | d |"})).bytes,
              lines({"> > ┌───┬───┐", "> > │ a │ b │", "> > ├───┼───┤", "> > └───┴───┘", "> | c | d |"}));
    EXPECT_EQ(render(lines({"> | a | b |", "> |---|---|", "> > | c | d |"})).bytes,
              lines({"> ┌───┬───┐", "> │ a │ b │", "> ├───┼───┤", "> └───┴───┘", "> > | c | d |"}));
}

TEST(TablePlacement, SeparationFromNeighbouringBlocks) {
    const std::string table = lines({"| a |", "|---|", "| 1 |"});
    const std::string drawn = lines({"┌───┐", "│ a │", "├───┤", "│ 1 │", "└───┘"});
    // A paragraph line right before: the table starts on the next line.
    EXPECT_EQ(render("para\n" + table).bytes, "para\n" + drawn);
    // A line right after ends the table and follows it directly.
    EXPECT_EQ(render(table + "plain\n").bytes, drawn + "plain\n");
    // A blank line after is consumed and leaves the usual blank line.
    EXPECT_EQ(render("# T\n\n" + table + "\npara\n").bytes, "# T\n\n" + drawn + "\npara\n");
    // The last row without a line feed is still a row.
    EXPECT_EQ(render(table.substr(0, table.size() - 1)).bytes, drawn);
}

TEST(TableRowBuffering, LaterRowsWrapInsideTheFirstWidths) {
    Settings row;
    row.buffer = TABLE_BUFFER_ROW;
    EXPECT_EQ(render(lines({"| a | b |", "|---|---|", "| 1 | 2 |", "| long cell | x |"}), row).bytes,
              lines({"┌───┬───┐", "│ a │ b │", "├───┼───┤", "│ 1 │ 2 │", "│ l │ x │", "│ o │   │",
                     "│ n │   │", "│ g │   │", "│ c │   │", "│ e │   │", "│ l │   │", "│ l │   │",
                     "└───┴───┘"}));
    // Without a header the column count stays and the last cell takes the rest.
    EXPECT_EQ(render(lines({"| x | yy |", "| 1 | 22 |", "| 3 | 4 | 5 |"}), row).bytes,
              lines({"┌───┬────┐", "│ x │ yy │", "│ 1 │ 22 │", "│ 3 │ 4  │", "│   │ |  │",
                     "│   │ 5  │", "└───┴────┘"}));
    // The header and the first row fix the widths for the rows after them.
    EXPECT_EQ(render(kFruit, row).bytes,
              lines({"┌───────┬─────┬───────────┐", "│ Name  │ Qty │   Note    │",
                     "├───────┼─────┼───────────┤", "│ apple │   3 │ red fruit │",
                     "│ banan │  12 │  yellow   │", "│ a     │     │           │",
                     "└───────┴─────┴───────────┘"}));
}

TEST(TableCells, StylesAndHyperlinksAreClosedAndReopenedAcrossCellLines) {
    Settings styled;
    styled.boring = false;
    styled.osc8 = true;
    styled.width = 16;
    const std::string out =
        render(lines({"| h |", "|---|", "| **bold words here** [a link text](http://e.com) |"}), styled)
            .bytes;
    const std::string bold = "\x1b[1m\x1b[1;37m";
    EXPECT_NE(out.find(bold + "bold words\x1b[0m"), std::string::npos) << visible(out);
    EXPECT_NE(out.find(bold + "here\x1b[0m"), std::string::npos) << visible(out);
    const std::string open = "\x1b]8;;http://e.com\x1b\\";
    const std::string close = "\x1b]8;;\x1b\\";
    EXPECT_NE(out.find(open), std::string::npos) << visible(out);
    // Every cell line that ends inside the link closes it, the next opens it.
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        const std::size_t opened = line.rfind(open);
        if (opened != std::string::npos) {
            EXPECT_NE(line.find(close, opened), std::string::npos) << visible(line);
        }
    }
}

TEST(TableReadme, OptionTableIsDrawnAtWidths80And40) {
    std::ifstream in(TAVLO_SOURCE_DIR "/README.md");
    std::stringstream readme;
    readme << in.rdbuf();
    for (const int width : {80, 40}) {
        Settings settings;
        settings.width = width;
        const Output out = render(readme.str(), settings);
        ASSERT_EQ(out.status, STATUS_OK);
        EXPECT_NE(out.bytes.find("│ Flag"), std::string::npos) << width;
        EXPECT_EQ(out.bytes.find("| Flag |"), std::string::npos) << width;
        std::istringstream drawn(out.bytes);
        for (std::string line; std::getline(drawn, line);) {
            if (line.rfind("│", 0) != 0 && line.rfind("┌", 0) != 0) continue;
            EXPECT_LE(columns(line), static_cast<std::size_t>(width)) << line;
        }
    }
}

}  // namespace

// A cell of megabytes, styled from its first word on: written line by line
// (each line searched for its own escape sequences only), every word kept,
// every line as wide as the table, the style carried onto every line.
TEST(TableCells, MegabyteCellIsWrappedLineByLine) {
    constexpr std::size_t kWords = 400000;
    std::string cell = "*";
    for (std::size_t i = 0; i < kWords; ++i) cell += i == 0 ? "word" : " word";
    cell += "*";
    const std::string doc = lines({"| a | b |", "|---|---|", "| " + cell + " | z |"});
    for (const int buffer : {TABLE_BUFFER_FULL, TABLE_BUFFER_ROW}) {
        Settings settings;
        settings.boring = false;
        settings.width = 40;
        settings.buffer = buffer;
        const Output out = render(doc, settings);
        ASSERT_EQ(out.status, STATUS_OK) << out.error;
        std::size_t words = 0;
        std::size_t body_lines = 0;
        std::istringstream in(out.bytes);
        for (std::string line; std::getline(in, line);) {
            for (std::size_t at = line.find("word"); at != std::string::npos; at = line.find("word", at + 4)) {
                ++words;
            }
            if (line.find("word") == std::string::npos) continue;
            ++body_lines;
            // Every cell line opens the emphasis again and closes it.
            EXPECT_NE(line.find("\x1b[3m"), std::string::npos) << visible(line);
            ASSERT_NE(line.find("\x1b[0m"), std::string::npos) << visible(line);
        }
        EXPECT_EQ(words, kWords) << buffer;
        // Six words fit the column of 32 (40 less the frame of 7 and the
        // other column's 1): 29 columns with the spaces between them.
        EXPECT_EQ(body_lines, (kWords + 5) / 6) << buffer;
    }
}
