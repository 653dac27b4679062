// The built-in theme table: 32 rows of 19 SGR style strings.
#pragma once

#include <cstddef>

namespace tavlo {

enum class Slot : int {
    heading1 = 1, heading2, heading3, heading4, heading5, heading6,
    emphasis, strong, strong_emphasis, code_span, code_block,
    quote_marker, quote_text, list_marker, link_text, link_url,
    spare, table_header, table_border
};

constexpr int kThemeSlotCount = 19;
constexpr std::size_t kThemeCount = 32;

struct Theme {
    const char *name;
    const char *slots[kThemeSlotCount];  // slots[0] is slot 1 (heading1)
    const char *slot(Slot s) const { return slots[static_cast<int>(s) - 1]; }
};

std::size_t theme_count();
const char *theme_name(std::size_t index);          // nullptr above 31
const Theme *find_theme(const char *name);           // nullptr/"" means "default"
bool is_light_theme(const Theme *theme);

// Slot accessors: the theme's style, or the "default" theme's when the theme
// is missing. Never nullptr.
const char *theme_slot(const Theme *theme, Slot slot);
const char *style_heading(const Theme *theme, int level);  // 1..6, else heading1
const char *style_emphasis(const Theme *theme);
const char *style_strong(const Theme *theme);
const char *style_strong_emphasis(const Theme *theme);
// Struck-out text (the extended dialect's "~~"): the same in every theme.
const char *style_strike(const Theme *theme);
const char *style_code_span(const Theme *theme);
const char *style_code_block(const Theme *theme);
const char *style_quote_marker(const Theme *theme);
const char *style_quote_text(const Theme *theme);
const char *style_list_marker(const Theme *theme);
const char *style_link_text(const Theme *theme);
const char *style_link_url(const Theme *theme);
const char *style_spare(const Theme *theme);
const char *style_table_header(const Theme *theme);
const char *style_table_border(const Theme *theme);

}  // namespace tavlo
