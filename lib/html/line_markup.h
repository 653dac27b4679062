// The pieces the capture builds lines from: styled segments of the line
// being assembled, and the span (and anchor) switching of the output.
#pragma once

#include <cstddef>
#include <string_view>

#include "html/capture.h"

namespace tavlo {

inline const Segment *segments_begin(const HtmlCapture &capture) { return capture.segments.data(); }
inline std::size_t segment_count(const HtmlCapture &capture) { return capture.segments.size(); }
inline std::string_view line_text(const HtmlCapture &capture) { return capture.line.view(); }
inline std::string_view segment_link(const HtmlCapture &capture, const Segment &segment) {
    return {capture.line_links.data() + segment.link_start, segment.link_length};
}
inline std::string_view current_link(const HtmlCapture &capture) { return capture.link.view(); }

// Calls visit(segment, text) for the part of every segment that lies in
// [from, to) of the line.
template <typename Visit>
void for_each_clipped(const HtmlCapture &capture, std::size_t from, std::size_t to, Visit visit) {
    const Segment *segment = segments_begin(capture);
    const std::string_view text = line_text(capture);
    for (std::size_t i = 0, n = segment_count(capture); i < n; ++i, ++segment) {
        const std::size_t start = segment->start > from ? segment->start : from;
        const std::size_t end = segment->end < to ? segment->end : to;
        if (start < end) visit(*segment, text.substr(start, end - start));
    }
}

// Two pieces of text can share a span: same italic, underline, background
// and class, and, unless colours are neutral, the same colour and weight.
bool same_span_look(bool boring, const Attributes &a, const Attributes &b);

// Makes the open span (and anchor) the one for these attributes and link.
void switch_span(HtmlCapture &capture, const Attributes &attributes, std::string_view link);
// Closes the open span and anchor.
void close_span(HtmlCapture &capture);

// Chart lines (chart_lines.cpp).
void put_chart_line(HtmlCapture &capture);

}  // namespace tavlo
