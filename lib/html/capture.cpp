// The capture's escape-sequence parser, line assembly and line writing.
#include "html/capture.h"

#include <cstring>
#include <string_view>

#include "html/line_markup.h"
#include "html/link_check.h"
#include "themes/themes.h"

namespace tavlo {
namespace {

constexpr std::size_t kLineFirstCapacity = 256;
constexpr std::size_t kSmallFirstCapacity = 64;
constexpr char kEscape = '\x1b';
constexpr char kBell = '\x07';
constexpr int kMaxHeadingLevel = 6;

bool reserve(HtmlCapture &writer, ByteBuffer &buffer, std::size_t extra, std::size_t first) {
    if (writer.output.failed) return false;
    if (!buffer_reserve(buffer, *writer.output.hooks, buffer.length + extra, first,
                        writer.output.error_text)) {
        output_fail(writer.output);
        return false;
    }
    return true;
}

void append(HtmlCapture &writer, ByteBuffer &buffer, const char *bytes, std::size_t length,
            std::size_t first) {
    if (length == 0 || !reserve(writer, buffer, length, first)) return;
    std::memcpy(buffer.data + buffer.length, bytes, length);
    buffer.length += length;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// ---- Line assembly --------------------------------------------------------

void clear_line(HtmlCapture &writer) {
    writer.line.length = 0;
    writer.segments.length = 0;
    writer.line_links.length = 0;
    writer.link_in_line = false;
    writer.mode = LineMode::undecided;
}

void append_pending(HtmlCapture &writer, const char *bytes, std::size_t length) {
    if (writer.link.length != 0 && !writer.link_in_line) {
        writer.line_link_start = writer.line_links.length;
        append(writer, writer.line_links, writer.link.data, writer.link.length,
               kSmallFirstCapacity);
        writer.link_in_line = true;
    }
    const std::size_t link_start = writer.link.length != 0 ? writer.line_link_start : 0;
    const std::size_t start = writer.line.length;
    append(writer, writer.line, bytes, length, kLineFirstCapacity);
    if (writer.output.failed) return;

    const std::size_t count = segment_count(writer);
    if (count > 0) {
        auto *last = reinterpret_cast<Segment *>(writer.segments.data) + (count - 1);
        if (last->end == start && last->link_start == link_start &&
            last->link_length == writer.link.length &&
            same_span_look(writer.boring, last->attributes, writer.attributes)) {
            last->end = writer.line.length;
            return;
        }
    }
    const Segment segment{start, writer.line.length, writer.attributes, link_start,
                          writer.link.length};
    append(writer, writer.segments, reinterpret_cast<const char *>(&segment), sizeof segment,
           8 * sizeof(Segment));
}

// ---- Prefixes and headings ------------------------------------------------

std::size_t skip_spaces(std::string_view text, std::size_t at) {
    while (at < text.size() && text[at] == ' ') ++at;
    return at;
}

// A list marker ("- ", or digits, "." or ")" and a space) at `at`: the
// offset after it, or `at` when there is none.
std::size_t after_list_marker(std::string_view text, std::size_t at) {
    if (text.substr(at).starts_with("- ")) return at + 2;
    std::size_t digits = at;
    while (digits < text.size() && is_digit(text[digits])) ++digits;
    if (digits == at || digits + 1 >= text.size()) return at;
    if ((text[digits] != '.' && text[digits] != ')') || text[digits + 1] != ' ') return at;
    return digits + 2;
}

std::size_t after_task_box(std::string_view text, std::size_t at) {
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("[ ] ") || rest.starts_with("[x] ") || rest.starts_with("[X] ")) {
        return at + 4;
    }
    return at;
}

struct Prefix {
    std::size_t length;
    bool quoted;
};

// Leading spaces, quote markers (each with the spaces after it), then at
// most one list marker with an optional task box.
Prefix measure_prefix(std::string_view text) {
    std::size_t at = skip_spaces(text, 0);
    bool quoted = false;
    while (at < text.size() && text[at] == '>' &&
           (at + 1 == text.size() || text[at + 1] == ' ')) {
        quoted = true;
        at = skip_spaces(text, at + 1);
    }
    const std::size_t marker_end = after_list_marker(text, at);
    if (marker_end != at) at = after_task_box(text, marker_end);
    return {at, quoted};
}

// 1 to 6 "#" followed by a space: the number of "#", else 0. `complete`
// tells whether more text could still change the answer.
int heading_marks(std::string_view text, bool &complete) {
    std::size_t marks = 0;
    while (marks < text.size() && text[marks] == '#') ++marks;
    complete = marks < text.size() || marks > static_cast<std::size_t>(kMaxHeadingLevel);
    if (marks == 0 || marks > static_cast<std::size_t>(kMaxHeadingLevel)) return 0;
    if (marks >= text.size() || text[marks] != ' ') return 0;
    return static_cast<int>(marks);
}

// ---- Writing --------------------------------------------------------------

void put_content_segments(HtmlCapture &writer, std::size_t from, std::size_t to) {
    for_each_clipped(writer, from, to, [&](const Segment &segment, std::string_view text) {
        switch_span(writer, segment.attributes, segment_link(writer, segment));
        output_escaped(writer.output, text);
    });
}

void put_prefix_segments(HtmlCapture &writer, std::size_t to) {
    for_each_clipped(writer, 0, to, [&](const Segment &segment, std::string_view text) {
        put_styled_text(writer, segment.attributes, text);
    });
}

// Heading text after the marks: in the heading's own look it goes straight
// into the heading span, anything else into a span inside it.
void put_heading_text(HtmlCapture &writer, const Attributes &attributes, std::string_view link,
                      std::string_view text) {
    if (link.empty() && same_span_look(writer.boring, writer.heading_attributes, attributes)) {
        close_span(writer);
    } else {
        switch_span(writer, attributes, link);
    }
    output_escaped(writer.output, text);
}

// Opens the heading span and writes the marks; the text after them follows.
void open_heading(HtmlCapture &writer, const Attributes &attributes, int level) {
    writer.heading_attributes = attributes;
    output_put(writer.output, "<span class=\"tvl-heading\" style=\"");
    put_span_style(writer, attributes, heading_class(writer.classes, attributes));
    output_put(writer.output, heading_declarations(level));
    output_put(writer.output, "\">");
    output_put(writer.output, std::string_view("###### ").substr(6 - static_cast<std::size_t>(level)));
}

// Writes the line's segments from `from` on as heading text of `level`.
void put_heading_line(HtmlCapture &writer, std::size_t from, int level) {
    const std::size_t text_start = from + static_cast<std::size_t>(level) + 1;
    Attributes first = writer.attributes;
    for_each_clipped(writer, from, from + 1, [&](const Segment &segment, std::string_view) {
        first = segment.attributes;
    });
    open_heading(writer, first, level);
    for_each_clipped(writer, text_start, writer.line.length,
                     [&](const Segment &segment, std::string_view text) {
                         put_heading_text(writer, segment.attributes,
                                          segment_link(writer, segment), text);
                     });
}

void line_feed(HtmlCapture &writer, bool newline) {
    if (newline) output_put(writer.output, "\n");
}

// A line whose prefix waited for its end.
void put_pending_line(HtmlCapture &writer, bool newline) {
    const std::string_view text = line_text(writer);
    if (text.empty()) {
        line_feed(writer, newline);
        return;
    }
    const Prefix prefix = measure_prefix(text);
    if (prefix.length == text.size()) {
        put_prefix_segments(writer, prefix.length);
        line_feed(writer, newline);
        return;
    }
    bool complete = true;
    const int level = prefix.quoted ? heading_marks(text.substr(prefix.length), complete) : 0;
    if (level > 0) {
        put_heading_line(writer, prefix.length, level);
        close_span(writer);
        output_put(writer.output, "</span>");
    } else if (prefix.length == 0) {
        put_content_segments(writer, 0, text.size());
        close_span(writer);
    } else {
        output_put(writer.output, "<span class=\"tvl-line\"><span class=\"tvl-prefix\">");
        put_prefix_segments(writer, prefix.length);
        output_put(writer.output, "</span><span class=\"tvl-content\">");
        put_content_segments(writer, prefix.length, text.size());
        close_span(writer);
        output_put(writer.output, "</span></span>");
    }
    line_feed(writer, newline);
}

// An undecided line: a first byte that may begin a prefix waits for the
// line end, heading marks decide a heading, anything else is content that
// is written from here on as it arrives.
void decide_line(HtmlCapture &writer) {
    const std::string_view text = line_text(writer);
    if (text.empty()) return;
    const char first = text[0];
    if (first == ' ' || first == '-' || first == '>' || is_digit(first)) return;
    if (first == '#') {
        bool complete = true;
        const int level = heading_marks(text, complete);
        if (level > 0) {
            put_heading_line(writer, 0, level);
            writer.mode = LineMode::heading;
        } else if (!complete) {
            return;
        } else {
            put_content_segments(writer, 0, text.size());
            writer.mode = LineMode::content;
        }
    } else {
        put_content_segments(writer, 0, text.size());
        writer.mode = LineMode::content;
    }
    const LineMode mode = writer.mode;
    clear_line(writer);
    writer.mode = mode;
}

void end_line(HtmlCapture &writer) {
    writer.line_ended = true;
    if (writer.chart_mode) {
        put_chart_line(writer);
        clear_line(writer);
        return;
    }
    switch (writer.mode) {
    case LineMode::undecided:
        put_pending_line(writer, true);
        break;
    case LineMode::content:
        close_span(writer);
        output_put(writer.output, "\n");
        break;
    case LineMode::heading:
        close_span(writer);
        output_put(writer.output, "</span>\n");
        break;
    }
    clear_line(writer);
}

void text_run(HtmlCapture &writer, const char *bytes, std::size_t length) {
    if (writer.chart_mode) {
        append_pending(writer, bytes, length);
        return;
    }
    switch (writer.mode) {
    case LineMode::undecided:
        append_pending(writer, bytes, length);
        decide_line(writer);
        break;
    case LineMode::content:
        switch_span(writer, writer.attributes, current_link(writer));
        output_escaped(writer.output, bytes, length);
        break;
    case LineMode::heading:
        put_heading_text(writer, writer.attributes, current_link(writer), {bytes, length});
        break;
    }
}

// ---- Escape sequences -----------------------------------------------------

void set_link(HtmlCapture &writer, std::string_view uri) {
    writer.link.length = 0;
    writer.link_in_line = false;
    append(writer, writer.link, uri.data(), uri.size(), kSmallFirstCapacity);
}

void complete_osc(HtmlCapture &writer) {
    const std::string_view payload(writer.osc.data, writer.osc.length);
    writer.osc.length = 0;
    if (!payload.starts_with("8;;")) return;
    const std::string_view uri = payload.substr(3);
    set_link(writer, link_accepted(uri) ? uri : std::string_view());
}

void csi_byte(HtmlCapture &writer, char byte) {
    const auto value = static_cast<unsigned char>(byte);
    if (value >= 0x40 && value <= 0x7e) {
        if (byte == 'm') apply_sgr(writer.attributes, {writer.csi, writer.csi_length});
        writer.capture_state = CaptureState::text;
    } else if (writer.csi_length < kCsiParameterMax) {
        writer.csi[writer.csi_length++] = byte;
    }
}

// Consumes bytes of an OSC string from `at`; returns the offset after them.
std::size_t osc_bytes(HtmlCapture &writer, const char *bytes, std::size_t length, std::size_t at) {
    if (writer.capture_state == CaptureState::osc_escape) {
        const char byte = bytes[at++];
        if (byte == '\\') {
            complete_osc(writer);
            writer.capture_state = CaptureState::text;
            return at;
        }
        const char pair[2] = {kEscape, byte};
        append(writer, writer.osc, pair, 2, kSmallFirstCapacity);
        writer.capture_state = CaptureState::osc;
        return at;
    }
    std::size_t end = at;
    while (end < length && bytes[end] != kBell && bytes[end] != kEscape) ++end;
    append(writer, writer.osc, bytes + at, end - at, kSmallFirstCapacity);
    if (end == length) return end;
    if (bytes[end] == kBell) {
        complete_osc(writer);
        writer.capture_state = CaptureState::text;
    } else {
        writer.capture_state = CaptureState::osc_escape;
    }
    return end + 1;
}

// Consumes text from `at` up to and including the next control byte.
std::size_t text_bytes(HtmlCapture &writer, const char *bytes, std::size_t length, std::size_t at) {
    std::size_t end = at;
    while (end < length && bytes[end] != kEscape && bytes[end] != '\n' && bytes[end] != '\r') {
        ++end;
    }
    if (end > at) text_run(writer, bytes + at, end - at);
    if (end == length) return end;
    if (bytes[end] == kEscape) {
        writer.capture_state = CaptureState::escape;
    } else if (bytes[end] == '\n') {
        end_line(writer);
    }
    return end + 1;
}

int capture_sink_write(void *user, const void *bytes, std::size_t length) {
    return capture_write(*static_cast<HtmlCapture *>(user), static_cast<const char *>(bytes),
                         length);
}

}  // namespace

void capture_prepare(HtmlCapture &writer, const CaptureSetup &setup, const Sink *sink) {
    writer.output.hooks = setup.hooks;
    writer.output.error_text = setup.error_text;
    writer.output.sink = sink;
    if (writer.ready) return;
    writer.ready = true;
    writer.boring = setup.boring;
    writer.classes = theme_classes(setup.theme);
    writer.quote_marker = parse_style(style_quote_marker(setup.theme));
    writer.axis_column = -1;
}

int capture_write(HtmlCapture &writer, const char *bytes, std::size_t length) {
    if (length != 0 && bytes == nullptr) return -1;
    std::size_t at = 0;
    while (at < length && !writer.output.failed) {
        switch (writer.capture_state) {
        case CaptureState::text:
            at = text_bytes(writer, bytes, length, at);
            break;
        case CaptureState::escape: {
            const char byte = bytes[at++];
            writer.capture_state = byte == '['   ? CaptureState::csi
                                   : byte == ']' ? CaptureState::osc
                                                 : CaptureState::text;
            writer.csi_length = 0;
            writer.osc.length = 0;
            break;
        }
        case CaptureState::csi:
            csi_byte(writer, bytes[at++]);
            break;
        case CaptureState::osc:
        case CaptureState::osc_escape:
            at = osc_bytes(writer, bytes, length, at);
            break;
        }
    }
    return writer.output.failed ? -1 : 0;
}

Sink capture_sink(HtmlCapture &writer) { return Sink{&writer, capture_sink_write}; }

void capture_finish_pending_line(HtmlCapture &writer) {
    if (writer.chart_mode || writer.mode != LineMode::undecided || writer.line.length == 0) return;
    writer.line_ended = true;
    put_pending_line(writer, false);
    clear_line(writer);
}

bool capture_close_line(HtmlCapture &writer) {
    writer.line_ended = true;
    if (writer.chart_mode) {
        const bool open = writer.line.length != 0;
        if (open) put_chart_line(writer);
        clear_line(writer);
        return open;
    }
    bool open = true;
    switch (writer.mode) {
    case LineMode::undecided:
        open = writer.line.length != 0;
        if (open) put_pending_line(writer, false);
        break;
    case LineMode::content:
        close_span(writer);
        break;
    case LineMode::heading:
        close_span(writer);
        output_put(writer.output, "</span>");
        break;
    }
    clear_line(writer);
    return open;
}

void capture_begin_chart(HtmlCapture &writer, int kind) {
    writer.chart_mode = true;
    writer.chart_kind = kind;
    writer.axis_column = -1;
    output_put(writer.output,
               "<div class=\"tvl-chart-block\" style=\"width:100%;text-align:center;\">"
               "<span class=\"tvl-chart-box\" style=\"display:inline-block;text-align:left;\">");
}

void capture_end_chart(HtmlCapture &writer) {
    if (writer.line.length != 0) put_chart_line(writer);
    clear_line(writer);
    close_span(writer);
    writer.chart_mode = false;
    output_put(writer.output, "</span></div>");
}

void capture_release(HtmlCapture &writer) {
    AllocatorHooks *hooks = writer.output.hooks;
    if (hooks == nullptr) return;
    for (ByteBuffer *buffer : {&writer.osc, &writer.link, &writer.line, &writer.segments,
                               &writer.line_links, &writer.span_link, &writer.token_text}) {
        buffer_release(*buffer, *hooks);
    }
    output_release(writer.output);
}

// ---- Spans ----------------------------------------------------------------

bool same_span_look(bool boring, const Attributes &a, const Attributes &b) {
    if (a.italic != b.italic || a.underline != b.underline || a.bg != b.bg) return false;
    return boring || (a.fg == b.fg && a.bold == b.bold);
}

void put_span_style(HtmlCapture &writer, const Attributes &attributes, int size_class) {
    char style[kSpanStyleMax + 1];
    const std::size_t length = span_style(attributes, size_class, writer.boring, style);
    if (length == 0) {
        output_fail(writer.output);
        return;
    }
    output_put(writer.output, style, length);
}

void close_span(HtmlCapture &writer) {
    if (writer.span_open) output_put(writer.output, "</span>");
    if (writer.anchor_open) output_put(writer.output, "</a>");
    writer.span_open = false;
    writer.anchor_open = false;
}

void switch_span(HtmlCapture &writer, const Attributes &attributes, std::string_view link) {
    const int size_class = text_class(writer.classes, attributes);
    if (writer.span_open && writer.span_class == size_class &&
        same_span_look(writer.boring, writer.span_attributes, attributes) &&
        std::string_view(writer.span_link.data, writer.span_link.length) == link) {
        return;
    }
    close_span(writer);
    if (!link.empty()) {
        output_put(writer.output, "<a href=\"");
        output_escaped(writer.output, link);
        output_put(writer.output, "\">");
        writer.anchor_open = true;
    }
    output_put(writer.output, "<span style=\"");
    put_span_style(writer, attributes, size_class);
    output_put(writer.output, "\">");
    writer.span_open = true;
    writer.span_attributes = attributes;
    writer.span_class = size_class;
    writer.span_link.length = 0;
    append(writer, writer.span_link, link.data(), link.size(), kSmallFirstCapacity);
}

void put_styled_text(HtmlCapture &writer, const Attributes &attributes, std::string_view text) {
    output_put(writer.output, "<span style=\"");
    put_span_style(writer, attributes, text_class(writer.classes, attributes));
    output_put(writer.output, "\">");
    output_escaped(writer.output, text);
    output_put(writer.output, "</span>");
}

}  // namespace tavlo
