// Drives HTML renderers for the page tests, and reads pages back: the body,
// a balanced-tag check, and the text a reader sees.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tavlo.h"

namespace html_test {

struct Page {
    Status status = STATUS_OK;
    std::string bytes;
    std::vector<std::string> writes;  // one entry per sink write
    std::string error;                // last_error after a failure
};

// Options for an HTML renderer; `adjust` may change them before creation.
using Adjust = std::function<void(RendererOptions &)>;

// The page for a Markdown text through render with reads of at most
// `read_size` bytes (0: one read for everything). A non-null title is set
// with set_html_title first; `highlight` switches code colouring on.
Page render_page(std::string_view markdown, const Adjust &adjust = {}, const char *title = nullptr,
                 std::size_t read_size = 0, bool highlight = false);
// The terminal text of the same document: boring, with hyperlinks, tables
// without rules, no wrapping short of very long words.
std::string render_boring_terminal(std::string_view markdown);

// What lies between the opening of the document element and the closing
// text ("(no body)" when the page has no such element).
std::string body_of(const std::string &page);

// Empty when every tag is closed in order and every text and attribute is
// well escaped; otherwise a description of the first fault.
std::string markup_fault(std::string_view html);
// The text of the markup with tags removed and entities decoded.
std::string visible_text(std::string_view html);
// The whitespace-separated words of a text.
std::vector<std::string> words_of(std::string_view text);

}  // namespace html_test
