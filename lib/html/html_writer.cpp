// HTML output: the head at the start, every token run through the terminal
// renderer into the capture, the closing text at the end.
#include "html/html_writer.h"

#include <cstring>

#include "core/allocator.h"
#include "core/char_class.h"
#include "core/sink_io.h"
#include "core/text_sanitize.h"
#include "html/link_check.h"
#include "html/page_frame.h"
#include "terminal/blocks/terminal_renderer.h"

namespace tavlo {
namespace {

using chars::is_blank;

void release_title(HtmlWriter &html) {
    if (html.title) {
        mem_release(html.terminal.emitter.pool_view, html.title, html.title_length + 1);
    }
    html.title = nullptr;
    html.title_length = 0;
}

// A chart whose body holds nothing but quote markers draws nothing.
bool chart_has_body(const token &tok) {
    for (uint64_t i = 0; i < tok.length; ++i) {
        const char c = tok.text[i];
        if (c != '>' && c != ' ' && c != '\t' && c != '\n') return true;
    }
    return false;
}

// The page's content width (in ch, above 0 and at most
// HTML_CONTENT_WIDTH_MAX) rounded to whole columns.
int32_t chart_width(double content_width) { return static_cast<int32_t>(content_width + 0.5); }

// Runs the terminal renderer on the token with its output going into the
// capture. A chart is laid out at the page's content width for the length
// of its token.
Result run_terminal(HtmlWriter &html, const token &tok, bool chart) {
    const Sink capture = capture_sink(html.capture);
    RenderState &terminal = html.terminal;
    const int32_t wrap_limit = terminal.settings.wrap_limit;
    if (chart) terminal.settings.wrap_limit = chart_width(html.options.html_content_width);
    const Result result = render_token(terminal, tok, &capture);
    terminal.settings.wrap_limit = wrap_limit;
    return result;
}

// A chart starts its own block, after everything the renderer holds of the
// text before it.
Result begin_chart(HtmlWriter &html, int kind) {
    const Sink into_capture = capture_sink(html.capture);
    TAVLO_TRY(terminal_write_held(html.terminal, &into_capture));
    capture_begin_chart(html.capture, kind);
    return Result::ok;
}

bool ends_no_line(int32_t kind) {
    return kind == TOKEN_LINE_BREAK || kind == TOKEN_PARAGRAPH_END || kind == TOKEN_DOCUMENT_END ||
           kind == TOKEN_SOFT_LINE_END;
}

Result translate_token(HtmlWriter &html, const token &tok) {
    HtmlCapture &capture = html.capture;
    if (capture.newline_owed && !ends_no_line(tok.kind)) {
        output_put(capture.output, "\n");
        capture.newline_owed = false;
    }
    if (tok.kind != TOKEN_DOCUMENT_END) capture.has_content = true;
    const bool chart = tok.kind == TOKEN_CHART && chart_has_body(tok);
    if (chart) TAVLO_TRY(begin_chart(html, tok.param & CHART_KIND_MASK));
    if (failed(run_terminal(html, tok, chart))) {
        if (chart) capture_end_chart(capture);  // the output holds the chart until it ends
        return Result::failed;
    }
    if (terminal_line_complete(html.terminal)) capture_finish_pending_line(capture);
    if (chart) capture_end_chart(capture);
    return Result::ok;
}

}  // namespace

TerminalSettings html_terminal_settings(const RendererOptions &options) {
    TerminalSettings settings = capture_settings(options);
    settings.hyperlink_allowed = destination_accepted;
    return settings;
}

void html_prepare(HtmlWriter &html, const Sink *sink) {
    // Ready, the capture only follows the sink.
    if (html.capture.ready && html.capture.output.sink == sink) return;
    Emitter &emitter = html.terminal.emitter;
    const CaptureSetup setup{&emitter.pool_view, &emitter, html.terminal.theme,
                             html.options.boring != 0};
    capture_prepare(html.capture, setup, sink);
}

HtmlWriter::HtmlWriter(RenderState &terminal_, const RendererOptions &options_)
    : options(options_), terminal(terminal_), title(nullptr),
      title_length(0), head_written(0), capture{} {}

Result html_begin(HtmlWriter &html, const Sink *sink) {
    if (html.head_written) return Result::ok;
    html.head_written = 1;
    Emitter &emitter = html.terminal.emitter;
    HtmlOutput head{};
    head.bytes.use(emitter.pool_view);
    head.emitter = &emitter;
    const PageSettings settings{html.title, html.title_length, html.options.boring != 0,
                                html.options.html_content_width, &html.options.fonts,
                                html.terminal.theme};
    put_page_head(head, settings);
    const Result result = result_of(
        !head.failed && sink_write_bytes(sink, head.bytes.data(), head.bytes.size()) == 0);
    output_release(head);
    return result;
}

// Running text leaves with the line it belongs to; every other token ends a
// piece of structure, and what it decided leaves at once.
bool is_running_text(int32_t kind) {
    return kind == TOKEN_TEXT || kind == TOKEN_SPACE || kind == TOKEN_CODE_TEXT;
}

Result html_write_token(HtmlWriter &html, const token &tok, const Sink *sink) {
    if (!html.head_written) TAVLO_TRY(html_begin(html, sink));
    html_prepare(html, sink);
    HtmlCapture &capture = html.capture;
    TAVLO_TRY(translate_token(html, tok));
    if (!capture.line_ended && is_running_text(tok.kind)) return result_of(!capture.output.failed);
    capture.line_ended = false;
    return output_flush(capture.output);
}

Result html_write_byte_run(HtmlWriter &html, int32_t kind, const char *bytes, std::size_t length,
                           const Sink *sink) {
    // Bytes that open a block or separate one go one by one; once text goes
    // straight to the scanner it stays so for the rest of the run, and no
    // line is completed before the run ends.
    std::size_t i = 0;
    for (; i < length && !terminal_text_direct(html.terminal); ++i) {
        const bool space = kind == TOKEN_TEXT && is_blank(static_cast<unsigned char>(bytes[i]));
        TAVLO_TRY(html_write_token(html, token{space ? TOKEN_SPACE : kind, bytes + i, 1, 0}, sink));
    }
    if (i == length) return Result::ok;
    if (!html.head_written) TAVLO_TRY(html_begin(html, sink));
    html_prepare(html, sink);
    HtmlCapture &capture = html.capture;
    if (capture.newline_owed) {
        output_put(capture.output, "\n");
        capture.newline_owed = false;
    }
    capture.has_content = true;
    const Sink into_capture = capture_sink(capture);
    TAVLO_TRY(render_byte_run(html.terminal, kind, bytes + i, length - i, &into_capture));
    if (!capture.line_ended) return result_of(!capture.output.failed);
    capture.line_ended = false;
    return output_flush(capture.output);
}

Result html_finish(HtmlWriter &html, const Sink *sink) {
    TAVLO_TRY(html_begin(html, sink));
    html_prepare(html, sink);
    HtmlCapture &capture = html.capture;
    const Sink capture_into = capture_sink(capture);
    TAVLO_TRY(terminal_finish(html.terminal, &capture_into));
    const bool open_line = capture_close_line(capture);
    output_put(capture.output,
               page_closing(open_line || capture.newline_owed || !capture.has_content));
    return output_flush(capture.output);
}

Status html_set_title(HtmlWriter &html, const char *title) {
    if (!title) {
        release_title(html);
        return STATUS_OK;
    }
    // The title is document text: it is kept made safe, like all of it.
    const std::size_t given = std::strlen(title);
    const std::size_t length = sanitize_whole(title, given, nullptr);
    auto *copy = static_cast<char *>(mem_allocate(html.terminal.emitter.pool_view, length + 1));
    if (!copy) return STATUS_OUT_OF_MEMORY;
    sanitize_whole(title, given, copy);
    copy[length] = '\0';
    release_title(html);
    html.title = copy;
    html.title_length = length;
    return STATUS_OK;
}

void html_reset_document(HtmlWriter &html) {
    html.head_written = 0;
    capture_release(html.capture);
}

void html_release(HtmlWriter &html) {
    release_title(html);
    capture_release(html.capture);
}

}  // namespace tavlo
