// HTML output: the page frame around a body translated from the output of a
// terminal renderer that runs unwrapped, styled and with hyperlinks; what it
// writes is captured and translated (capture.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "html/capture.h"
#include "tavlo.h"
#include "terminal/render_state.h"

namespace tavlo {

// The settings of the terminal renderer behind a page: unwrapped, styled,
// with hyperlinks, and links whose destination may not become an anchor
// showing it as text.
TerminalSettings html_terminal_settings(const RendererOptions &options);

struct HtmlWriter {
    // `terminal` (set up with html_terminal_settings) and `options` (the
    // instance's normalised options) must outlive the writer, which neither
    // resets nor releases the renderer.
    HtmlWriter(RenderState &terminal, const RendererOptions &options);

    const RendererOptions &options;
    RenderState &terminal;  // the renderer whose output is captured
    char *title;           // owned (pool), length + 1 bytes; survives resets
    std::size_t title_length;
    int32_t head_written;
    HtmlCapture capture;   // per document
};

// Each fails on a failed write or a failure the renderer recorded.
Result html_begin(HtmlWriter &html, const Sink *sink);
Result html_write_token(HtmlWriter &html, const token &tok, const Sink *sink);
// `length` one-byte tokens of `kind` (TOKEN_TEXT or TOKEN_CODE_TEXT) at once,
// a blank of a text run a TOKEN_SPACE (see ByteRunWriter).
Result html_write_byte_run(HtmlWriter &html, int32_t kind, const char *bytes, std::size_t length,
                           const Sink *sink);
// Readies the capture's output for `sink`; for writers of whole blocks
// (tables) that put their markup there themselves.
void html_prepare(HtmlWriter &html, const Sink *sink);
// Writes the head when no begin did, then the end of the document.
Result html_finish(HtmlWriter &html, const Sink *sink);
// A copy of `title` (nullptr: none) replaces the previous one; 2 when the
// copy cannot be made, the previous title then stays.
Status html_set_title(HtmlWriter &html, const char *title);
// Per document: the page head is owed again and the capture starts over.
void html_reset_document(HtmlWriter &html);
void html_release(HtmlWriter &html);

}  // namespace tavlo
