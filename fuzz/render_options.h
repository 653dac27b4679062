// Renderer options taken from the first bytes of a fuzz input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "document_shapes.h"
#include "tavlo.h"

namespace tavlo::fuzz {

constexpr std::size_t kOptionBytes = 3;

// Byte 0: bit 0 HTML, bit 1 boring, bit 2 OSC 8, bit 3 table rows buffered
// one by one, bits 4-5 table wire (3 counts as line; ascii is refused with
// HTML and becomes space there), bits 6-7 the shape of the document
// (document_shapes.h). Byte 1: width 1..200, and from 200 on the Markdown
// extensions too (widths 1..56 then). Byte 2: left margin (bits 0-2)
// and right margin (bits 3-5), both dropped when they would leave no column
// for text; bits 6-7 the HTML content width: 0 the default, 1 the width (as
// the tool makes it from its width option), 2 the widest a page can use, 3 a
// fraction of a column (charts then have no width to fit).
inline RendererOptions options_from(const uint8_t *bytes, int32_t &format) {
    RendererOptions options;
    renderer_options_defaults(&options);
    const uint8_t flags = bytes[0];
    format = (flags & 1) ? FORMAT_HTML : FORMAT_ANSI;
    options.boring = (flags >> 1) & 1;
    options.osc8 = (flags >> 2) & 1;
    options.table_buffer = (flags >> 3) & 1 ? TABLE_BUFFER_ROW : TABLE_BUFFER_FULL;
    int32_t wire = (flags >> 4) & 3;
    if (wire == 3) wire = TABLE_WIRE_LINE;
    if (wire == TABLE_WIRE_ASCII && format == FORMAT_HTML) wire = TABLE_WIRE_SPACE;
    options.table_wire = wire;
    options.width = 1 + bytes[1] % 200;
    options.extended = bytes[1] >= 200 ? 1 : 0;
    options.margin_left = bytes[2] & 7;
    options.margin_right = (bytes[2] >> 3) & 7;
    if (options.margin_left + options.margin_right >= options.width) {
        options.margin_left = 0;
        options.margin_right = 0;
    }
    const double content_widths[] = {options.html_content_width, static_cast<double>(options.width),
                                      HTML_CONTENT_WIDTH_MAX, 0.25};
    options.html_content_width = content_widths[bytes[2] >> 6];
    return options;
}

inline Shape shape_from(const uint8_t *bytes) { return static_cast<Shape>(bytes[0] >> 6); }

}  // namespace tavlo::fuzz
