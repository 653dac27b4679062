// The built-in theme table, lookup by name and the slot accessors.
#include "themes/themes.h"

#include <array>
#include <string_view>

namespace tavlo {
namespace {

constexpr int kColouredSlots = 18;  // slot 19 (table_border) is the same everywhere
constexpr std::size_t kColourThemeCount = kThemeCount - 1;
// Position of "default" in kThemes; the table build skips it when taking rows from kColourRows, so
// the 31 colour rows fill indexes 0 to 2 and 4 to 31.
constexpr std::size_t kDefaultIndex = 3;
constexpr const char *kTableBorder = "\x1b[90m";

// Colour numbers (SGR 38;5;N) of slots 1..18 for every theme but "default",
// in table order.
struct ColourRow {
    const char *name;
    // Indexed by slot number minus one, in the same order as kSlotShapes.
    unsigned char colour[kColouredSlots];
};

// One row per theme except default; each row lists 18 colour numbers, which pair with kSlotShapes
// by position.
constexpr ColourRow kColourRows[kColourThemeCount] = {
    {"ayu-light", {130, 136, 109, 66, 109, 173, 109, 130, 173, 109, 66, 242, 65, 109, 109, 109, 243, 109}},
    {"ayu-mirage", {215, 214, 179, 110, 109, 173, 179, 214, 173, 110, 66, 240, 144, 179, 179, 109, 239, 109}},
    {"catppuccin-mocha", {223, 217, 183, 147, 152, 216, 183, 150, 211, 109, 104, 240, 145, 182, 183, 110, 244, 152}},
    {"dracula", {225, 219, 141, 111, 81, 204, 141, 117, 204, 98, 60, 59, 183, 147, 141, 95, 240, 81}},
    {"everforest", {223, 143, 108, 108, 142, 109, 108, 143, 179, 109, 66, 240, 144, 108, 143, 109, 239, 142}},
    {"everforest-light", {130, 136, 108, 66, 109, 137, 108, 136, 173, 109, 66, 242, 65, 108, 136, 109, 243, 109}},
    {"github-dark", {189, 111, 109, 110, 109, 179, 109, 111, 203, 109, 67, 240, 145, 109, 109, 109, 239, 109}},
    {"github-light", {24, 27, 61, 67, 109, 130, 61, 24, 130, 61, 67, 244, 60, 61, 61, 109, 244, 109}},
    {"gruvbox", {221, 214, 178, 108, 142, 208, 178, 214, 167, 72, 66, 95, 180, 172, 178, 137, 101, 142}},
    {"gruvbox-light", {223, 130, 108, 66, 142, 173, 108, 73, 167, 114, 109, 181, 137, 136, 108, 180, 180, 142}},
    {"horizon", {222, 214, 203, 209, 141, 110, 203, 214, 203, 209, 167, 240, 180, 203, 203, 110, 239, 141}},
    {"iosvkem", {223, 222, 216, 114, 109, 151, 109, 114, 208, 72, 66, 240, 180, 67, 216, 242, 244, 109}},
    {"kanagawa", {223, 215, 179, 150, 109, 110, 150, 216, 181, 109, 66, 239, 152, 173, 150, 109, 240, 109}},
    {"monokai-vibrant", {229, 121, 198, 118, 215, 141, 121, 229, 197, 114, 104, 240, 186, 141, 121, 103, 59, 215}},
    {"night-owl", {117, 111, 75, 110, 81, 179, 75, 117, 204, 74, 67, 240, 145, 75, 75, 109, 244, 81}},
    {"nord", {195, 153, 152, 109, 115, 179, 152, 117, 210, 74, 67, 103, 152, 110, 152, 109, 245, 115}},
    {"oceanic-next", {189, 110, 75, 109, 110, 179, 75, 110, 203, 75, 67, 240, 145, 75, 75, 109, 239, 110}},
    {"one-dark", {189, 110, 147, 141, 115, 178, 147, 75, 203, 75, 67, 240, 145, 75, 147, 109, 239, 115}},
    {"one-dark-aurora", {189, 110, 147, 141, 115, 178, 147, 38, 203, 31, 24, 240, 145, 75, 147, 109, 59, 115}},
    {"one-light", {130, 33, 97, 67, 109, 137, 67, 130, 167, 109, 66, 242, 60, 67, 67, 109, 243, 109}},
    {"outrun-electric", {219, 81, 201, 69, 99, 117, 81, 45, 205, 39, 33, 59, 123, 201, 81, 117, 60, 99}},
    {"palenight", {189, 147, 141, 110, 109, 179, 141, 147, 203, 110, 67, 240, 146, 141, 141, 109, 239, 109}},
    {"papercolor-dark", {223, 109, 110, 110, 109, 179, 110, 109, 203, 110, 67, 240, 145, 110, 110, 109, 239, 109}},
    {"papercolor-light", {130, 33, 64, 67, 109, 136, 64, 130, 166, 61, 67, 244, 60, 64, 64, 109, 244, 109}},
    {"rose-pine", {223, 217, 180, 146, 110, 117, 180, 217, 210, 110, 104, 240, 145, 146, 180, 110, 244, 110}},
    {"rose-pine-dawn", {180, 173, 137, 108, 66, 109, 137, 173, 131, 109, 66, 242, 95, 137, 137, 109, 244, 66}},
    {"solarized-dark", {230, 64, 37, 33, 130, 166, 64, 136, 166, 37, 33, 240, 109, 64, 64, 109, 240, 130}},
    {"solarized-light", {136, 64, 37, 33, 130, 166, 64, 136, 166, 37, 33, 244, 66, 64, 64, 109, 244, 130}},
    {"solarized-nightfall", {230, 86, 37, 61, 65, 136, 86, 36, 160, 30, 24, 238, 109, 33, 86, 244, 239, 65}},
    {"synthwave-84", {219, 51, 198, 207, 81, 220, 51, 219, 205, 69, 63, 60, 159, 45, 51, 69, 102, 81}},
    {"tokyo-night", {218, 111, 110, 176, 117, 173, 110, 111, 210, 67, 63, 239, 153, 74, 110, 109, 244, 117}},
};

// How a 256-colour slot is written: attribute prefix, then the colour
// sequence, with bold folded into it for some slots.
struct SlotShape {
    // Escape sequences written before the colour, such as SGR 3 for italic or SGR 4 for underline.
    std::string_view prefix;
    // When true, the colour sequence starts with "1;", so bold and the colour come in one
    // sequence.
    bool bold_colour;
};

// Indexed by slot number minus one; make_style joins each shape with a theme's colour for that
// slot.
constexpr SlotShape kSlotShapes[kColouredSlots] = {
    {"", true},                // heading1
    {"", true},                // heading2
    {"", true},                // heading3
    {"", false},               // heading4
    {"", false},               // heading5
    {"", false},               // heading6
    {"\x1b[3m", false},        // emphasis
    {"\x1b[1m", true},         // strong
    {"\x1b[1m\x1b[3m", true},  // strong_emphasis
    {"", false},               // code_span
    {"", false},               // code_block
    {"", false},               // quote_marker
    {"", false},               // quote_text
    {"", false},               // list_marker
    {"\x1b[4m", true},         // link_text
    {"", false},               // link_url
    {"", false},               // spare
    {"\x1b[1m", false},        // table_header
};

struct StyleText {
    // The longest style is 21 bytes: an eight-byte prefix, nine bytes of the bold colour start,
    // three digits and 'm'. The value-initialised bytes after it end the string.
    char text[24];
};

// For strong_emphasis with colour 211 this writes the bold and italic prefix, then "\x1b[1;38;5;",
// then "211" and "m".
constexpr StyleText make_style(const SlotShape &shape, int colour) {
    StyleText style{};
    std::size_t at = 0;
    auto put = [&](std::string_view piece) {
        for (char c : piece) style.text[at++] = c;
    };
    put(shape.prefix);
    put(shape.bold_colour ? "\x1b[1;38;5;" : "\x1b[38;5;");
    // Digits are gathered lowest first and copied back in reverse: 211 gives '1', '1', '2',
    // written as "211". The do-while writes "0" for colour 0. Three places hold any colour up to
    // 255.
    char digits[3] = {};
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + colour % 10);
        colour /= 10;
    } while (colour > 0);
    while (count > 0) style.text[at++] = digits[--count];
    put("m");
    return style;
}

using GeneratedRow = std::array<StyleText, kColouredSlots>;

// Built at compile time and kept in static storage, because the slot pointers in kThemes point
// into these texts.
constexpr std::array<GeneratedRow, kColourThemeCount> kGenerated = [] {
    std::array<GeneratedRow, kColourThemeCount> rows{};
    for (std::size_t row = 0; row < kColourThemeCount; ++row) {
        for (int slot = 0; slot < kColouredSlots; ++slot) {
            rows[row][slot] = make_style(kSlotShapes[slot], kColourRows[row].colour[slot]);
        }
    }
    return rows;
}();

constexpr Theme kDefaultTheme = {
    "default",
    {"\x1b[1;32m", "\x1b[1;34m", "\x1b[1;35m", "\x1b[33m", "\x1b[36m", "\x1b[37m",
     "\x1b[3m\x1b[34m", "\x1b[1m\x1b[1;37m", "\x1b[1m\x1b[3m\x1b[1;35m", "\x1b[35m",
     "\x1b[32m", "\x1b[90m", "", "\x1b[36m", "\x1b[4m\x1b[1;34m", "\x1b[90m", "\x1b[90m",
     "\x1b[1m\x1b[36m", kTableBorder},
};

// Walks every table index, copying kDefaultTheme at kDefaultIndex and otherwise taking the next
// colour row, so the other names and slots stay in kColourRows order around the default.
constexpr std::array<Theme, kThemeCount> kThemes = [] {
    std::array<Theme, kThemeCount> themes{};
    std::size_t generated = 0;
    for (std::size_t index = 0; index < kThemeCount; ++index) {
        if (index == kDefaultIndex) {
            themes[index] = kDefaultTheme;
            continue;
        }
        Theme &theme = themes[index];
        theme.name = kColourRows[generated].name;
        for (int slot = 0; slot < kColouredSlots; ++slot) {
            theme.slots[slot] = kGenerated[generated][slot].text;
        }
        // The last slot, table_border, gets the same sequence in every generated theme.
        theme.slots[kThemeSlotCount - 1] = kTableBorder;
        ++generated;
    }
    return themes;
}();

constexpr std::string_view kLightThemes[] = {
    "ayu-light",      "everforest-light", "github-light",   "papercolor-light",
    "rose-pine-dawn", "solarized-dark",   "solarized-light",
};

// Lowers ASCII letters only; other bytes, including non-ASCII ones, compare as they are.
constexpr char fold(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The lengths are checked first, so a name that is a prefix of another does not match.
bool equal_folded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

// A null theme means the default row.
const Theme &row_of(const Theme *theme) { return theme ? *theme : kThemes[kDefaultIndex]; }

}  // namespace

// This count includes "default", so it is one more than the number of colour rows.
std::size_t theme_count() { return kThemeCount; }

// Indexes follow table order, with "default" at index 3.
const char *theme_name(std::size_t index) {
    return index < kThemeCount ? kThemes[index].name : nullptr;
}

// A null or empty name means "default". Matching ignores ASCII case, so "Nord" finds "nord", and
// the first match wins. Unlike the slot accessors, an unknown name gives nullptr.
const Theme *find_theme(const char *name) {
    std::string_view wanted = name && *name ? std::string_view(name) : "default";
    for (const Theme &theme : kThemes) {
        if (equal_folded(theme.name, wanted)) return &theme;
    }
    return nullptr;
}

// Compares the name exactly, case included, against kLightThemes, which are spelled as in the
// table. A null theme or a null name counts as not light.
bool is_light_theme(const Theme *theme) {
    if (!theme || !theme->name) return false;
    for (std::string_view light : kLightThemes) {
        if (light == theme->name) return true;
    }
    return false;
}

// Turns the 1-based Slot into a 0-based array index. Numbers outside 1 to 19 fall back to slot 1,
// and a null theme reads the default row.
const char *theme_slot(const Theme *theme, Slot slot) {
    int number = static_cast<int>(slot);
    if (number < 1 || number > kThemeSlotCount) number = 1;
    return row_of(theme).slots[number - 1];
}

// Levels 1 to 6 cast straight to Slot because heading1 to heading6 are numbered 1 to 6; level 0 or
// 7 gives heading1.
const char *style_heading(const Theme *theme, int level) {
    Slot slot = level >= 1 && level <= 6 ? static_cast<Slot>(level) : Slot::heading1;
    return theme_slot(theme, slot);
}

const char *style_emphasis(const Theme *theme) { return theme_slot(theme, Slot::emphasis); }
const char *style_strong(const Theme *theme) { return theme_slot(theme, Slot::strong); }
const char *style_strong_emphasis(const Theme *theme) {
    return theme_slot(theme, Slot::strong_emphasis);
}
// The theme is ignored; SGR 9 is crossed-out text.
const char *style_strike(const Theme *) { return "\x1b[9m"; }
const char *style_code_span(const Theme *theme) { return theme_slot(theme, Slot::code_span); }
const char *style_code_block(const Theme *theme) {
    return theme_slot(theme, Slot::code_block);
}
const char *style_quote_marker(const Theme *theme) {
    return theme_slot(theme, Slot::quote_marker);
}
const char *style_quote_text(const Theme *theme) {
    return theme_slot(theme, Slot::quote_text);
}
const char *style_list_marker(const Theme *theme) {
    return theme_slot(theme, Slot::list_marker);
}
const char *style_link_text(const Theme *theme) { return theme_slot(theme, Slot::link_text); }
const char *style_link_url(const Theme *theme) { return theme_slot(theme, Slot::link_url); }
const char *style_spare(const Theme *theme) { return theme_slot(theme, Slot::spare); }
const char *style_table_header(const Theme *theme) {
    return theme_slot(theme, Slot::table_header);
}
const char *style_table_border(const Theme *theme) {
    return theme_slot(theme, Slot::table_border);
}

}  // namespace tavlo
