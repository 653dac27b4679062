// The start of every line decides whether the table layer holds it as a
// possible row or hands it straight to the block parser. A line led by
// blanks and quote markers is handed on at once when the byte after them
// is no "|" (and, in the extended dialect, no "|" follows within a
// header's reach): a row after such a prefix must still be found, a line
// that is no row must come out as the block parser makes it, and neither
// may depend on where the reads cut the line.
#include <gtest/gtest.h>

#include <string>

#include "table_harness.h"

using namespace table_test;

namespace {

struct LineStartCase {
    const char *name;
    std::string document;
    bool extended;
    bool table;  // a table is drawn
};

// An indented header line whose "|" comes after `letters` letters, and its
// delimiter row, built by appending (g++ -O3 misreads "literal" + string
// as an overlapping copy).
std::string header_after(std::size_t letters) {
    std::string text = "  ";
    text.append(letters, 'a');
    text += " | b\n  --|--\n";
    return text;
}

const LineStartCase kCases[] = {
    {"quoted table", lines({"> | a | b |", "> |---|---|", "> | 1 | 2 |"}), false, true},
    {"quoted table, blanks before the marker", lines({"  > | a | b |", "  > |---|---|"}), false, true},
    {"nested quote markers", lines({"> > | a | b |", "> > |---|---|", "> > | 1 | 2 |"}), false, true},
    {"table indented by two", lines({"  | a | b |", "  |---|---|", "  | 1 | 2 |"}), false, true},
    {"table indented by a tab, one blank", lines({"x", "", "\t| a | b |", "\t|---|---|"}), false, true},
    {"table indented as code", lines({"x", "", "    | a | b |", "    |---|---|"}), false, false},
    {"quoted text before a quoted table", lines({"> text", "> | a | b |", "> |---|---|"}), false, true},
    {"indented text lines", lines({"para", "  more text", "   > not a quote marker here", "  | a |"}), false, false},
    {"blank line of blanks", lines({"a", "   ", "  | a | b |", "  |---|---|"}), false, true},
    {"quote marker alone", lines({">", "> | a | b |", "> |---|---|"}), false, true},
    {"list item text then table", lines({"- item", "  text", "  | c | d |", "  |---|---|", "  | 3 | 4 |"}), false, true},
    {"indented header without a leading bar", lines({"x", "", "  a | b", "  --|--", "  1 | 2"}), true, true},
    {"quoted header without a leading bar", lines({"> a | b", "> --|--", "> 1 | 2"}), true, true},
    {"indented header without a bar, plain dialect", lines({"x", "", "  a | b", "  --|--"}), false, false},
    {"bar past the header reach", header_after(70), true, false},
    {"bar just inside the header reach", header_after(60), true, true},
    {"indented lines without bars", lines({"  one", "  two", "> three", ">  four", "\tfive"}), true, false},
};

TEST(TableLineStart, RowsAfterBlanksAndQuoteMarksAreFound) {
    for (const LineStartCase &c : kCases) {
        Settings settings;
        settings.width = 40;
        settings.extended = c.extended;
        const Output out = render(c.document, settings);
        ASSERT_EQ(out.status, STATUS_OK) << c.name;
        EXPECT_EQ(out.bytes.find("\u252C") != std::string::npos, c.table) << c.name << "\n" << visible(out.bytes);
    }
}

TEST(TableLineStart, OutputDoesNotDependOnWhereReadsCutTheLineStart) {
    for (const LineStartCase &c : kCases) {
        for (const bool boring : {true, false}) {
            Settings settings;
            settings.width = 40;
            settings.extended = c.extended;
            settings.boring = boring;
            const Output whole = render(c.document, settings);
            ASSERT_EQ(whole.status, STATUS_OK) << c.name;
            for (const std::size_t reads : {1u, 2u, 3u, 5u, 7u, 13u, 64u}) {
                settings.read_size = reads;
                EXPECT_EQ(render(c.document, settings).bytes, whole.bytes) << c.name << ", reads of " << reads;
            }
        }
    }
}

}  // namespace
