// Cells measured, split and wrapped in runs of plain ASCII: the same table as
// character by character, wherever a run meets UTF-8, a wide character, an
// escape sequence, a tab, a reference, a code span holding pipes or the end
// of a read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/allocator.h"
#include "core/owned_buffer.h"
#include "table_harness.h"
#include "tables/cell_render.h"
#include "terminal/render_state.h"
#include "themes/themes.h"

using namespace table_test;

namespace {

// Cell texts whose runs of plain ASCII end at every kind of byte.
const std::vector<std::string> kCells = {
    "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz",
    "aaaa bbbbbbb cc dddddddddddddddddddd e ffffffffff gg",
    "ab f\xC3\xBCr \xE6\xBC\xA2\xE5\xAD\x97kana aaaaaaaaaaaaaaaaaa\xE6\xBC\xA2 z",
    "x *emph aaaaaaaaaaaa* **strong bbbbbbbbbbbbbbbbbbb** tail",
    "code `a|b|c` and ``x|`y`` after aaaaaaaaaaaaaaaaaaaaaa",
    "esc \\| pipe [link|text](http://e.invalid/a|b) aaaaaaaaaaaaaaaaaaaaa",
    "tab\there\tand\tthere aaaaaaaaaaaaaaaaaaaaaaaaaa",
    "nb&nbsp;sp&#160;x aaaaaaaaaaaaaaaa&amp;bbbbbbbb",
    "<http://e.invalid/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "a    b     c aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa b",
};

std::string table_of(const std::string &cell) {
    return lines({"| head | h2 |", "|---|:-:|", "| " + cell + " | z |", "| short | " + cell + " |"});
}

// Every "a" as "é": a character of one column that is not plain ASCII.
std::string with_accents(const std::string &text) {
    std::string out;
    for (const char c : text) out += c == 'a' ? std::string("\xC3\xA9") : std::string(1, c);
    return out;
}

std::string without_accents(const std::string &text) {
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text.compare(at, 2, "\xC3\xA9") == 0) {
            out += 'a';
            ++at;
        } else {
            out += text[at];
        }
    }
    return out;
}

}  // namespace

// Measuring and wrapping in runs gives what measuring one character at a
// time gives: the accented table, whose letters are measured one by one, is
// the same table.
TEST(TableRuns, RunsMeasureAsSingleCharacters) {
    for (const std::string &cell : kCells) {
        // An "a" in a link target or a character reference is not text.
        if (cell.find("http") != std::string::npos || cell.find('&') != std::string::npos) continue;
        for (const int width : {12, 17, 20, 26, 40, 80}) {
            for (const bool boring : {true, false}) {
                Settings settings;
                settings.width = width;
                settings.boring = boring;
                const Output plain = render(table_of(cell), settings);
                const Output accented = render(table_of(with_accents(cell)), settings);
                ASSERT_EQ(plain.status, STATUS_OK);
                EXPECT_EQ(visible(without_accents(accented.bytes)), visible(plain.bytes))
                    << "width " << width << "\n" << cell;
            }
        }
    }
}

TEST(TableRuns, SameOutputForReadsOfOneByteAndOfTheWhole) {
    for (const std::string &cell : kCells) {
        for (const int width : {12, 20, 40}) {
            for (const int buffer : {TABLE_BUFFER_FULL, TABLE_BUFFER_ROW}) {
                Settings settings;
                settings.width = width;
                settings.boring = false;
                settings.osc8 = true;
                settings.buffer = buffer;
                const Output whole = render(table_of(cell), settings);
                ASSERT_EQ(whole.status, STATUS_OK);
                settings.read_size = 1;
                EXPECT_EQ(visible(render(table_of(cell), settings).bytes), visible(whole.bytes))
                    << "width " << width << ", buffer " << buffer << "\n" << cell;
            }
        }
    }
}

// Exact bytes where a run ends at a word cut, a wide character, an escape
// and a code span holding pipes.
TEST(TableRuns, CellsCutAndWrappedAtRunEnds) {
    struct Case {
        std::string cell;
        int width;
        std::string expected;
    };
    const Case cases[] = {
        {"abcdefghijklmnopqrstuvwxyz", 16,
         lines({"┌──────────┬───┐", "│ head     │ h │", "├──────────┼───┤", "│ abcdefgh │ z │",
                "│ ijklmnop │   │", "│ qrstuvwx │   │", "│ yz       │   │", "└──────────┴───┘"})},
        {"ab\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2 cd", 12,
         lines({"┌──────┬───┐", "│ head │ h │", "├──────┼───┤", "│ ab漢 │ z │", "│ 字漢 │   │",
                "│ cd   │   │", "└──────┴───┘"})},
        {"`a|b` c\\|d", 20,
         lines({"┌─────────┬───┐", "│ head    │ h │", "├─────────┼───┤", "│ a|b c|d │ z │",
                "└─────────┴───┘"})},
    };
    for (const Case &c : cases) {
        Settings settings;
        settings.width = c.width;
        const std::string document = lines({"| head | h |", "|---|---|", "| " + c.cell + " | z |"});
        EXPECT_EQ(render(document, settings).bytes, c.expected) << c.cell;
    }
}

namespace {

using namespace tavlo;

// Renders cells both ways with one private renderer.
class PlainCells {
public:
    PlainCells() : hooks_(default_hooks()) { cell_renderer_init(cells_, &hooks_); }
    ~PlainCells() { cell_renderer_release(cells_); }
    PlainCells(const PlainCells &) = delete;
    PlainCells &operator=(const PlainCells &) = delete;

    // The written bytes of the cell after `before`, or the status.
    std::string render(const RendererOptions &options, const TerminalSettings &settings,
                       std::string_view cell, bool privately) {
        OwnedBuffer out(hooks_);
        EXPECT_EQ(out.append("before", 16), Result::ok);
        const Theme *theme = find_theme(options.theme);
        const Status status = privately
                                  ? render_cell_privately(cells_, options, theme, settings, cell, out)
                                  : render_cell_append(cells_, options, theme, settings, cell, out);
        EXPECT_EQ(status, STATUS_OK);
        return std::string(out.view());
    }

private:
    AllocatorHooks hooks_;
    CellRenderer cells_;
};

}  // namespace

// A cell of letters, digits and spaces is written as the private renderer
// writes it: margins, themes, capture settings, hyperlinks, the extended
// dialect, runs of spaces, and spaces at either end (which it keeps).
TEST(TableRuns, PlainCellsAsThePrivateRendererWritesThem) {
    const std::vector<std::string> cells = {
        "a", "word", "cell 35", "more text in a cell", "x  y   z", " lead", "trail  ", "  both  ",
        "0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz", "1 2 3 4 5 6 7 8 9 10",
        "www example com", "https x", "Foo_bar", "   ", ""};
    PlainCells renderer;
    for (const char *theme : {"default", "ayu-light", "solarized-dark"}) {
        for (const int margin : {0, 4}) {
            for (const bool boring : {false, true}) {
                for (const bool capture : {false, true}) {
                    RendererOptions options;
                    renderer_options_defaults(&options);
                    options.theme = theme;
                    options.margin_left = margin;
                    options.margin_right = margin / 2;
                    options.boring = boring ? 1 : 0;
                    options.extended = capture ? 1 : 0;
                    TerminalSettings settings = cell_settings(options, !boring);
                    if (capture) use_capture_behaviour(settings);
                    for (const std::string &cell : cells) {
                        EXPECT_EQ(renderer.render(options, settings, cell, false),
                                  renderer.render(options, settings, cell, true))
                            << theme << ", margin " << margin << ", boring " << boring
                            << ", capture " << capture << "\n[" << cell << "]";
                    }
                }
            }
        }
    }
}
