// Colour values and contrast.
#include "themes/palette.h"

#include <array>
#include <cmath>

namespace tavlo {
namespace {

constexpr std::array<Rgb, 16> kBasic = {{
    {0, 0, 0}, {205, 0, 0}, {0, 205, 0}, {205, 205, 0},
    {59, 156, 255}, {205, 0, 205}, {0, 205, 205}, {220, 220, 220},
    {127, 127, 127}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
    {59, 156, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
}};
constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

// Turns an 8-bit sRGB component into linear light, using the sRGB curve's straight segment at or
// below 0.04045.
double linear(int component) {
    const double c = component / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

Rgb indexed_rgb(int index) {
    if (index < 0 || index > 255) return kDefaultTextRgb;
    if (index < 16) return kBasic[static_cast<std::size_t>(index)];
    if (index < 232) {
        const int cube = index - 16;
        // Index 196: cube 180, so red is level 180/36 = 5 (255), green 180/6%6 = 0 and blue 180%6
        // = 0, giving {255, 0, 0}.
        return {kCubeLevels[static_cast<std::size_t>(cube / 36)],
                kCubeLevels[static_cast<std::size_t>(cube / 6 % 6)],
                kCubeLevels[static_cast<std::size_t>(cube % 6)]};
    }
    // Steps of 10 from 8: index 232 gives 8 and index 255 gives 238.
    const int grey = 8 + 10 * (index - 232);
    return {grey, grey, grey};
}

double relative_luminance(Rgb colour) {
    return 0.2126 * linear(colour.r) + 0.7152 * linear(colour.g) + 0.0722 * linear(colour.b);
}

double contrast_ratio(Rgb a, Rgb b) {
    const double la = relative_luminance(a);
    const double lb = relative_luminance(b);
    // Puts the lighter luminance on top, so the ratio is the same whichever argument is lighter.
    return la > lb ? (la + 0.05) / (lb + 0.05) : (lb + 0.05) / (la + 0.05);
}

// A tie goes to black text, since the comparison is >=.
bool prefers_black_text(Rgb background) {
    return contrast_ratio(background, kBlackRgb) >= contrast_ratio(background, kWhiteRgb);
}

}  // namespace tavlo
