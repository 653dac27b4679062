// The page around the body: the head with its style sheet and font faces,
// and the closing text.
#pragma once

#include <cstddef>
#include <string_view>

#include "html/html_output.h"
#include "tavlo.h"

namespace tavlo {
struct Theme;

struct PageSettings {
    const char *title;  // nullptr: the default title
    std::size_t title_length;
    bool boring;
    double content_width;  // in ch
    const FontSet *fonts;
    const Theme *theme;
};

// Appends the whole head, up to the opening of the document element. A font
// reader that fails marks the output failed.
void put_page_head(HtmlOutput &output, const PageSettings &settings);

// The closing text; `after_open_line` adds the line end the body still owes.
std::string_view page_closing(bool after_open_line);

}  // namespace tavlo
