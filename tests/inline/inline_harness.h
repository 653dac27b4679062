// Drives a renderer with hand-made token sequences: a paragraph's text as one
// TOKEN_TEXT, or as one token per byte, with "\x01" standing for a hard line
// break.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tavlo.h"

namespace tavlo::test {

enum class Split { whole, per_byte };

struct RenderSetup {
    int width = 80;
    bool boring = false;
    bool osc8 = false;
    int format = FORMAT_ANSI;
    int margin_left = 0;
    const char *theme = nullptr;
    // An ANSI renderer with the behaviour of captured output (as the HTML
    // writer's terminal renderer has it): the raw bytes are seen before any
    // translation.
    bool html_branch = false;
    // No wrapping at all (wrap_limit 0), as the HTML translation runs it.
    bool no_wrap = false;
};

// Renders one paragraph of inline text. Hard breaks ("\x01") become
// TOKEN_LINE_BREAK.
std::string render_paragraph(std::string_view text, const RenderSetup &setup,
                             Split split = Split::whole);
// Renders one paragraph split into tokens at the given byte offsets.
std::string render_paragraph_pieces(std::string_view text, const RenderSetup &setup,
                                    const std::vector<std::size_t> &cuts);
// Renders a heading of `level` holding the text.
std::string render_heading(std::string_view text, int level, const RenderSetup &setup,
                           Split split = Split::whole);
// Renders a whole Markdown document through the parser.
std::string render_markdown(std::string_view markdown, const RenderSetup &setup);

// Styles of the default theme.
namespace style {
inline constexpr const char *emphasis = "\x1b[3m\x1b[34m";
inline constexpr const char *strong = "\x1b[1m\x1b[1;37m";
inline constexpr const char *strong_emphasis = "\x1b[1m\x1b[3m\x1b[1;35m";
inline constexpr const char *code_span = "\x1b[35m";
inline constexpr const char *link_text = "\x1b[4m\x1b[1;34m";
inline constexpr const char *link_url = "\x1b[90m";
inline constexpr const char *heading1 = "\x1b[1;32m";
}  // namespace style

}  // namespace tavlo::test
