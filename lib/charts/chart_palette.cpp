// Chart palette and colours derived from a style.
#include "charts/chart_palette.h"

#include <cstdio>

#include "tavlo.h"
#include "themes/palette.h"
#include "themes/themes.h"

namespace tavlo {
namespace {

// Items take these eight theme slots in turn by their position after sorting.
constexpr Slot kPalette[] = {Slot::heading1, Slot::heading2,    Slot::heading3,
                             Slot::heading4, Slot::heading5,    Slot::heading6,
                             Slot::list_marker, Slot::table_header};
constexpr std::size_t kPaletteSize = sizeof(kPalette) / sizeof(kPalette[0]);
constexpr int kNoColour = -1;
// Parameters after the 32nd in one sequence are ignored.
constexpr int kMaxSgrNumbers = 32;
constexpr int kBlackText = 30;
constexpr int kWhiteText = 97;

struct StyleColour {
    int background = kNoColour;  // basic background code (foreground + 10)
    int index = kNoColour;       // 256-colour index
};

bool is_basic_foreground(int number) {
    // Normal (30-37) and bright (90-97) foregrounds. Adding 10 gives the matching background,
    // 40-47 or 100-107.
    return (number >= 30 && number <= 37) || (number >= 90 && number <= 97);
}

// Reads the numbers of one SGR sequence starting after ESC "["; returns the
// position after its final "m" (or where the scan stopped).
std::size_t read_sgr(std::string_view style, std::size_t at, StyleColour &colour) {
    int numbers[kMaxSgrNumbers];
    int count = 0;
    int current = 0;
    while (at < style.size() && style[at] != 'm') {
        const char c = style[at++];
        if (c >= '0' && c <= '9') {
            // Digits stop counting once the number reaches 100000, so a long digit run cannot
            // overflow int.
            if (current < 100000) current = current * 10 + (c - '0');
        } else if (c == ';') {
            if (count < kMaxSgrNumbers) numbers[count++] = current;
            current = 0;
        } else {
            // Any other character ends the scan without taking a colour. So does reaching the end
            // without an "m".
            return at;  // not an SGR sequence
        }
    }
    if (at >= style.size()) return at;
    // The number after the last ";" (0 for an empty sequence such as ESC "[m").
    if (count < kMaxSgrNumbers) numbers[count++] = current;
    // Later parameters replace earlier ones. For "1;38;5;208" the index becomes 208, and for
    // "31;32" the background becomes 42.
    for (int k = 0; k < count; ++k) {
        if (is_basic_foreground(numbers[k])) colour.background = numbers[k] + 10;
        if (numbers[k] == 38 && k + 2 < count && numbers[k + 1] == 5 && numbers[k + 2] < 256) {
            colour.index = numbers[k + 2];
        }
    }
    return at + 1;
}

StyleColour scan_style(std::string_view style) {
    StyleColour colour;
    std::size_t at = 0;
    // Every sequence in the style is read, so the colours of a later sequence replace those of an
    // earlier one.
    while (at + 1 < style.size()) {
        if (style[at] == '\x1b' && style[at + 1] == '[') {
            at = read_sgr(style, at + 2, colour);
        } else {
            ++at;
        }
    }
    return colour;
}

// Black or bright white text, whichever reads better on the fill.
int text_on(Rgb fill) { return prefers_black_text(fill) ? kBlackText : kWhiteText; }

// The colour of a basic background code (40-47 or 100-107).
Rgb basic_background_rgb(int code) {
    // 40-47 map to indexes 0-7, and 100-107 to 8-15.
    return indexed_rgb(code >= 100 ? code - 100 + 8 : code - 40);
}

}  // namespace

const char *chart_style(const Theme *theme, std::size_t index, int32_t descriptor) {
    // With colours off, every item gets the heading3 style. Otherwise index 8 reuses heading1, and
    // so on.
    if (descriptor & CHART_COLOURS_OFF) return theme_slot(theme, Slot::heading3);
    return theme_slot(theme, kPalette[index % kPaletteSize]);
}

FillColour fill_colour(std::string_view style) {
    const StyleColour colour = scan_style(style);
    FillColour fill{};
    // A 256-colour index wins over a basic colour. A style with neither falls back to reverse
    // video (7) for both sequences. The longest sequence, ESC "[97;48;5;255m", fits the 24-byte
    // fields.
    if (colour.index != kNoColour) {
        const int text = text_on(indexed_rgb(colour.index));
        std::snprintf(fill.cell, sizeof(fill.cell), "\x1b[48;5;%dm", colour.index);
        std::snprintf(fill.tile_text, sizeof(fill.tile_text), "\x1b[%d;48;5;%dm", text, colour.index);
    } else if (colour.background != kNoColour) {
        const int text = text_on(basic_background_rgb(colour.background));
        std::snprintf(fill.cell, sizeof(fill.cell), "\x1b[%dm", colour.background);
        std::snprintf(fill.tile_text, sizeof(fill.tile_text), "\x1b[%d;%dm", text, colour.background);
    } else {
        std::snprintf(fill.cell, sizeof(fill.cell), "\x1b[7m");
        std::snprintf(fill.tile_text, sizeof(fill.tile_text), "\x1b[7m");
    }
    return fill;
}

}  // namespace tavlo
