// The capture's escape-sequence parser, line assembly and line writing.
#include "html/capture.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/char_class.h"
#include "core/error_text.h"
#include "html/line_markup.h"
#include "html/link_check.h"
#include "terminal/render_state.h"
#include "themes/themes.h"

namespace tavlo {
namespace {

constexpr std::size_t kLineFirstCapacity = 256;
constexpr std::size_t kSmallFirstCapacity = 64;
constexpr char kEscape = '\x1b';
constexpr char kBell = '\x07';
constexpr int kMaxHeadingLevel = 6;
constexpr std::size_t kChartBoxOpenSize = 256;

// A failed growth fails the output, which reports it when flushed; once
// the output failed, nothing more is appended.
void grown(HtmlCapture &capture, Result result) {
    if (!failed(result)) return;
    output_out_of_memory(capture.output);
}

void append(HtmlCapture &capture, OwnedBuffer &buffer, const char *bytes, std::size_t length,
            std::size_t first) {
    if (!capture.output.failed) grown(capture, buffer.append(bytes, length, first));
}

void append_segment(HtmlCapture &capture, const Segment &segment) {
    if (!capture.output.failed) grown(capture, capture.segments.push_back(segment, 8));
}

using chars::is_digit;

// ---- Line assembly --------------------------------------------------------

void clear_line(HtmlCapture &capture) {
    capture.line.clear();
    capture.segments.clear();
    capture.line_links.clear();
    capture.link_in_line = false;
    capture.mode = LineMode::undecided;
    capture.heading_marked = false;
}

// Puts the first `length` bytes of the line just written (which had `count`
// segments) back as the start of the line being assembled, their segments
// with them and their links dropped.
void keep_line_start(HtmlCapture &capture, std::size_t length, std::size_t count) {
    capture.line.resize_within(length);
    Segment *segment = capture.segments.data();
    std::size_t kept = 0;
    while (kept < count && segment[kept].start < length) {
        if (segment[kept].end > length) segment[kept].end = length;
        segment[kept].link_length = 0;
        ++kept;
    }
    capture.segments.resize_within(kept);
}

void append_pending(HtmlCapture &capture, const char *bytes, std::size_t length) {
    if (!capture.link.empty() && !capture.link_in_line) {
        capture.line_link_start = capture.line_links.size();
        append(capture, capture.line_links, capture.link.data(), capture.link.size(),
               kSmallFirstCapacity);
        capture.link_in_line = true;
    }
    const std::size_t link_start = !capture.link.empty() ? capture.line_link_start : 0;
    const std::size_t start = capture.line.size();
    append(capture, capture.line, bytes, length, kLineFirstCapacity);
    if (capture.output.failed) return;

    const std::size_t count = segment_count(capture);
    if (count > 0) {
        Segment *last = &capture.segments.back();
        if (last->end == start && last->link_start == link_start &&
            last->link_length == capture.link.size() &&
            same_span_look(capture.boring, last->attributes, capture.attributes)) {
            last->end = capture.line.size();
            return;
        }
    }
    append_segment(capture, Segment{start, capture.line.size(), capture.attributes, link_start,
                                    capture.link.size()});
}

// ---- Prefixes and headings ------------------------------------------------

std::size_t skip_spaces(std::string_view text, std::size_t at) {
    while (at < text.size() && text[at] == ' ') ++at;
    return at;
}

// The measuring steps below clear `complete` when the text ends where more
// of it could change their answer.

// Whether the text from `at` on begins with `word`; the text ending inside
// a beginning of `word` leaves the answer open.
bool starts_with_at(std::string_view text, std::size_t at, std::string_view word, bool &complete) {
    const std::string_view rest = text.substr(at);
    if (rest.size() < word.size() && word.starts_with(rest)) complete = false;
    return rest.starts_with(word);
}

// A list marker ("- ", or digits, "." or ")" and a space) at `at`: the
// offset after it, or `at` when there is none.
std::size_t after_list_marker(std::string_view text, std::size_t at, bool &complete) {
    if (starts_with_at(text, at, "- ", complete)) return at + 2;
    std::size_t digits = at;
    while (digits < text.size() && is_digit(text[digits])) ++digits;
    if (digits == at) return at;
    if (digits + 1 >= text.size()) {
        if (digits == text.size() || text[digits] == '.' || text[digits] == ')') complete = false;
        return at;
    }
    if ((text[digits] != '.' && text[digits] != ')') || text[digits + 1] != ' ') return at;
    return digits + 2;
}

std::size_t after_task_box(std::string_view text, std::size_t at, bool &complete) {
    bool open = false;  // the text could still become a box
    bool found = false;
    for (const std::string_view box : {"[ ] ", "[x] ", "[X] "}) {
        bool box_complete = true;
        found = found || starts_with_at(text, at, box, box_complete);
        open = open || !box_complete;
    }
    if (open) complete = false;
    return found ? at + 4 : at;
}

struct Prefix {
    std::size_t length;
    bool quoted;
};

// Leading spaces, quote markers (each with the spaces after it), then at
// most one list marker with an optional task box. `complete` tells whether
// more text could still change the answer.
Prefix measure_prefix(std::string_view text, bool &complete) {
    std::size_t at = skip_spaces(text, 0);
    bool quoted = false;
    while (at < text.size() && text[at] == '>' &&
           (at + 1 == text.size() || text[at + 1] == ' ')) {
        quoted = true;
        at = skip_spaces(text, at + 1);
    }
    // More spaces, quote markers or a list marker may follow.
    if (at == text.size()) complete = false;
    const std::size_t marker_end = after_list_marker(text, at, complete);
    if (marker_end != at) at = after_task_box(text, marker_end, complete);
    return {at, quoted};
}

// The prefix of a whole line.
Prefix measure_prefix(std::string_view text) {
    bool complete = true;
    return measure_prefix(text, complete);
}

// Leading spaces and quote markers, each with the spaces after it.
std::size_t quote_markers_length(std::string_view text) {
    std::size_t at = skip_spaces(text, 0);
    std::size_t end = 0;
    while (at < text.size() && text[at] == '>' &&
           (at + 1 == text.size() || text[at + 1] == ' ')) {
        at = skip_spaces(text, at + 1);
        end = at;
    }
    return end;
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

void put_content_segments(HtmlCapture &capture, std::size_t from, std::size_t to) {
    for_each_clipped(capture, from, to, [&](const Segment &segment, std::string_view text) {
        switch_span(capture, segment.attributes, segment_link(capture, segment));
        output_escaped(capture.output, text);
    });
}

void put_prefix_segments(HtmlCapture &capture, std::size_t to) {
    for_each_clipped(capture, 0, to, [&](const Segment &segment, std::string_view text) {
        put_styled_text(capture, segment.attributes, text);
    });
}

// Whether the line's first `length` bytes and their looks are the prefix
// `entry` holds the markup of.
bool same_prefix(const HtmlCapture &capture, const PrefixMemo::Entry &entry, std::size_t length) {
    if (!entry.valid || entry.text.view() != line_text(capture).substr(0, length)) return false;
    const Segment *segment = segments_begin(capture);
    const Segment *kept = entry.segments.data();
    std::size_t count = 0;
    for (const std::size_t n = segment_count(capture); count < n && segment[count].start < length;
         ++count) {
        if (count == entry.segments.size() ||
            kept[count].end != std::min(segment[count].end, length) ||
            !(kept[count].attributes == segment[count].attributes)) {
            return false;
        }
    }
    return count == entry.segments.size();
}

// Keeps the prefix just written from `markup_start` of the output on, when
// its markup is still there as a whole.
void remember_prefix(HtmlCapture &capture, std::size_t length, std::size_t markup_start,
                     uint64_t flushes) {
    PrefixMemo &memo = capture.prefix_memo;
    PrefixMemo::Entry &entry = memo.entries[memo.next];
    entry.valid = false;
    if (capture.output.failed || capture.output.flushes != flushes) return;
    memo.next = (memo.next + 1) % PrefixMemo::kEntries;
    entry.text.clear();
    append(capture, entry.text, capture.line.data(), length, kSmallFirstCapacity);
    entry.segments.clear();
    for_each_clipped(capture, 0, length, [&](const Segment &segment, std::string_view text) {
        const auto start = static_cast<std::size_t>(text.data() - capture.line.data());
        if (!capture.output.failed) {
            grown(capture, entry.segments.push_back(
                               Segment{start, start + text.size(), segment.attributes, 0, 0}, 8));
        }
    });
    entry.markup.clear();
    append(capture, entry.markup, capture.output.bytes.data() + markup_start,
           capture.output.bytes.size() - markup_start, kLineFirstCapacity);
    entry.valid = !capture.output.failed;
}

// The prefix's pieces each in a span of their look; a prefix like one
// before is the markup written for that one.
void put_prefix(HtmlCapture &capture, std::size_t length) {
    for (const PrefixMemo::Entry &entry : capture.prefix_memo.entries) {
        if (same_prefix(capture, entry, length)) {
            output_put(capture.output, entry.markup.view());
            return;
        }
    }
    const std::size_t markup_start = capture.output.bytes.size();
    const uint64_t flushes = capture.output.flushes;
    put_prefix_segments(capture, length);
    remember_prefix(capture, length, markup_start, flushes);
}

// Heading text after the marks: in the heading's own look it goes straight
// into the heading span, anything else into a span inside it.
void put_heading_text(HtmlCapture &capture, const Attributes &attributes, std::string_view link,
                      std::string_view text) {
    if (link.empty() && same_span_look(capture.boring, capture.heading_attributes, attributes)) {
        close_span(capture);
    } else {
        switch_span(capture, attributes, link);
    }
    output_escaped(capture.output, text);
}

// Opens the heading span and writes the marks; the text after them follows.
void open_heading(HtmlCapture &capture, const Attributes &attributes, int level) {
    capture.heading_attributes = attributes;
    output_put(capture.output, "<span class=\"tvl-heading\" style=\"");
    put_span_style(capture, attributes, heading_class(capture.classes, attributes));
    output_put(capture.output, heading_declarations(level));
    output_put(capture.output, "\">");
    output_put(capture.output, std::string_view("###### ").substr(6 - static_cast<std::size_t>(level)));
}

// Writes the line's segments from `from` on as heading text of `level`.
void put_heading_line(HtmlCapture &capture, std::size_t from, int level) {
    const std::size_t text_start = from + static_cast<std::size_t>(level) + 1;
    Attributes first = capture.attributes;
    for_each_clipped(capture, from, from + 1, [&](const Segment &segment, std::string_view) {
        first = segment.attributes;
    });
    open_heading(capture, first, level);
    for_each_clipped(capture, text_start, capture.line.size(),
                     [&](const Segment &segment, std::string_view text) {
                         put_heading_text(capture, segment.attributes,
                                          segment_link(capture, segment), text);
                     });
}

void line_feed(HtmlCapture &capture, bool newline) {
    if (newline) output_put(capture.output, "\n");
}

// The line element, the prefix and the content assembled so far.
void put_prefixed_line_start(HtmlCapture &capture, std::size_t prefix_length) {
    output_put(capture.output, "<span class=\"tvl-line\"><span class=\"tvl-prefix\">");
    put_prefix(capture, prefix_length);
    output_put(capture.output, "</span><span class=\"tvl-content\">");
    put_content_segments(capture, prefix_length, capture.line.size());
}

void close_prefixed_line(HtmlCapture &capture) {
    close_span(capture);
    output_put(capture.output, "</span></span>");
}

// A line whose prefix waited for its end.
void put_pending_line(HtmlCapture &capture, bool newline) {
    const std::string_view text = line_text(capture);
    if (text.empty()) {
        line_feed(capture, newline);
        return;
    }
    const Prefix prefix = measure_prefix(text);
    if (prefix.length == text.size()) {
        put_prefix(capture, prefix.length);
        line_feed(capture, newline);
        return;
    }
    bool complete = true;
    const int level = prefix.quoted && capture.heading_marked
                          ? heading_marks(text.substr(prefix.length), complete)
                          : 0;
    if (level > 0) {
        put_heading_line(capture, prefix.length, level);
        close_span(capture);
        output_put(capture.output, "</span>");
    } else if (prefix.length == 0) {
        put_content_segments(capture, 0, text.size());
        close_span(capture);
    } else {
        put_prefixed_line_start(capture, prefix.length);
        close_prefixed_line(capture);
    }
    line_feed(capture, newline);
}

// A line that may begin with a prefix: once no more text can change the
// prefix and content follows it, the line so far is written and the rest
// of its content goes out as it arrives. Quoted content that begins with
// "#" waits for the line end (heading marks may follow); so does a line
// without a prefix, which a line the renderer completes early closes.
void decide_prefixed_line(HtmlCapture &capture, std::string_view text) {
    bool complete = true;
    const Prefix prefix = measure_prefix(text, complete);
    if (!complete || prefix.length == 0 || prefix.length == text.size()) return;
    if (prefix.quoted && text[prefix.length] == '#') return;
    const std::size_t count = segment_count(capture);
    if (count == 0) return;  // the output failed
    const Segment &last = capture.segments.back();
    capture.content_look = last.attributes;
    capture.content_link_serial = capture.link_serial;
    put_prefixed_line_start(capture, prefix.length);
    // The prefix stays: a chart that begins on this line starts from its
    // quote markers.
    clear_line(capture);
    keep_line_start(capture, prefix.length, count);
    capture.mode = LineMode::prefixed;
}

constexpr bool may_begin_prefix(char first) {
    return first == ' ' || first == '-' || first == '>' || is_digit(first);
}

// A line that begins with `first` is content from its first byte on.
bool begins_content(const HtmlCapture &capture, char first) {
    return !may_begin_prefix(first) && !(first == '#' && capture.heading_marked);
}

// An undecided line: a first byte that may begin a prefix waits until the
// prefix is settled, heading marks on a line the renderer announced as a
// heading decide a heading, anything else is content that is written from
// here on as it arrives.
void decide_line(HtmlCapture &capture) {
    const std::string_view text = line_text(capture);
    if (text.empty()) return;
    const char first = text[0];
    if (may_begin_prefix(first)) {
        decide_prefixed_line(capture, text);
        return;
    }
    if (first == '#' && capture.heading_marked) {
        bool complete = true;
        const int level = heading_marks(text, complete);
        if (level > 0) {
            put_heading_line(capture, 0, level);
            capture.mode = LineMode::heading;
        } else if (!complete) {
            return;
        } else {
            put_content_segments(capture, 0, text.size());
            capture.mode = LineMode::content;
        }
    } else {
        put_content_segments(capture, 0, text.size());
        capture.mode = LineMode::content;
    }
    const LineMode mode = capture.mode;
    clear_line(capture);
    capture.mode = mode;
}

// Cell text: unstyled text is bare, anything else in a span.
void cell_text(HtmlCapture &capture, std::string_view text) {
    Attributes attributes = capture.attributes;
    if (attributes.fg == kDefaultColour) attributes.fg = capture.cell_colour;
    const std::string_view link = current_link(capture);
    if (link.empty() && attributes == Attributes{}) {
        close_span(capture);
    } else {
        switch_span(capture, attributes, link);
    }
    output_escaped(capture.output, text);
}

void end_line(HtmlCapture &capture) {
    if (capture.in_cell) {
        cell_text(capture, "\n");
        return;
    }
    capture.line_ended = true;
    if (capture.chart_mode) {
        put_chart_line(capture);
        clear_line(capture);
        return;
    }
    switch (capture.mode) {
    case LineMode::undecided:
        put_pending_line(capture, true);
        break;
    case LineMode::content:
        close_span(capture);
        output_put(capture.output, "\n");
        break;
    case LineMode::prefixed:
        close_prefixed_line(capture);
        output_put(capture.output, "\n");
        break;
    case LineMode::heading:
        close_span(capture);
        output_put(capture.output, "</span>\n");
        break;
    }
    clear_line(capture);
}

// Makes the open span the one for text that arrives now on a line whose
// content goes out as it arrives. On a prefixed line, text that would have
// joined the text before it in one piece of an assembled line keeps its span.
void open_text_span(HtmlCapture &capture) {
    if (capture.mode == LineMode::prefixed && capture.link_serial == capture.content_link_serial &&
        same_span_look(capture.boring, capture.content_look, capture.attributes)) {
        return;
    }
    switch_span(capture, capture.attributes, current_link(capture));
    capture.content_look = capture.attributes;
    capture.content_link_serial = capture.link_serial;
}

// Takes the run of text at the start of `bytes`, up to the next control
// byte; returns its length. Text of a line whose content goes out as it
// arrives is escaped as it is scanned.
std::size_t text_run(HtmlCapture &capture, const char *bytes, std::size_t length) {
    if (is_line_text_stop(bytes[0])) return 0;
    if (!capture.in_cell && !capture.chart_mode) {
        // A line that is content from its first byte on needs no assembling.
        if (capture.mode == LineMode::undecided && capture.line.size() == 0 &&
            begins_content(capture, bytes[0])) {
            clear_line(capture);
            capture.mode = LineMode::content;
        }
        if (capture.mode == LineMode::content || capture.mode == LineMode::prefixed) {
            open_text_span(capture);
            return output_escaped_line_text(capture.output, bytes, length);
        }
    }
    const std::size_t taken = line_text_length(bytes, length);
    if (capture.in_cell) {
        cell_text(capture, {bytes, taken});
    } else if (capture.chart_mode) {
        append_pending(capture, bytes, taken);
    } else if (capture.mode == LineMode::heading) {
        put_heading_text(capture, capture.attributes, current_link(capture), {bytes, taken});
    } else {
        append_pending(capture, bytes, taken);
        decide_line(capture);
    }
    return taken;
}

// ---- Escape sequences -----------------------------------------------------

void set_link(HtmlCapture &capture, std::string_view uri) {
    if (!capture.link.empty() || !uri.empty()) ++capture.link_serial;
    capture.link.clear();
    capture.link_in_line = false;
    append(capture, capture.link, uri.data(), uri.size(), kSmallFirstCapacity);
}

void complete_osc(HtmlCapture &capture) {
    const std::string_view payload = capture.osc.view();
    capture.osc.clear();
    if (!payload.starts_with("8;;")) return;
    const std::string_view uri = payload.substr(3);
    set_link(capture, link_accepted(uri) ? uri : std::string_view());
}

// kHeadingMark is ESC "[", its parameters and its final byte.
bool is_heading_mark(std::string_view parameters, char final_byte) {
    return kHeadingMark.substr(2, kHeadingMark.size() - 3) == parameters &&
           kHeadingMark.back() == final_byte;
}

// Every byte of a CSI sequence but its final byte (0x40 to 0x7e) counts as
// a parameter byte; the first kCsiParameterMax of them are read.
constexpr bool is_csi_parameter(char byte) {
    const auto value = static_cast<unsigned char>(byte);
    return value < 0x40 || value > 0x7e;
}

void complete_csi(HtmlCapture &capture, std::string_view parameters, char final_byte) {
    if (final_byte == 'm') {
        apply_sgr(capture.attributes, parameters);
    } else if (is_heading_mark(parameters, final_byte)) {
        capture.heading_marked = true;
    }
}

// Consumes bytes of a CSI sequence from `at` up to and including its final
// byte; returns the offset after them.
std::size_t csi_bytes(HtmlCapture &capture, const char *bytes, std::size_t length, std::size_t at) {
    while (at < length) {
        const char byte = bytes[at++];
        if (is_csi_parameter(byte)) {
            if (capture.csi_length < kCsiParameterMax) capture.csi[capture.csi_length++] = byte;
            continue;
        }
        complete_csi(capture, std::string_view(capture.csi, capture.csi_length), byte);
        capture.capture_state = CaptureState::text;
        break;
    }
    return at;
}

// After an escape byte at `at` - 1: a CSI sequence that arrived whole is
// read where it stands; anything else goes on byte by byte from the escape
// state. Returns the offset after what was read.
std::size_t after_escape(HtmlCapture &capture, const char *bytes, std::size_t length,
                         std::size_t at) {
    if (at < length && bytes[at] == '[') {
        std::size_t final_at = at + 1;
        while (final_at < length && is_csi_parameter(bytes[final_at])) ++final_at;
        if (final_at < length) {
            const std::size_t count = std::min(final_at - (at + 1), kCsiParameterMax);
            complete_csi(capture, std::string_view(bytes + at + 1, count), bytes[final_at]);
            return final_at + 1;
        }
    }
    capture.capture_state = CaptureState::escape;
    return at;
}

// Consumes bytes of an OSC string from `at`; returns the offset after them.
std::size_t osc_bytes(HtmlCapture &capture, const char *bytes, std::size_t length, std::size_t at) {
    if (capture.capture_state == CaptureState::osc_escape) {
        const char byte = bytes[at++];
        if (byte == '\\') {
            complete_osc(capture);
            capture.capture_state = CaptureState::text;
            return at;
        }
        const char pair[2] = {kEscape, byte};
        append(capture, capture.osc, pair, 2, kSmallFirstCapacity);
        capture.capture_state = CaptureState::osc;
        return at;
    }
    std::size_t end = at;
    while (end < length && bytes[end] != kBell && bytes[end] != kEscape) ++end;
    append(capture, capture.osc, bytes + at, end - at, kSmallFirstCapacity);
    if (end == length) return end;
    if (bytes[end] == kBell) {
        complete_osc(capture);
        capture.capture_state = CaptureState::text;
    } else {
        capture.capture_state = CaptureState::osc_escape;
    }
    return end + 1;
}

// Consumes text from `at` up to and including the next control byte.
std::size_t text_bytes(HtmlCapture &capture, const char *bytes, std::size_t length, std::size_t at) {
    const std::size_t end = at + text_run(capture, bytes + at, length - at);
    if (end == length) return end;
    if (bytes[end] == kEscape) return after_escape(capture, bytes, length, end + 1);
    if (bytes[end] == '\n') end_line(capture);
    return end + 1;
}

int capture_sink_write(void *user, const void *bytes, std::size_t length) {
    return capture_write(*static_cast<HtmlCapture *>(user), static_cast<const char *>(bytes),
                         length);
}

}  // namespace

void capture_prepare(HtmlCapture &capture, const CaptureSetup &setup, const Sink *sink) {
    capture.output.emitter = setup.emitter;
    capture.output.sink = sink;
    if (capture.ready) return;
    capture.ready = true;
    AllocatorHooks &hooks = *setup.hooks;
    capture.output.bytes.use(hooks);
    for (OwnedBuffer *buffer : {&capture.osc, &capture.link, &capture.line, &capture.line_links,
                                &capture.span_link}) {
        buffer->use(hooks);
    }
    capture.segments.use(hooks);
    for (PrefixMemo::Entry &entry : capture.prefix_memo.entries) {
        entry.text.use(hooks);
        entry.segments.use(hooks);
        entry.markup.use(hooks);
    }
    capture.boring = setup.boring;
    capture.tone = page_tone(setup.theme, setup.boring);
    capture.classes = theme_classes(setup.theme);
    capture.quote_marker = parse_style(style_quote_marker(setup.theme));
    capture.axis_column = -1;
}

int capture_write(HtmlCapture &capture, const char *bytes, std::size_t length) {
    if (length != 0 && bytes == nullptr) return -1;
    std::size_t at = 0;
    while (at < length && !capture.output.failed) {
        switch (capture.capture_state) {
        case CaptureState::text:
            at = text_bytes(capture, bytes, length, at);
            break;
        case CaptureState::escape: {
            const char byte = bytes[at++];
            capture.capture_state = byte == '['   ? CaptureState::csi
                                   : byte == ']' ? CaptureState::osc
                                                 : CaptureState::text;
            capture.csi_length = 0;
            capture.osc.clear();
            break;
        }
        case CaptureState::csi:
            at = csi_bytes(capture, bytes, length, at);
            break;
        case CaptureState::osc:
        case CaptureState::osc_escape:
            at = osc_bytes(capture, bytes, length, at);
            break;
        }
    }
    return capture.output.failed ? -1 : 0;
}

Sink capture_sink(HtmlCapture &capture) { return Sink{&capture, capture_sink_write}; }

void capture_finish_pending_line(HtmlCapture &capture) {
    if (capture.chart_mode) return;
    if (capture.mode == LineMode::prefixed) {
        capture_close_line(capture);
        return;
    }
    if (capture.mode != LineMode::undecided || capture.line.size() == 0) return;
    capture.line_ended = true;
    put_pending_line(capture, false);
    clear_line(capture);
}

bool capture_close_line(HtmlCapture &capture) {
    capture.line_ended = true;
    if (capture.chart_mode) {
        const bool open = capture.line.size() != 0;
        if (open) put_chart_line(capture);
        clear_line(capture);
        return open;
    }
    bool open = true;
    switch (capture.mode) {
    case LineMode::undecided:
        open = capture.line.size() != 0;
        if (open) put_pending_line(capture, false);
        break;
    case LineMode::content:
        close_span(capture);
        break;
    case LineMode::prefixed:
        close_prefixed_line(capture);
        break;
    case LineMode::heading:
        close_span(capture);
        output_put(capture.output, "</span>");
        break;
    }
    clear_line(capture);
    return open;
}

void capture_put_cell(HtmlCapture &capture, std::string_view bytes, int32_t default_colour) {
    capture.in_cell = true;
    capture.cell_colour = default_colour;
    capture.capture_state = CaptureState::text;
    capture.attributes = Attributes{};
    set_link(capture, {});
    capture_write(capture, bytes.data(), bytes.size());
    close_span(capture);
    capture.capture_state = CaptureState::text;
    capture.attributes = Attributes{};
    set_link(capture, {});
    capture.in_cell = false;
}

void capture_begin_chart(HtmlCapture &capture, int kind) {
    // The chart goes on from the line the renderer is on: text before it is
    // written out as a line of its own, and the quote markers in front of it
    // stay for the chart's first line.
    const std::string_view text = line_text(capture);
    const std::size_t markers = quote_markers_length(text);
    if (capture.mode != LineMode::undecided || markers < text.size()) {
        const std::size_t count = segment_count(capture);
        capture_close_line(capture);
        if (markers > 0) keep_line_start(capture, markers, count);
    }
    capture.chart_mode = true;
    capture.chart_kind = kind;
    capture.axis_column = -1;
    // The chart's box gives its width in columns, known once every line is
    // in: the lines wait in the output until then.
    capture.chart_columns = 0;
    capture.chart_start = capture.output.bytes.size();
    capture.output.held = true;
}

void capture_end_chart(HtmlCapture &capture) {
    if (capture.line.size() != 0) put_chart_line(capture);
    clear_line(capture);
    close_span(capture);
    capture.chart_mode = false;
    char box[kChartBoxOpenSize];
    const int length = std::snprintf(
        box, sizeof box,
        "<div class=\"tvl-chart-block\" style=\"width:100%%;text-align:center;\">"
        "<span class=\"tvl-chart-box\" style=\"display:inline-block;text-align:left;"
        "--tvl-chart-columns:%d;\">",
        std::max(capture.chart_columns, 1));
    output_insert(capture.output, capture.chart_start,
                  std::string_view(box, length > 0 ? static_cast<std::size_t>(length) : 0));
    capture.output.held = false;
    output_put(capture.output, "</span></div>");
}

void capture_release(HtmlCapture &capture) { capture = HtmlCapture{}; }

// ---- Spans ----------------------------------------------------------------

bool same_span_look(bool boring, const Attributes &a, const Attributes &b) {
    if (a.italic != b.italic || a.underline != b.underline || a.strike != b.strike || a.bg != b.bg) {
        return false;
    }
    return boring || (a.fg == b.fg && a.bold == b.bold);
}

namespace {

// The memo entry for these attributes and class, made when there is none;
// nullptr when the declarations do not fit.
const SpanStyleMemo::Entry *span_style_entry(HtmlCapture &capture, const Attributes &attributes,
                                             int size_class) {
    SpanStyleMemo &memo = capture.style_memo;
    for (std::size_t i = 0; i < memo.count; ++i) {
        const SpanStyleMemo::Entry &entry = memo.entries[i];
        if (entry.size_class == size_class && entry.attributes == attributes) return &entry;
    }
    char style[kSpanStyleMax + 1];
    const std::size_t length = span_style(attributes, size_class, capture.tone, style);
    if (length == 0) return nullptr;
    SpanStyleMemo::Entry &entry = memo.entries[memo.next];
    entry.attributes = attributes;
    entry.size_class = size_class;
    entry.length = length;
    std::memcpy(entry.tag, kSpanOpen.data(), kSpanOpen.size());
    std::memcpy(entry.tag + kSpanOpen.size(), style, length);
    std::memcpy(entry.tag + kSpanOpen.size() + length, kSpanOpenEnd.data(), kSpanOpenEnd.size());
    memo.count = std::max(memo.count, memo.next + 1);
    memo.next = (memo.next + 1) % SpanStyleMemo::kEntries;
    return &entry;
}

}  // namespace

void put_span_style(HtmlCapture &capture, const Attributes &attributes, int size_class) {
    const SpanStyleMemo::Entry *entry = span_style_entry(capture, attributes, size_class);
    if (entry == nullptr) {
        output_fail(capture.output);
        return;
    }
    output_put(capture.output, entry->tag + kSpanOpen.size(), entry->length);
}

void put_span_open(HtmlCapture &capture, const Attributes &attributes, int size_class) {
    const SpanStyleMemo::Entry *entry = span_style_entry(capture, attributes, size_class);
    if (entry == nullptr) {
        output_put(capture.output, kSpanOpen);
        output_fail(capture.output);
        return;
    }
    output_put(capture.output, entry->tag, kSpanOpen.size() + entry->length + kSpanOpenEnd.size());
}

void close_span(HtmlCapture &capture) {
    if (capture.span_open) output_put(capture.output, "</span>");
    if (capture.anchor_open) output_put(capture.output, "</a>");
    capture.span_open = false;
    capture.anchor_open = false;
}

void switch_span(HtmlCapture &capture, const Attributes &attributes, std::string_view link) {
    // Most text goes on in the attributes its span was opened with.
    if (capture.span_open && capture.span_attributes == attributes &&
        capture.span_in_chart == capture.chart_mode && capture.span_link.view() == link) {
        return;
    }
    // Chart text keeps the size of its box, which scales to the page.
    const int size_class = capture.chart_mode ? 0 : text_class(capture.classes, attributes);
    if (capture.span_open && capture.span_class == size_class &&
        same_span_look(capture.boring, capture.span_attributes, attributes) &&
        capture.span_link.view() == link) {
        return;
    }
    close_span(capture);
    if (!link.empty()) {
        output_put(capture.output, "<a href=\"");
        output_escaped(capture.output, link);
        output_put(capture.output, "\">");
        capture.anchor_open = true;
    }
    put_span_open(capture, attributes, size_class);
    capture.span_open = true;
    capture.span_attributes = attributes;
    capture.span_class = size_class;
    capture.span_in_chart = capture.chart_mode;
    capture.span_link.clear();
    if (!link.empty()) append(capture, capture.span_link, link.data(), link.size(), kSmallFirstCapacity);
}

void put_styled_text(HtmlCapture &capture, const Attributes &attributes, std::string_view text) {
    put_span_open(capture, attributes, text_class(capture.classes, attributes));
    output_escaped(capture.output, text);
    output_put(capture.output, "</span>");
}

}  // namespace tavlo
