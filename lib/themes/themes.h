// The built-in theme table: 32 rows of 19 SGR style strings.
#pragma once

#include <cstddef>

struct RenderState;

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

// Slot accessors: the state's theme row, or "default" when the state or its
// row is missing. Never nullptr.
const char *theme_slot(const RenderState *state, Slot slot);
const char *style_heading(const RenderState *state, int level);  // 1..6, else heading1
const char *style_emphasis(const RenderState *state);
const char *style_strong(const RenderState *state);
const char *style_strong_emphasis(const RenderState *state);
const char *style_code_span(const RenderState *state);
const char *style_code_block(const RenderState *state);
const char *style_quote_marker(const RenderState *state);
const char *style_quote_text(const RenderState *state);
const char *style_list_marker(const RenderState *state);
const char *style_link_text(const RenderState *state);
const char *style_link_url(const RenderState *state);
const char *style_spare(const RenderState *state);
const char *style_table_header(const RenderState *state);
const char *style_table_border(const RenderState *state);

}  // namespace tavlo
