// The font family the tool embeds into HTML pages.
#pragma once

#include <cstddef>

#include "tavlo.h"

namespace tavlo::cli {

inline constexpr const char *kEmbeddedFontFamily = "JetBrains Mono";
inline constexpr std::size_t kUprightFaceSize = 113672;
inline constexpr std::size_t kItalicFaceSize = 123160;

// Fills options.fonts with the embedded family and its two WOFF2 faces
// (upright and italic).
void install_embedded_fonts(RendererOptions &options);

}  // namespace tavlo::cli
