// Chart colours: the palette of theme styles and the background colours
// derived from a style for filled cells and for text on a filled tile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavlo {

struct Theme;

// The style of the item at `index` (its position after sorting).
const char *chart_style(const Theme *theme, std::size_t index, int32_t descriptor);

// The colour a style gives its text, turned into fill sequences.
struct FillColour {
    char cell[24];       // background of a filled cell
    char tile_text[24];  // black or white text, whichever reads better on it
};

FillColour fill_colour(std::string_view style);

}  // namespace tavlo
