// Text attributes read from SGR sequences and their CSS: colour texts, span
// declarations and the theme-derived size classes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavlo {
struct Theme;

// Colour codes: -1 default; 30-37 and 90-97 the basic colours; 1000 + N a
// 256-colour index. A background is kept under the code of the matching
// foreground.
constexpr int32_t kDefaultColour = -1;
constexpr int32_t kIndexedColour = 1000;

struct Attributes {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int32_t fg = kDefaultColour;
    int32_t bg = kDefaultColour;
    friend bool operator==(const Attributes &, const Attributes &) = default;
};

// Applies the parameter list of one SGR sequence (the text between "\e[" and
// "m"). An empty list resets.
void apply_sgr(Attributes &attributes, std::string_view parameters);
// The attributes a theme style text gives when applied to the defaults.
Attributes parse_style(std::string_view style);

// The page the colours are chosen for: a black one, a light one (light
// themes), or a neutral one (boring: no background, black text).
enum class PageTone : uint8_t { dark, light, neutral };
PageTone page_tone(const Theme *theme, bool boring);

// The page's background and default text colour as CSS values.
std::string_view page_background(PageTone tone);
std::string_view page_text_colour(PageTone tone);

// Room for the longest colour text ("255,255,255") and its terminator.
constexpr std::size_t kColourTextSize = 16;
// Three decimal components separated by commas; "0,0,0" when boring.
// Returns the length written (terminated). This is the colour as it is,
// for fills and backgrounds.
std::size_t colour_text(bool boring, int32_t code, bool bold, char *buffer);
// The colour of text written on the page: the colour itself when it
// contrasts with the page background by at least 4.5:1, else the nearest
// tint (dark page) or shade (light page) that does; the default colour is
// the page's text colour.
std::size_t text_colour_text(PageTone tone, int32_t code, bool bold, char *buffer);

// The parsed theme styles that decide a span's size class.
struct ThemeClasses {
    Attributes headings[6];
    Attributes code_span;
    Attributes code_block;
    bool light;
};
ThemeClasses theme_classes(const Theme *theme);
// 0 or a heading level 1..6.
int text_class(const ThemeClasses &classes, const Attributes &attributes);
int heading_class(const ThemeClasses &classes, const Attributes &attributes);

// Span declarations hold at most this many characters.
constexpr std::size_t kSpanStyleMax = 319;
// Writes the declarations for a span with the given attributes and class;
// returns their length, or 0 when they would not fit (the buffer holds
// kSpanStyleMax + 1 bytes).
// Text on a background of its own keeps its colour as it is.
std::size_t span_style(const Attributes &attributes, int size_class, PageTone tone, char *buffer);
// What a heading's opening tag adds after its span style (level 1..6).
std::string_view heading_declarations(int level);

}  // namespace tavlo
