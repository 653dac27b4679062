// The colours of coloured code: every theme draws each kind of code token
// in one of its own styles (keywords in its second heading colour, strings
// in its fourth, comments in its quote-marker grey, ...).
#pragma once

#include <array>
#include <cstddef>

#include "highlight/code_highlighter.h"

namespace tavlo {
struct Theme;

inline constexpr std::size_t kCodeStyleSize = 32;

// For each CodeKind the SGR text that switches to it from any style: it
// resets first, so no attribute of the kind before carries over. The plain
// kind is the theme's code_block style.
struct CodeStyles {
    std::array<std::array<char, kCodeStyleSize>, kCodeKindCount> text;
    const char *of(CodeKind kind) const { return text[static_cast<std::size_t>(kind)].data(); }
};

// nullptr: the default theme.
void make_code_styles(const Theme *theme, CodeStyles &styles);

}  // namespace tavlo
