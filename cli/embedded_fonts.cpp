#include "embedded_fonts.h"

namespace tavlo::cli {

// The face bytes (113672 and 123160 bytes of WOFF2) belong to the HTML page
// code, which holds them as constant arrays. Until they are linked in, the
// face records carry the format only: the page then names the family in its
// font list and writes no @font-face rule for a face without data.
void install_embedded_fonts(RendererOptions &options) {
    options.fonts.family = kEmbeddedFontFamily;
    options.fonts.upright_face = FontFace{FONT_FORMAT_WOFF2, nullptr, 0, nullptr, nullptr};
    options.fonts.italic_face = FontFace{FONT_FORMAT_WOFF2, nullptr, 0, nullptr, nullptr};
}

}  // namespace tavlo::cli
