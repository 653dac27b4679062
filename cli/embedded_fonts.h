// The fonts the tool embeds into HTML pages.
#pragma once

#include "tavlo.h"

namespace tavlo::cli {

// Fills options.fonts with the embedded family and its two WOFF2 faces
// (upright and italic).
void install_embedded_fonts(RendererOptions &options);

}  // namespace tavlo::cli
