// HTML output. For now a document is empty: the head and closing markup and
// the translation of terminal output are written by later work.
#include "html/html_writer.h"

#include <cstring>

#include "core/allocator.h"
#include "core/text_sanitize.h"

namespace tavlo {
namespace {

void release_title(HtmlWriter &html) {
    if (html.title) {
        mem_release(html.terminal.emitter.pool_view, html.title, html.title_length + 1);
    }
    html.title = nullptr;
    html.title_length = 0;
}

}  // namespace

HtmlWriter::HtmlWriter(Emitter &emitter, const Theme *theme, const RendererOptions &options_)
    : options(options_), terminal(emitter, theme, capture_settings(options_)), title(nullptr),
      title_length(0), head_written(0) {}

int html_begin(HtmlWriter &html, const Sink *) {
    html.head_written = 1;
    return 0;
}

int html_write_token(HtmlWriter &, const token &, const Sink *) { return 0; }

int html_finish(HtmlWriter &html, const Sink *sink) {
    if (!html.head_written && html_begin(html, sink) != 0) return -1;
    return 0;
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
    terminal_reset_document(html.terminal);
    html.head_written = 0;
}

void html_release(HtmlWriter &html) {
    terminal_release(html.terminal);
    release_title(html);
}

}  // namespace tavlo
