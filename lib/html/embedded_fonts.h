// The font faces compiled into the library: the upright and italic faces of
// JetBrains Mono as WOFF2 (lib/html/fonts).
#pragma once

#include <cstddef>
#include <span>

namespace tavlo {

inline constexpr const char *kEmbeddedFontFamily = "JetBrains Mono";

std::span<const unsigned char> embedded_upright_face();
std::span<const unsigned char> embedded_italic_face();

}  // namespace tavlo
