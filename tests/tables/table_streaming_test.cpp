// Tables as a stream: output that never depends on how the input was split
// into reads, CJK cells included, and row buffering that writes every row
// before the next one is read.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "table_harness.h"

using namespace table_test;

namespace {

// Documents that mix tables with what sits around them: a heading and a paragraph after, CJK cells
// wider than their header, table-like lines in a quote and in a list item, a row with more cells
// than the header, escaped pipes, pipes in code spans and autolinks, and lines that stop being
// rows.
const std::vector<std::string> kDocuments = {
    lines({"# Fruit", "", "| Name | Qty | Note |", "|:--|--:|:-:|", "| apple | 3 | red *fruit* |",
           "| banana | 12 | `yellow|ish` |", "", "after"}),
    lines({"| 名前 | 説明 |", "|---|---|", "| りんご | 赤い果物です、とても甘い |", "| 梨 | 水分が多い |",
           "text"}),
    lines({"para", "| x | y |", "| 漢字かな | z |", "| 1 | 2 | 3 |", "> | q | 日本 |", "> |---|---|",
           "> | 東京 | [l|k](http://e.com) |", "", "- item", "  | c | d |", "  |---|---|", "  | 3 | 4 |"}),
    "| a | b |\n|---|---|\n| 一二三四五六七八九十 | 末尾 |",
    lines({"| a \\| b | <http://x.y/a|b> | (p|q |", "|---|---|---|", "| 1 | 2 | 3 |", "| not | a | table",
           "plain", "|---|"}),
};

// Each document is rendered in one read, then again in reads of one to seven bytes. The bytes must
// match for every buffering, wire and boring setting, while the read boundaries fall inside
// three-byte CJK characters and inside the pipe and dash runs of delimiter rows.
TEST(TableStreaming, OutputDoesNotDependOnReadSizes) {
    for (const int buffer : {TABLE_BUFFER_FULL, TABLE_BUFFER_ROW}) {
        for (const int wire : {TABLE_WIRE_LINE, TABLE_WIRE_ASCII, TABLE_WIRE_SPACE}) {
            for (const bool boring : {true, false}) {
                for (const std::string &document : kDocuments) {
                    Settings settings;
                    settings.width = 24;
                    settings.buffer = buffer;
                    settings.wire = wire;
                    settings.boring = boring;
                    settings.osc8 = !boring;
                    const Output whole = render(document, settings);
                    ASSERT_EQ(whole.status, STATUS_OK);
                    for (std::size_t reads = 1; reads <= 7; ++reads) {
                        settings.read_size = reads;
                        EXPECT_EQ(render(document, settings).bytes, whole.bytes)
                            << "reads of " << reads << ", buffer " << buffer << ", wire " << wire
                            << "\n"
                            << document;
                    }
                }
            }
        }
    }
}

// Documents of table-like lines built from the bytes that matter to the
// table layer and the cell scanner.
std::string random_document(std::mt19937 &random) {
    // Twenty-seven pieces. A bare pipe is listed twice, so it is drawn twice as often as any other
    // piece, and several pieces open code spans, links, autolinks or quotes that later pieces may
    // or may not close.
    static const char *const kPieces[] = {"|", "|", "| ", " |", "`", "``", "[", "]", "(", ")", "<",
                                          ">", "\\", " ", "a", "bc", "漢字", "-", ":", "---", "> ",
                                          "  ", "*", "&nbsp;", "<http://x", "](u \"t\")", "@"};
    std::string document;
    // One to eight lines of zero to eleven pieces each; about one line end in five gets a blank
    // line after it.
    const int lines = static_cast<int>(random() % 8) + 1;
    for (int line = 0; line < lines; ++line) {
        const int pieces = static_cast<int>(random() % 12);
        for (int i = 0; i < pieces; ++i) document += kPieces[random() % std::size(kPieces)];
        document += random() % 5 == 0 ? "\n\n" : "\n";
    }
    return document;
}

TEST(TableStreaming, OddTableLinesRenderTheSameForAnyReads) {
    // A fixed seed gives the same three hundred documents on every run, so a failure repeats with
    // its printed document.
    std::mt19937 random(12);
    for (int round = 0; round < 300; ++round) {
        const std::string document = random_document(random);
        Settings settings;
        settings.width = 10 + static_cast<int>(random() % 30);
        settings.buffer = round % 2 == 0 ? TABLE_BUFFER_FULL : TABLE_BUFFER_ROW;
        settings.boring = round % 3 != 0;
        const Output whole = render(document, settings);
        ASSERT_EQ(whole.status, STATUS_OK) << document;
        for (const std::size_t reads : {1u, 3u}) {
            settings.read_size = reads;
            EXPECT_EQ(render(document, settings).bytes, whole.bytes) << "reads of " << reads << "\n"
                                                                     << document;
        }
    }
}

// Checks only that each word comes out whole, not the exact bytes: characters of three bytes cut
// across reads of one to seven bytes must be joined again before they are written.
TEST(TableStreaming, WideCharactersSurviveEveryReadBoundary) {
    const std::string document = lines({"| 名前 | 説明 |", "|---|---|", "| りんご | 赤い果物です |"});
    for (std::size_t reads = 1; reads <= 7; ++reads) {
        Settings settings;
        settings.read_size = reads;
        const std::string out = render(document, settings).bytes;
        for (const char *word : {"名前", "説明", "りんご", "赤い果物です"}) {
            EXPECT_NE(out.find(word), std::string::npos) << word << " with reads of " << reads;
        }
    }
}

// Serves one line per read and keeps what the sink had received when each
// read was asked for.
struct LineSource {
    // The lines served in order, one per read; `next` is the index of the one to serve.
    std::vector<std::string> lines;
    std::size_t next = 0;
    // The string the sink appends to. Each read copies it first, so entry i of `output_at_read`
    // holds what had been written before line i was asked for.
    const std::string *output = nullptr;
    std::vector<std::string> output_at_read;

    static std::size_t read(void *user, void *buffer, std::size_t capacity, int *) {
        auto &self = *static_cast<LineSource *>(user);
        self.output_at_read.push_back(*self.output);
        // The snapshot is taken before this check, so the read that reports the end by returning 0
        // records one too.
        if (self.next == self.lines.size()) return 0;
        const std::string &line = self.lines[self.next++];
        EXPECT_LE(line.size(), capacity);
        line.copy(static_cast<char *>(buffer), line.size());
        return line.size();
    }
};

int append(void *user, const void *bytes, std::size_t length) {
    static_cast<std::string *>(user)->append(static_cast<const char *>(bytes), length);
    return 0;
}

// Feeds a three-row table, a blank line and a paragraph, one line per read, through a boring ANSI
// renderer with the given table buffering. Boring output keeps the expected box lines free of
// escapes.
std::vector<std::string> output_at_each_read(int buffer) {
    RendererOptions options;
    renderer_options_defaults(&options);
    options.boring = 1;
    options.table_buffer = buffer;
    Renderer *renderer = nullptr;
    EXPECT_EQ(create_renderer(FORMAT_ANSI, &options, &renderer), STATUS_OK);
    std::string output;
    LineSource lines;
    lines.lines = {"| a | b |\n", "|---|---|\n", "| r1 | x |\n", "| r2 | y |\n", "| r3 | z |\n",
                   "\n", "after\n"};
    lines.output = &output;
    const Source source{&lines, LineSource::read};
    const Sink sink{&output, append};
    EXPECT_EQ(renderer->render(renderer, &source, &sink), STATUS_OK);
    renderer->destroy(renderer);
    return lines.output_at_read;
}

// seen[2] is taken when only the header and delimiter rows are in, and nothing of the table has
// been written yet.
TEST(TableStreaming, RowBufferingWritesEachRowBeforeTheNextIsRead) {
    const std::vector<std::string> seen = output_at_each_read(TABLE_BUFFER_ROW);
    ASSERT_GE(seen.size(), 6u);
    // Read 3 follows the first data row: rule, header and that row are out.
    EXPECT_EQ(seen[2], "");
    // The first column is sized by "r1": two characters and a space on each side fill the four
    // columns between the bars, one more than the header "a" needs.
    EXPECT_EQ(seen[3], lines({"┌────┬───┐", "│ a  │ b │", "├────┼───┤", "│ r1 │ x │"}));
    EXPECT_EQ(seen[4], seen[3] + lines({"│ r2 │ y │"}));
    EXPECT_EQ(seen[5], seen[4] + lines({"│ r3 │ z │"}));
}

// With full buffering, seen[5] is taken after all three rows are in and is still empty. seen[6] is
// taken after the blank line and holds the last row.
TEST(TableStreaming, FullBufferingWaitsForTheEndOfTheTable) {
    const std::vector<std::string> seen = output_at_each_read(TABLE_BUFFER_FULL);
    ASSERT_GE(seen.size(), 7u);
    EXPECT_EQ(seen[5], "");
    EXPECT_NE(seen[6].find("│ r3 │ z │"), std::string::npos);
}

}  // namespace
