/*
 * Sets the embedded family and points both WOFF2 faces at the built-in data by pointer and size,
 * leaving the last two fields of each face null.
 */
#include "embedded_fonts.h"

#include "html/embedded_fonts.h"

namespace tavlo::cli {

void install_embedded_fonts(RendererOptions &options) {
    const auto upright = embedded_upright_face();
    const auto italic = embedded_italic_face();
    options.fonts.family = kEmbeddedFontFamily;
    options.fonts.upright_face =
        FontFace{FONT_FORMAT_WOFF2, upright.data(), upright.size(), nullptr, nullptr};
    options.fonts.italic_face =
        FontFace{FONT_FORMAT_WOFF2, italic.data(), italic.size(), nullptr, nullptr};
}

}  // namespace tavlo::cli
