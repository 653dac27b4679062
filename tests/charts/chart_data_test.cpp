// Chart data: body lines into items, number texts, shares, colours derived
// from styles, and the exchange loop's order reproduced on random inputs.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "charts/chart_data.h"
#include "charts/chart_numbers.h"
#include "charts/chart_palette.h"
#include "core/emitter.h"
#include "renderer/instance_state.h"
#include "tavlo.h"
#include "terminal/blocks/terminal_renderer.h"
#include "terminal/render_state.h"
#include "themes/themes.h"

using namespace tavlo;
using namespace std::string_literals;

namespace {

// A renderer whose emitter lends its pool and error text to the chart code.
class ChartState : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(create_renderer(FORMAT_ANSI, nullptr, &renderer_), STATUS_OK); }
    void TearDown() override { renderer_->destroy(renderer_); }
    Emitter &emitter() { return renderer_->state->emitter; }
    const Theme *theme() { return renderer_->state->theme; }

    std::vector<std::pair<std::string, double>> parse(const std::string &body) {
        ChartData data(emitter());
        EXPECT_EQ(parse_chart_body(emitter(), body, data), Result::ok);
        std::vector<std::pair<std::string, double>> items;
        for (const ChartItem &item : data.items()) {
            items.emplace_back(std::string(data.label(item)), item.value);
        }
        return items;
    }

    Renderer *renderer_ = nullptr;
};

using Items = std::vector<std::pair<std::string, double>>;

}  // namespace

TEST_F(ChartState, BodyLinesThatAreNotLabelAndNumberAreSkipped) {
    EXPECT_EQ(parse("A, -5\nB, abc\n, 7\nC, 3 x\nD, 2.5\nE, 1e1\nF, 4, 5\nno comma\n"),
              (Items{{"D", 2.5}, {"E", 10}}));
    EXPECT_EQ(parse("a, nan\nb, inf\nc, -inf\nd, infinity\ne,1\n"), (Items{{"e", 1}}));
    // Blanks around label and value go; a tab before the comma too, inner
    // spaces stay; a final line without a line end counts.
    EXPECT_EQ(parse("  two words\t, \t 3 \t\r\nlast,4"), (Items{{"two words", 3}, {"last", 4}}));
    EXPECT_EQ(parse("z, -0\n"), (Items{{"z", 0}}));
    // A NUL after the number is a byte like any other, not the text's end.
    EXPECT_EQ(parse("a, 3\0zzz\nb, 3zzz\nc, 4\0\nd, 5 \0\ne, 6\n"s), (Items{{"e", 6}}));
    EXPECT_TRUE(parse("").empty());
}

// Lines of every length up to past two blocks of sixteen bytes, with the
// comma (or none) anywhere in them and without a last line end: each line
// is read as a line split at its first comma would be.
TEST_F(ChartState, LinesAndCommasAtEveryPlace) {
    for (std::size_t length = 1; length <= 40; ++length) {
        for (std::size_t comma = 0; comma <= length; ++comma) {
            std::string line(length, 'x');
            if (comma < length) line[comma] = ',';
            if (comma + 1 < length) line.replace(comma + 1, std::string::npos, length - comma - 1, '7');
            const std::string body = "a,1\n" + line + "\n" + line + ",2\nb,3";
            Items expected{{"a", 1}};
            const auto expect_line = [&expected](const std::string &text) {
                const std::size_t at = text.find(',');
                if (at == std::string::npos || at == 0 || at + 1 == text.size()) return;
                const std::string value = text.substr(at + 1);
                if (value.find_first_not_of("0123456789") != std::string::npos) return;
                expected.emplace_back(text.substr(0, at), std::stod(value));
            };
            expect_line(line);
            expect_line(line + ",2");
            expected.emplace_back("b", 3);
            ASSERT_EQ(parse(body), expected) << body;
        }
    }
}

// Values of digits only are read exactly; anything else is strtod's.
TEST_F(ChartState, ValuesOfDigitsAndOthers) {
    EXPECT_EQ(parse("a,007\nb,123456789012345\nc,1234567890123456\nd,99999999999999999999\n"
                    "e, 12 \nf,1 2\ng,+3\nh,0\ni,00000000000000000001\nj,12.\nk,.5\nl,1_0\n"),
              (Items{{"a", 7},
                     {"b", 123456789012345.0},
                     {"c", 1234567890123456.0},
                     {"d", 1e20},
                     {"e", 12},
                     {"g", 3},
                     {"h", 0},
                     {"i", 1},
                     {"j", 12},
                     {"k", 0.5}}));
}

// Printable ASCII labels are kept as they are; others are made safe and
// their tabs expanded, and their widths counted in columns.
TEST_F(ChartState, LabelsMadeSafe) {
    EXPECT_EQ(parse("plain ~label!,1\nt\tab,2\nx\x7fy,3\ncaf\xC3\xA9,4\nbad\xFF,5\n"),
              (Items{{"plain ~label!", 1},
                     {"t       ab", 2},
                     {"x\xE2\x90\xA1y", 3},
                     {"caf\xC3\xA9", 4},
                     {"bad\xEF\xBF\xBD", 5}}));
    const std::pair<std::string, int> widths[] = {
        {"a label of twenty-one,1\n", 21}, {"a\tx,1\n", 9}, {"\xE6\xBC\xA2\xE5\xAD\x97,1\n", 4}};
    for (const auto &[body, width] : widths) {
        ChartData data(emitter());
        ASSERT_EQ(parse_chart_body(emitter(), body, data), Result::ok);
        EXPECT_EQ(data.label_width_max(), width) << body;
    }
}

TEST_F(ChartState, RunningAggregates) {
    ChartData data(emitter());
    ASSERT_EQ(parse_chart_body(emitter(), "ab, 3\n\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97, 9\nc, 1\n",
                               data),
              Result::ok);
    EXPECT_EQ(data.value_max(), 9);
    EXPECT_EQ(data.label_width_max(), 6);
}

TEST(ChartNumbers, ValueTexts) {
    const std::pair<double, const char *> cases[] = {
        {10, "10"},       {2.5, "2.50"},         {1.125, "1.12"},  {1e20, "1e+20"},
        {0, "0"},         {123456.75, "123456.75"}, {1e-308, "0.00"}, {1.7e308, "1.7e+308"},
        {9007199254740992.0, "9007199254740992"},
    };
    for (const auto &[value, text] : cases) {
        NumberText out;
        ASSERT_TRUE(format_value(value, out)) << value;
        EXPECT_EQ(out.view(), text) << value;
    }
    NumberText percent;
    ASSERT_TRUE(format_percent(28.5714, true, percent));
    EXPECT_EQ(percent.view(), " 28.6%");
    ASSERT_TRUE(format_percent(8.333, false, percent));
    EXPECT_EQ(percent.view(), "8.3%");
}

TEST_F(ChartState, SharesOfTheTotal) {
    ChartData data(emitter());
    ASSERT_EQ(parse_chart_body(emitter(), "a,10\nb,20\nc,5\n", data), Result::ok);
    const ChartShares shares(data);
    EXPECT_NEAR(shares.percent_of(data.items()[0]), 28.571, 0.001);
    ChartData zeros(emitter());
    ASSERT_EQ(parse_chart_body(emitter(), "a,0\nb,0\n", zeros), Result::ok);
    EXPECT_EQ(ChartShares(zeros).percent_of(zeros.items()[0]), 0.0);
    ChartData huge(emitter());
    ASSERT_EQ(parse_chart_body(emitter(), "a,1.7e308\nb,1.7e308\n", huge), Result::ok);
    EXPECT_EQ(ChartShares(huge).percent_of(huge.items()[1]), 50.0);
}

TEST(ChartPalette, FillColoursDerivedFromStyles) {
    struct Case {
        const char *style;
        const char *cell;
        const char *tile_text;
    };
    const Case cases[] = {
        {"\x1b[1;32m", "\x1b[42m", "\x1b[30;42m"},
        {"\x1b[1m\x1b[1;37m", "\x1b[47m", "\x1b[30;47m"},
        {"\x1b[95m", "\x1b[105m", "\x1b[30;105m"},
        // Text on the tile is black or bright white, whichever contrasts
        // more: 130 (175,95,0) is dark enough for white.
        {"\x1b[1;38;5;130m", "\x1b[48;5;130m", "\x1b[97;48;5;130m"},
        {"\x1b[38;5;24m", "\x1b[48;5;24m", "\x1b[97;48;5;24m"},
        {"\x1b[34m", "\x1b[44m", "\x1b[30;44m"},
        {"\x1b[30m", "\x1b[40m", "\x1b[97;40m"},
        {"\x1b[38;5;33m\x1b[31m", "\x1b[48;5;33m", "\x1b[30;48;5;33m"},  // the index wins
        {"\x1b[38;5;300m", "\x1b[7m", "\x1b[7m"},
        {"\x1b[1m", "\x1b[7m", "\x1b[7m"},
        {"", "\x1b[7m", "\x1b[7m"},
    };
    for (const Case &c : cases) {
        const FillColour fill = fill_colour(c.style);
        EXPECT_STREQ(fill.cell, c.cell) << c.style + 1;
        EXPECT_STREQ(fill.tile_text, c.tile_text) << c.style + 1;
    }
}

TEST_F(ChartState, PaletteCyclesAndColoursOff) {
    const Slot palette[] = {Slot::heading1, Slot::heading2,    Slot::heading3,
                            Slot::heading4, Slot::heading5,    Slot::heading6,
                            Slot::list_marker, Slot::table_header};
    for (std::size_t i = 0; i < 20; ++i) {
        EXPECT_STREQ(chart_style(theme(), i, CHART_KIND_HORIZONTAL), theme_slot(theme(), palette[i % 8]));
        EXPECT_STREQ(chart_style(theme(), i, CHART_KIND_TILES | CHART_COLOURS_OFF),
                     theme_slot(theme(), Slot::heading3));
    }
}

namespace {

// The pairwise exchange loop, literally.
void exchange_loop(std::vector<ChartItem> &items, bool ascending) {
    for (std::size_t i = 0; i + 1 < items.size(); ++i) {
        for (std::size_t j = i + 1; j < items.size(); ++j) {
            const bool beats = ascending ? items[i].value > items[j].value
                                         : items[i].value < items[j].value;
            if (beats) std::swap(items[i], items[j]);
        }
    }
}

std::vector<uint64_t> identities(const std::vector<ChartItem> &items) {
    std::vector<uint64_t> ids;
    for (const ChartItem &item : items) ids.push_back(item.label_offset);
    return ids;
}

}  // namespace

// Random bodies full of equal values, of every size up to a few hundred
// items: the order is the literal loop's, ties included.
TEST_F(ChartState, OrderIsTheExchangeLoops) {
    std::mt19937 random(12345);
    for (int trial = 0; trial < 4000; ++trial) {
        const std::size_t n = trial < 3000 ? random() % 24 : random() % 400;
        const unsigned distinct = 1 + random() % (trial % 7 == 0 ? 40 : 5);
        std::vector<ChartItem> items;
        for (std::size_t i = 0; i < n; ++i) {
            items.push_back(ChartItem{static_cast<double>(random() % distinct) * 0.5, i, 1, 0});
        }
        const int32_t descriptors[] = {CHART_SORT_DESCENDING, CHART_SORT_ASCENDING,
                                       CHART_SORT_ASCENDING | CHART_SORT_DESCENDING};
        for (int32_t descriptor : descriptors) {
            std::vector<ChartItem> expected = items;
            exchange_loop(expected, (descriptor & CHART_SORT_ASCENDING) != 0);
            std::vector<ChartItem> sorted = items;
            ASSERT_EQ(sort_items(emitter(), sorted, descriptor), Result::ok);
            ASSERT_EQ(identities(sorted), identities(expected))
                << "trial " << trial << " descriptor " << descriptor;
        }
        std::vector<ChartItem> unsorted = items;
        ASSERT_EQ(sort_items(emitter(), unsorted, CHART_KIND_VERTICAL | CHART_COLOURS_OFF), Result::ok);
        ASSERT_EQ(identities(unsorted), identities(items));
    }
}

// Bodies whose values come in order, in the reverse order, or so but for
// one pair of items, with runs of equal values anywhere: the order is still
// the literal loop's.
TEST_F(ChartState, OrderOfBodiesThatComeSorted) {
    std::mt19937 random(2026);
    for (int trial = 0; trial < 3000; ++trial) {
        const std::size_t n = 1 + random() % (trial < 2000 ? 12 : 300);
        const unsigned distinct = 1 + random() % (trial % 3 == 0 ? 3 : 50);
        std::vector<double> values;
        for (std::size_t i = 0; i < n; ++i) values.push_back(static_cast<double>(random() % distinct));
        if (trial % 2 == 0) {
            std::sort(values.begin(), values.end());
        } else {
            std::sort(values.rbegin(), values.rend());
        }
        if (trial % 5 == 0 && n > 1) std::swap(values[random() % n], values[random() % n]);
        std::vector<ChartItem> items;
        for (std::size_t i = 0; i < n; ++i) items.push_back(ChartItem{values[i], i, 1, 0});
        for (const int32_t descriptor : {CHART_SORT_DESCENDING, CHART_SORT_ASCENDING}) {
            std::vector<ChartItem> expected = items;
            exchange_loop(expected, descriptor == CHART_SORT_ASCENDING);
            std::vector<ChartItem> sorted = items;
            ASSERT_EQ(sort_items(emitter(), sorted, descriptor), Result::ok);
            ASSERT_EQ(identities(sorted), identities(expected)) << "trial " << trial << " descriptor " << descriptor;
        }
    }
}

// Values from the smallest to the largest double, in runs of equal ones.
TEST_F(ChartState, OrderOfValuesOverTheWholeRange) {
    const double values[] = {0, 5e-324, 1e-300, 0.5, 1, 2, 3, 1e300, 1.7e308};
    std::mt19937 random(7);
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<ChartItem> items;
        const std::size_t n = 2 + random() % 60;
        for (std::size_t i = 0; i < n; ++i) {
            const double value = trial % 2 == 0 ? values[random() % std::size(values)]
                                                : static_cast<double>(i / 2);  // equal pairs
            items.push_back(ChartItem{value, i, 1, 0});
        }
        for (const int32_t descriptor : {CHART_SORT_DESCENDING, CHART_SORT_ASCENDING}) {
            std::vector<ChartItem> expected = items;
            exchange_loop(expected, descriptor == CHART_SORT_ASCENDING);
            std::vector<ChartItem> sorted = items;
            ASSERT_EQ(sort_items(emitter(), sorted, descriptor), Result::ok);
            ASSERT_EQ(identities(sorted), identities(expected)) << "trial " << trial;
            for (std::size_t i = 0; i < n; ++i) {
                EXPECT_EQ(sorted[i].value, items[sorted[i].label_offset].value);
            }
        }
    }
}

// Captured charts (the HTML renderer's) get no centring spaces.
TEST_F(ChartState, UncenteredCharts) {
    const std::string body = "a,1\nb,2\n";
    const token chart{TOKEN_CHART, body.data(), body.size(), CHART_KIND_HORIZONTAL};
    std::string out;
    Sink sink{&out, [](void *user, const void *bytes, size_t length) {
                  static_cast<std::string *>(user)->append(static_cast<const char *>(bytes), length);
                  return 0;
              }};
    TerminalSettings settings = terminal_settings(RendererOptions{}, 80);
    use_capture_behaviour(settings);
    RenderState capture(emitter(), theme(), settings);
    ASSERT_EQ(render_token(capture, chart, &sink), Result::ok);
    terminal_release(capture);
    ASSERT_FALSE(out.empty());
    for (std::size_t at = 0; at < out.size(); at = out.find('\n', at) + 1) {
        EXPECT_NE(out[at], ' ') << out;
    }
}
