// The RGB values the 16 basic colours and the 256-colour indexes stand for,
// and the contrast between two colours (as WCAG 2 measures it).
#pragma once

namespace tavlo {

struct Rgb {
    int r, g, b;
    friend bool operator==(const Rgb &, const Rgb &) = default;
};

// Index 0..15: the basic colours (30-37, then 90-97); 16..231 the 6x6x6
// cube; 232..255 the grey ramp. Outside 0..255: the default text colour.
Rgb indexed_rgb(int index);

inline constexpr Rgb kDefaultTextRgb = {220, 220, 220};
inline constexpr Rgb kBlackRgb = {0, 0, 0};
inline constexpr Rgb kWhiteRgb = {255, 255, 255};

// Relative luminance, 0 (black) to 1 (white).
double relative_luminance(Rgb colour);
// (lighter + 0.05) / (darker + 0.05): 1 to 21.
double contrast_ratio(Rgb a, Rgb b);
// Whether black text reads better on `background` than white text.
bool prefers_black_text(Rgb background);

}  // namespace tavlo
