/*
 * Checks the theme table against fixed expectations. parse_table reads each kColourTable row into
 * a name and eighteen 256-colour numbers, and expected_style turns each number into the escape
 * text its slot must hold, so every theme except "default" is compared slot by slot. Other tests
 * pin the name order and count, a few rows byte for byte, the basic-colour default row,
 * case-folded lookup and the set of light themes. The last test covers the style accessors, which
 * return the slot text of the given theme and use the default row when the theme pointer is null.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "themes/themes.h"

using namespace tavlo;

namespace {

// The colour-number table as published for users of the theme list, one
// line per 256-colour theme in table order.
const char *const kColourTable[] = {
    "| ayu-light | 130 | 136 | 109 | 66 | 109 | 173 | 109 | 130 | 173 | 109 | 66 | 242 | 65 | 109 | 109 | 109 | 243 | 109 |",
    "| ayu-mirage | 215 | 214 | 179 | 110 | 109 | 173 | 179 | 214 | 173 | 110 | 66 | 240 | 144 | 179 | 179 | 109 | 239 | 109 |",
    "| catppuccin-mocha | 223 | 217 | 183 | 147 | 152 | 216 | 183 | 150 | 211 | 109 | 104 | 240 | 145 | 182 | 183 | 110 | 244 | 152 |",
    "| dracula | 225 | 219 | 141 | 111 | 81 | 204 | 141 | 117 | 204 | 98 | 60 | 59 | 183 | 147 | 141 | 95 | 240 | 81 |",
    "| everforest | 223 | 143 | 108 | 108 | 142 | 109 | 108 | 143 | 179 | 109 | 66 | 240 | 144 | 108 | 143 | 109 | 239 | 142 |",
    "| everforest-light | 130 | 136 | 108 | 66 | 109 | 137 | 108 | 136 | 173 | 109 | 66 | 242 | 65 | 108 | 136 | 109 | 243 | 109 |",
    "| github-dark | 189 | 111 | 109 | 110 | 109 | 179 | 109 | 111 | 203 | 109 | 67 | 240 | 145 | 109 | 109 | 109 | 239 | 109 |",
    "| github-light | 24 | 27 | 61 | 67 | 109 | 130 | 61 | 24 | 130 | 61 | 67 | 244 | 60 | 61 | 61 | 109 | 244 | 109 |",
    "| gruvbox | 221 | 214 | 178 | 108 | 142 | 208 | 178 | 214 | 167 | 72 | 66 | 95 | 180 | 172 | 178 | 137 | 101 | 142 |",
    "| gruvbox-light | 223 | 130 | 108 | 66 | 142 | 173 | 108 | 73 | 167 | 114 | 109 | 181 | 137 | 136 | 108 | 180 | 180 | 142 |",
    "| horizon | 222 | 214 | 203 | 209 | 141 | 110 | 203 | 214 | 203 | 209 | 167 | 240 | 180 | 203 | 203 | 110 | 239 | 141 |",
    "| iosvkem | 223 | 222 | 216 | 114 | 109 | 151 | 109 | 114 | 208 | 72 | 66 | 240 | 180 | 67 | 216 | 242 | 244 | 109 |",
    "| kanagawa | 223 | 215 | 179 | 150 | 109 | 110 | 150 | 216 | 181 | 109 | 66 | 239 | 152 | 173 | 150 | 109 | 240 | 109 |",
    "| monokai-vibrant | 229 | 121 | 198 | 118 | 215 | 141 | 121 | 229 | 197 | 114 | 104 | 240 | 186 | 141 | 121 | 103 | 59 | 215 |",
    "| night-owl | 117 | 111 | 75 | 110 | 81 | 179 | 75 | 117 | 204 | 74 | 67 | 240 | 145 | 75 | 75 | 109 | 244 | 81 |",
    "| nord | 195 | 153 | 152 | 109 | 115 | 179 | 152 | 117 | 210 | 74 | 67 | 103 | 152 | 110 | 152 | 109 | 245 | 115 |",
    "| oceanic-next | 189 | 110 | 75 | 109 | 110 | 179 | 75 | 110 | 203 | 75 | 67 | 240 | 145 | 75 | 75 | 109 | 239 | 110 |",
    "| one-dark | 189 | 110 | 147 | 141 | 115 | 178 | 147 | 75 | 203 | 75 | 67 | 240 | 145 | 75 | 147 | 109 | 239 | 115 |",
    "| one-dark-aurora | 189 | 110 | 147 | 141 | 115 | 178 | 147 | 38 | 203 | 31 | 24 | 240 | 145 | 75 | 147 | 109 | 59 | 115 |",
    "| one-light | 130 | 33 | 97 | 67 | 109 | 137 | 67 | 130 | 167 | 109 | 66 | 242 | 60 | 67 | 67 | 109 | 243 | 109 |",
    "| outrun-electric | 219 | 81 | 201 | 69 | 99 | 117 | 81 | 45 | 205 | 39 | 33 | 59 | 123 | 201 | 81 | 117 | 60 | 99 |",
    "| palenight | 189 | 147 | 141 | 110 | 109 | 179 | 141 | 147 | 203 | 110 | 67 | 240 | 146 | 141 | 141 | 109 | 239 | 109 |",
    "| papercolor-dark | 223 | 109 | 110 | 110 | 109 | 179 | 110 | 109 | 203 | 110 | 67 | 240 | 145 | 110 | 110 | 109 | 239 | 109 |",
    "| papercolor-light | 130 | 33 | 64 | 67 | 109 | 136 | 64 | 130 | 166 | 61 | 67 | 244 | 60 | 64 | 64 | 109 | 244 | 109 |",
    "| rose-pine | 223 | 217 | 180 | 146 | 110 | 117 | 180 | 217 | 210 | 110 | 104 | 240 | 145 | 146 | 180 | 110 | 244 | 110 |",
    "| rose-pine-dawn | 180 | 173 | 137 | 108 | 66 | 109 | 137 | 173 | 131 | 109 | 66 | 242 | 95 | 137 | 137 | 109 | 244 | 66 |",
    "| solarized-dark | 230 | 64 | 37 | 33 | 130 | 166 | 64 | 136 | 166 | 37 | 33 | 240 | 109 | 64 | 64 | 109 | 240 | 130 |",
    "| solarized-light | 136 | 64 | 37 | 33 | 130 | 166 | 64 | 136 | 166 | 37 | 33 | 244 | 66 | 64 | 64 | 109 | 244 | 130 |",
    "| solarized-nightfall | 230 | 86 | 37 | 61 | 65 | 136 | 86 | 36 | 160 | 30 | 24 | 238 | 109 | 33 | 86 | 244 | 239 | 65 |",
    "| synthwave-84 | 219 | 51 | 198 | 207 | 81 | 220 | 51 | 219 | 205 | 69 | 63 | 60 | 159 | 45 | 51 | 69 | 102 | 81 |",
    "| tokyo-night | 218 | 111 | 110 | 176 | 117 | 173 | 110 | 111 | 210 | 67 | 63 | 239 | 153 | 74 | 110 | 109 | 244 | 117 |",
};

// One parsed table row: the first non-blank cell becomes the name and every later cell one number,
// kept in column order, so colours[k] belongs to slot k + 1.
struct ColourLine {
    std::string name;
    std::vector<int> colours;
};

// Splits each row on '|'. Cells holding only spaces are skipped and the others are trimmed; the
// first kept cell is the name and each later one goes through std::stoi. A cell that is not a
// number makes std::stoi throw, which fails the test that calls this. The text after the final bar
// is empty, so getline extracts nothing there and the loop ends.
std::vector<ColourLine> parse_table() {
    std::vector<ColourLine> lines;
    for (const char *text : kColourTable) {
        std::istringstream in(text);
        std::string cell;
        ColourLine line;
        // Consumes the empty text in front of the leading bar, so the first cell the loop sees is
        // the name.
        std::getline(in, cell, '|');  // before the first bar
        while (std::getline(in, cell, '|')) {
            std::size_t start = cell.find_first_not_of(' ');
            // find_first_not_of gives npos for an empty or all-space cell, and such a cell is
            // dropped.
            if (start == std::string::npos) continue;
            // Trims both ends. The length runs from the first to the last non-space character
            // inclusive: for " 130 ", start is 1 and the last non-space is at 3, giving a length
            // of 3 and the text "130".
            cell = cell.substr(start, cell.find_last_not_of(' ') - start + 1);
            // A trimmed kept cell is never empty, so once the name is set every later cell is read
            // as a number.
            if (line.name.empty()) {
                line.name = cell;
            } else {
                line.colours.push_back(std::stoi(cell));
            }
        }
        lines.push_back(line);
    }
    return lines;
}

// The style text of 256-colour slot `slot` (1-based) for colour n.
std::string expected_style(int slot, int n) {
    // The two base forms differ only in the bold parameter "1;" inside the same escape.
    const std::string c = std::to_string(n);
    const std::string plain = "\x1b[38;5;" + c + "m";
    const std::string bold = "\x1b[1;38;5;" + c + "m";
    // Slots 1–3 are bold colour. Slot 7 puts italic before the plain colour, 8 puts bold before
    // the bold colour, 9 puts bold and italic before it, 15 puts underline before it, and 18 puts
    // bold before the plain colour. Every other slot is the plain colour alone. For example, slot
    // 8 of github-light holds 24 and gives "\x1b[1m\x1b[1;38;5;24m", which is also the
    // byte-for-byte value checked for its strong slot below.
    switch (slot) {
    case 1: case 2: case 3: return bold;
    case 7: return "\x1b[3m" + plain;
    case 8: return "\x1b[1m" + bold;
    case 9: return "\x1b[1m\x1b[3m" + bold;
    case 15: return "\x1b[4m" + bold;
    case 18: return "\x1b[1m" + plain;
    default: return plain;
    }
}

// All 32 names in alphabetical order, "default" included; the colour table lacks "default", so it
// has one row fewer.
const std::vector<std::string> kNames = {
    "ayu-light",        "ayu-mirage",      "catppuccin-mocha", "default",
    "dracula",          "everforest",      "everforest-light", "github-dark",
    "github-light",     "gruvbox",         "gruvbox-light",    "horizon",
    "iosvkem",          "kanagawa",        "monokai-vibrant",  "night-owl",
    "nord",             "oceanic-next",    "one-dark",         "one-dark-aurora",
    "one-light",        "outrun-electric", "palenight",        "papercolor-dark",
    "papercolor-light", "rose-pine",       "rose-pine-dawn",   "solarized-dark",
    "solarized-light",  "solarized-nightfall", "synthwave-84", "tokyo-night",
};

}  // namespace

TEST(Themes, NamesInTableOrder) {
    // 32 themes: the 31 colour-table rows plus "default", which has its own basic-colour row.
    ASSERT_EQ(theme_count(), 32u);
    for (std::size_t i = 0; i < kNames.size(); ++i) EXPECT_EQ(theme_name(i), kNames[i]) << i;
    // The index one past the last and the largest size_t both give nullptr rather than a name.
    EXPECT_EQ(theme_name(32), nullptr);
    EXPECT_EQ(theme_name(SIZE_MAX), nullptr);
}

TEST(Themes, EveryColourRowMatchesThePublishedNumbers) {
    auto lines = parse_table();
    // One row per theme except "default", which is checked separately.
    ASSERT_EQ(lines.size(), 31u);
    for (const ColourLine &line : lines) {
        // ASSERT ends the whole test at the first short row, because the loop below reads
        // colours[17].
        ASSERT_EQ(line.colours.size(), 18u) << line.name;
        // Lookup goes through find_theme with the table's own spelling, and the found theme must
        // carry exactly that name.
        const Theme *theme = find_theme(line.name.c_str());
        ASSERT_NE(theme, nullptr) << line.name;
        EXPECT_EQ(theme->name, line.name);
        for (int slot = 1; slot <= 18; ++slot) {
            // Table slots are numbered from 1 and the slots array from 0, hence slot - 1; both
            // sides are compared as text.
            EXPECT_EQ(theme->slots[slot - 1], expected_style(slot, line.colours[slot - 1]))
                << line.name << " slot " << slot;
        }
    }
}

TEST(Themes, SpotCheckedRowsByteForByte) {
    // These rows tie Slot names to table columns. For dracula, heading1 is column 1 (225),
    // strong_emphasis is column 9 (204, with bold and italic in front) and quote_marker is column
    // 12 (59). For tokyo-night, emphasis is column 7 (110), link_text is column 15 (110) and
    // table_header is column 18 (117).
    const Theme *dracula = find_theme("dracula");
    ASSERT_NE(dracula, nullptr);
    EXPECT_STREQ(dracula->slot(Slot::heading1), "\x1b[1;38;5;225m");
    EXPECT_STREQ(dracula->slot(Slot::strong_emphasis), "\x1b[1m\x1b[3m\x1b[1;38;5;204m");
    EXPECT_STREQ(dracula->slot(Slot::quote_marker), "\x1b[38;5;59m");
    const Theme *tokyo = find_theme("tokyo-night");
    ASSERT_NE(tokyo, nullptr);
    EXPECT_STREQ(tokyo->slot(Slot::emphasis), "\x1b[3m\x1b[38;5;110m");
    EXPECT_STREQ(tokyo->slot(Slot::link_text), "\x1b[4m\x1b[1;38;5;110m");
    EXPECT_STREQ(tokyo->slot(Slot::table_header), "\x1b[1m\x1b[38;5;117m");
    const Theme *github = find_theme("github-light");
    ASSERT_NE(github, nullptr);
    EXPECT_STREQ(github->slot(Slot::heading1), "\x1b[1;38;5;24m");
    EXPECT_STREQ(github->slot(Slot::strong), "\x1b[1m\x1b[1;38;5;24m");
    EXPECT_STREQ(github->slot(Slot::spare), "\x1b[38;5;244m");
}

TEST(Themes, DefaultRowExactly) {
    const Theme *theme = find_theme("default");
    ASSERT_NE(theme, nullptr);
    // The default row uses basic and bright colour codes rather than 256-colour numbers, and it
    // has 19 entries, one more than the colour table checks.
    const char *expected[19] = {
        "\x1b[1;32m", "\x1b[1;34m", "\x1b[1;35m", "\x1b[33m", "\x1b[36m", "\x1b[37m",
        "\x1b[3m\x1b[34m", "\x1b[1m\x1b[1;37m", "\x1b[1m\x1b[3m\x1b[1;35m", "\x1b[35m",
        "\x1b[32m", "\x1b[90m", "", "\x1b[36m", "\x1b[4m\x1b[1;34m", "\x1b[90m", "\x1b[90m",
        "\x1b[1m\x1b[36m", "\x1b[90m",
    };
    // STREQ compares the contents, and the message gives the 1-based slot number.
    for (int i = 0; i < 19; ++i) EXPECT_STREQ(theme->slots[i], expected[i]) << "slot " << i + 1;
    // A null name and an empty name both select the default row, returned as the same pointer.
    EXPECT_EQ(find_theme(nullptr), theme);
    EXPECT_EQ(find_theme(""), theme);
}

TEST(Themes, TableBorderIsGreyEverywhere) {
    // Each name from theme_name is looked up again, so lookup is exercised with every listed name,
    // "default" included.
    for (std::size_t i = 0; i < theme_count(); ++i) {
        const Theme *theme = find_theme(theme_name(i));
        ASSERT_NE(theme, nullptr);
        EXPECT_STREQ(theme->slot(Slot::table_border), "\x1b[90m") << theme->name;
    }
}

TEST(Themes, LookupFoldsAsciiCaseOverTheWholeName) {
    // Folding applies to ASCII letters over the whole name. Surrounding spaces, a shorter or
    // longer name, an unknown name and a name with a two-byte non-ASCII sequence in place of a
    // letter all give nullptr.
    const Theme *nord = find_theme("nord");
    ASSERT_NE(nord, nullptr);
    EXPECT_EQ(find_theme("NORD"), nord);
    EXPECT_EQ(find_theme("Nord"), nord);
    EXPECT_EQ(find_theme("Solarized-Dark"), find_theme("solarized-dark"));
    for (const char *name : {"nord ", " nord", "nor", "nordd", "no-such-theme", "n\xc3\xb8rd"}) {
        EXPECT_EQ(find_theme(name), nullptr) << name;
    }
}

TEST(Themes, ExactlySevenLightThemes) {
    // Names are collected in table order, so the comparison also fixes the order of the seven.
    std::vector<std::string> light;
    for (std::size_t i = 0; i < theme_count(); ++i) {
        if (is_light_theme(find_theme(theme_name(i)))) light.push_back(theme_name(i));
    }
    EXPECT_EQ(light, (std::vector<std::string>{"ayu-light", "everforest-light", "github-light",
                                               "papercolor-light", "rose-pine-dawn",
                                               "solarized-dark", "solarized-light"}));
    // A null theme counts as not light.
    EXPECT_FALSE(is_light_theme(nullptr));
}

TEST(Themes, AccessorsUseTheStateRowOrFallBackToDefault) {
    const Theme *defaults = find_theme("default");
    const Theme *nord = find_theme("nord");
    // EXPECT_EQ compares pointers, so an accessor must return the very text stored in the row; a
    // null theme reads the default row.
    EXPECT_EQ(style_heading(nullptr, 2), defaults->slot(Slot::heading2));
    EXPECT_STREQ(style_quote_text(nullptr), "");

    const Theme *theme = nullptr;
    EXPECT_EQ(style_code_span(theme), defaults->slot(Slot::code_span));
    theme = nord;
    // Levels outside 1..6 (0, 7, -1 and 100) all fall back to heading1.
    for (int level : {0, 7, -1, 100}) {
        EXPECT_EQ(style_heading(theme, level), nord->slot(Slot::heading1)) << level;
    }
    // Levels 1..6 read slots[0..5] in turn, so the heading slots are the first six.
    for (int level = 1; level <= 6; ++level) {
        EXPECT_EQ(style_heading(theme, level), nord->slots[level - 1]) << level;
    }
    // Each accessor is paired with the Slot it must read; every pair is checked for nord and for a
    // null theme.
    const std::pair<const char *(*)(const Theme *), Slot> accessors[] = {
        {style_emphasis, Slot::emphasis},         {style_strong, Slot::strong},
        {style_strong_emphasis, Slot::strong_emphasis}, {style_code_span, Slot::code_span},
        {style_code_block, Slot::code_block},     {style_quote_marker, Slot::quote_marker},
        {style_quote_text, Slot::quote_text},     {style_list_marker, Slot::list_marker},
        {style_link_text, Slot::link_text},       {style_link_url, Slot::link_url},
        {style_spare, Slot::spare},               {style_table_header, Slot::table_header},
        {style_table_border, Slot::table_border},
    };
    for (auto [accessor, slot] : accessors) {
        // The cast lets a failure message print the slot as a number.
        EXPECT_EQ(accessor(theme), nord->slot(slot)) << static_cast<int>(slot);
        EXPECT_EQ(accessor(nullptr), defaults->slot(slot)) << static_cast<int>(slot);
    }
}
