// The capture: reads the terminal renderer's output (text, SGR sequences,
// OSC 8 hyperlinks, line feeds) and writes it as HTML lines to its
// output. Lines with a prefix (indentation, quote markers, list marker, task
// box) become two-column line elements; a line on which the renderer
// announced a heading (kHeadingMark) and that starts with heading marks
// becomes a heading span; other lines are written as they arrive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/allocator.h"
#include "core/owned_buffer.h"
#include "html/html_output.h"
#include "html/span_style.h"
#include "tavlo.h"

namespace tavlo {
struct Theme;

// undecided: the line is assembled until its prefix is known; content: text
// goes out as it arrives; prefixed: the prefix is written and the content
// goes out as it arrives; heading: inside the heading span.
enum class LineMode : uint8_t { undecided, content, prefixed, heading };

// What the capture is doing with the bytes it receives.
enum class CaptureState : uint8_t { text, escape, csi, osc, osc_escape };

constexpr std::size_t kCsiParameterMax = 63;

// A styled piece of the line being assembled.
struct Segment {
    std::size_t start;  // into HtmlCapture::line
    std::size_t end;
    Attributes attributes;
    std::size_t link_start;  // into HtmlCapture::line_links
    std::size_t link_length;
};

// The opening tag of a span around its declarations.
constexpr std::string_view kSpanOpen = "<span style=\"";
constexpr std::string_view kSpanOpenEnd = "\">";

// Span declarations written before, kept because choosing a colour that
// reads on the page takes a good deal of work and a page has few looks.
struct SpanStyleMemo {
    static constexpr std::size_t kEntries = 8;
    struct Entry {
        Attributes attributes;
        int32_t size_class;
        std::size_t length;  // of the declarations
        // The whole opening tag: kSpanOpen, the declarations, kSpanOpenEnd.
        char tag[kSpanOpen.size() + kSpanStyleMax + kSpanOpenEnd.size()];
    };
    Entry entries[kEntries];
    std::size_t count;
    std::size_t next;  // the entry replaced next once all are used
};

// The markup of line prefixes written lately, kept for the lines after them
// that begin the same way (the lines of a list item, a quote, a code block).
struct PrefixMemo {
    static constexpr std::size_t kEntries = 4;
    struct Entry {
        OwnedBuffer text;
        PoolArray<Segment> segments;  // clipped to the prefix; links play no part
        OwnedBuffer markup;
        bool valid;
    };
    Entry entries[kEntries];
    std::size_t next;  // the entry replaced next
};

// The state of the translation; zero-filled means "nothing yet". Buffers
// come from the renderer's pool and are released with capture_release.
struct HtmlCapture {
    HtmlOutput output;
    ThemeClasses classes;
    Attributes quote_marker;
    bool ready;   // the fields above are set up for this document
    bool boring;  // neutral colours
    PageTone tone;
    SpanStyleMemo style_memo;  // for `tone`
    PrefixMemo prefix_memo;

    // Escape-sequence parser and the attributes and link it leaves in force.
    CaptureState capture_state;
    uint8_t csi_length;
    char csi[kCsiParameterMax + 1];
    OwnedBuffer osc;
    Attributes attributes;
    OwnedBuffer link;  // empty: no link
    uint32_t link_serial;  // counts the links set, once a link or its end is involved

    // The line being assembled: its raw text and styled segments.
    OwnedBuffer line;
    PoolArray<Segment> segments;
    OwnedBuffer line_links;  // link texts the segments refer to
    bool link_in_line;      // the current link has its copy at line_link_start
    std::size_t line_link_start;
    LineMode mode;
    // Prefixed lines: the look and link of the text whose span is open; text
    // that would have joined it on a line assembled whole goes in that span.
    Attributes content_look;
    uint32_t content_link_serial;
    bool heading_marked;  // the renderer announced heading marks on this line
    Attributes heading_attributes;

    // The span (and anchor) open in the output.
    bool span_open;
    bool anchor_open;
    Attributes span_attributes;  // as the span was opened
    int32_t span_class;
    bool span_in_chart;  // opened in chart mode
    OwnedBuffer span_link;

    // Document.
    bool has_content;
    bool newline_owed;  // owed by a table to the next output

    // Chart lines.
    bool chart_mode;
    int32_t chart_kind;
    int32_t axis_column;  // -1: not seen yet
    std::size_t chart_start;    // where the chart's markup begins in the output
    int32_t chart_columns;      // the widest chart line so far

    bool line_ended;        // a line was written out since the output last left

    // Table cells: text without line structure; text without a colour of its
    // own takes cell_colour.
    bool in_cell;
    int32_t cell_colour;
};

struct CaptureSetup {
    AllocatorHooks *hooks;  // the renderer's pool view
    Emitter *emitter;       // records the capture's failures
    const Theme *theme;
    bool boring;
};

// Readies the capture for a document (once) and points its output at `sink`.
void capture_prepare(HtmlCapture &capture, const CaptureSetup &setup, const Sink *sink);

// Translates terminal output. 0, or -1 once the output failed.
int capture_write(HtmlCapture &capture, const char *bytes, std::size_t length);
// A Sink whose user is the capture and whose write is capture_write.
Sink capture_sink(HtmlCapture &capture);

// A line still waiting for its prefix to be decided is written now (without
// a line feed), because the renderer has written all of it.
void capture_finish_pending_line(HtmlCapture &capture);
// Writes out or closes whatever line is open, without a line feed. Returns
// whether there was one.
bool capture_close_line(HtmlCapture &capture);

// A table cell's terminal text as spans; unstyled text stays bare unless
// `default_colour` (a colour code, or kDefaultColour) gives it a colour.
void capture_put_cell(HtmlCapture &capture, std::string_view bytes, int32_t default_colour);
// The declarations of a span with these attributes and class.
void put_span_style(HtmlCapture &capture, const Attributes &attributes, int size_class);
// kSpanOpen, those declarations and kSpanOpenEnd.
void put_span_open(HtmlCapture &capture, const Attributes &attributes, int size_class);
// "<span style=\"...\">" + escaped text + "</span>".
void put_styled_text(HtmlCapture &capture, const Attributes &attributes, std::string_view text);

// Chart mode: lines are written as chart lines until capture_end_chart.
void capture_begin_chart(HtmlCapture &capture, int kind);
void capture_end_chart(HtmlCapture &capture);

// Gives back every buffer and starts over: nothing set up.
void capture_release(HtmlCapture &capture);

}  // namespace tavlo
