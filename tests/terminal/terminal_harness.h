// Drives a terminal renderer with token sequences and captures its output.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "installed_documents.h"
#include "tavlo.h"

namespace terminal_test {

struct Tok {
    int32_t kind;
    std::string text;
    int32_t param = 0;
};

using Tokens = std::vector<Tok>;

// Running text as the parser sends it: one TOKEN_TEXT per byte of a word,
// one TOKEN_SPACE per blank.
void add_text(Tokens &tokens, const std::string &text);
Tokens text(const std::string &text);
Tok tok(int32_t kind, int32_t param = 0);
Tok tok(int32_t kind, const std::string &text, int32_t param = 0);
Tokens operator+(Tokens a, const Tokens &b);
Tokens operator+(Tokens a, const Tok &b);
Tokens operator+(const Tok &a, const Tokens &b);
Tokens operator+(const Tok &a, const Tok &b);

struct Options {
    int width = 80;
    int margin_left = 0;
    int margin_right = 0;
    bool boring = false;
    bool osc8 = false;
    const char *theme = nullptr;
    bool extended = false;
    bool highlight = false;  // set_code_highlight on (fails the render when not built in)
    // writes: the renderer's pieces as a trace hook sees them, not the sink's
    // writes (without a trace, a render may gather pieces into one write).
    bool trace_pieces = false;
};

struct Output {
    Status status = STATUS_OK;
    std::string bytes;
    std::vector<std::string> writes;  // one entry per sink write (or piece, see trace_pieces)
    std::vector<std::size_t> output_at_read;  // from a source: bytes written when each read began
};

// Sends the tokens (then TOKEN_DOCUMENT_END unless already last) and finish.
Output render_tokens(const Tokens &tokens, const Options &options = {});
// The same through the one-call path (parser included).
Output render_markdown(const std::string &markdown, const Options &options = {});
// Through render with reads of at most `read_size` bytes.
Output render_markdown_reads(const std::string &markdown, std::size_t read_size,
                             const Options &options = {});
// Through render_cstr: the whole document as one string, the output as one.
Output render_markdown_cstr(const std::string &markdown, const Options &options = {});

using tavlo_test::installed_documents;
using tavlo_test::read_document;

// Escape sequences shown as \e, for readable failure messages.
std::string visible(const std::string &bytes);
// The output with every SGR sequence removed.
std::string strip_sgr(const std::string &bytes);

}  // namespace terminal_test
