// Access to the font bytes the build generates from lib/html/fonts.
#include "html/embedded_fonts.h"

namespace tavlo {
namespace font_data {
extern const unsigned char upright[];
extern const std::size_t upright_size;
extern const unsigned char italic[];
extern const std::size_t italic_size;
}  // namespace font_data

std::span<const unsigned char> embedded_upright_face() {
    return {font_data::upright, font_data::upright_size};
}

std::span<const unsigned char> embedded_italic_face() {
    return {font_data::italic, font_data::italic_size};
}

}  // namespace tavlo
