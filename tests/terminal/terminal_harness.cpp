/*
 * Drives the ANSI renderer for the tests by turning Options into a renderer, feeding it tokens or
 * Markdown, and capturing everything written to the sink into an Output. Markdown arrives through
 * a source that hands out at most read_size bytes per read and notes, at each read, how many
 * output bytes the sink already held. With trace_pieces, the trace hook's pieces replace the sink
 * writes in Output::writes, while the bytes still come from the sink. visible and strip_sgr turn
 * output into text that can be compared.
 */
#include "terminal_harness.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace terminal_test {
namespace {

// bytes is the concatenation of every sink write, and writes keeps each write apart. pieces is
// filled only when the trace hook is installed.
struct Capture {
    std::string bytes;
    std::vector<std::string> writes;
    std::vector<std::string> pieces;  // from the trace hook
};

// Each sink write is both appended to the running bytes and recorded as one entry, and every write
// returns 0.
int capture_write(void *user, const void *bytes, size_t length) {
    auto *capture = static_cast<Capture *>(user);
    std::string piece(static_cast<const char *>(bytes), length);
    capture->bytes += piece;
    capture->writes.push_back(std::move(piece));
    return 0;
}

int capture_piece(void *user, int, const void *bytes, size_t length) {
    static_cast<Capture *>(user)->pieces.emplace_back(static_cast<const char *>(bytes), length);
    return 0;
}

// With trace_pieces, the hook's pieces stand in for the sink writes, so a test can compare write
// counts against a piece-by-piece rendering.
std::vector<std::string> writes_of(const Capture &capture, const Options &options) {
    return options.trace_pieces ? capture.pieces : capture.writes;
}

// Returns nullptr when creation fails or highlighting cannot be switched on; in the second case
// the renderer is destroyed first. The trace hook is set only when a capture is passed, so
// render_markdown_cstr never traces.
Renderer *make_renderer(const Options &options, Capture *capture = nullptr) {
    RendererOptions o;
    renderer_options_defaults(&o);
    if (options.trace_pieces && capture != nullptr) o.trace = TraceHook{capture, capture_piece};
    o.width = options.width;
    o.margin_left = options.margin_left;
    o.margin_right = options.margin_right;
    o.boring = options.boring ? 1 : 0;
    o.osc8 = options.osc8 ? 1 : 0;
    o.extended = options.extended ? 1 : 0;
    if (options.theme != nullptr) o.theme = options.theme;
    Renderer *renderer = nullptr;
    if (create_renderer(FORMAT_ANSI, &o, &renderer) != STATUS_OK) return nullptr;
    if (options.highlight && set_code_highlight(renderer, 1) != STATUS_OK) {
        renderer->destroy(renderer);
        return nullptr;
    }
    return renderer;
}

struct ChunkSource {
    const std::string *text;
    std::size_t position;
    std::size_t read_size;
    const Capture *capture;                  // the output so far, noted at each read
    // Holds one entry per read call, including the last call, which returns 0.
    std::vector<std::size_t> output_at_read;
};

// The output size is recorded before copying, so entry k is what the sink held before read k. With
// 10 bytes left and read_size 7, the reads return 7, then 3, then 0.
size_t chunk_read(void *user, void *buffer, size_t capacity, int *) {
    auto *source = static_cast<ChunkSource *>(user);
    source->output_at_read.push_back(source->capture->bytes.size());
    const std::size_t left = source->text->size() - source->position;
    const std::size_t n = std::min({capacity, left, source->read_size});
    std::memcpy(buffer, source->text->data() + source->position, n);
    source->position += n;
    return n;
}

}  // namespace

// Each byte becomes its own token, so "a b" gives TEXT, SPACE, TEXT, each with param 0; a
// multi-byte character is split into one token per byte.
void add_text(Tokens &tokens, const std::string &text) {
    for (char c : text) {
        const bool blank = c == ' ' || c == '\t';
        tokens.push_back({blank ? TOKEN_SPACE : TOKEN_TEXT, std::string(1, c), 0});
    }
}

Tokens text(const std::string &text) {
    Tokens tokens;
    add_text(tokens, text);
    return tokens;
}

Tok tok(int32_t kind, int32_t param) { return {kind, std::string(), param}; }
Tok tok(int32_t kind, const std::string &text, int32_t param) { return {kind, text, param}; }

Tokens operator+(Tokens a, const Tokens &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Tokens operator+(Tokens a, const Tok &b) {
    a.push_back(b);
    return a;
}
Tokens operator+(const Tok &a, const Tokens &b) { return Tokens{a} + b; }
Tokens operator+(const Tok &a, const Tok &b) { return Tokens{a, b}; }

// DOCUMENT_END is appended only when it is not already last, so callers may include or omit it.
// The loop stops at the first status that is not OK, finish runs only if every token succeeded,
// and empty text is passed as a null pointer.
Output render_tokens(const Tokens &tokens, const Options &options) {
    Output out;
    Capture capture;
    Renderer *renderer = make_renderer(options, &capture);
    if (renderer == nullptr) {
        out.status = STATUS_INVALID_ARGUMENT;
        return out;
    }
    Sink sink{&capture, capture_write};
    Tokens all = tokens;
    if (all.empty() || all.back().kind != TOKEN_DOCUMENT_END) all.push_back(tok(TOKEN_DOCUMENT_END));
    for (const Tok &t : all) {
        token record{t.kind, t.text.empty() ? nullptr : t.text.data(), t.text.size(), t.param};
        out.status = renderer->write_token(renderer, &record, &sink);
        if (out.status != STATUS_OK) break;
    }
    if (out.status == STATUS_OK) out.status = renderer->finish(renderer, &sink);
    renderer->destroy(renderer);
    out.bytes = capture.bytes;
    out.writes = writes_of(capture, options);
    return out;
}

Output render_markdown_reads(const std::string &markdown, std::size_t read_size,
                             const Options &options) {
    Output out;
    Capture capture;
    Renderer *renderer = make_renderer(options, &capture);
    if (renderer == nullptr) {
        out.status = STATUS_INVALID_ARGUMENT;
        return out;
    }
    Sink sink{&capture, capture_write};
    ChunkSource chunks{&markdown, 0, read_size, &capture, {}};
    Source source{&chunks, chunk_read};
    out.status = renderer->render(renderer, &source, &sink);
    renderer->destroy(renderer);
    out.bytes = capture.bytes;
    out.writes = writes_of(capture, options);
    out.output_at_read = std::move(chunks.output_at_read);
    return out;
}

// Reads of 4096 bytes, so the output_at_read entries grow with the document's length.
Output render_markdown(const std::string &markdown, const Options &options) {
    return render_markdown_reads(markdown, 4096, options);
}

// No capture is given, so writes and output_at_read stay empty, and c_str() ends the input at the
// first NUL byte.
Output render_markdown_cstr(const std::string &markdown, const Options &options) {
    Output out;
    Renderer *renderer = make_renderer(options);
    if (renderer == nullptr) {
        out.status = STATUS_INVALID_ARGUMENT;
        return out;
    }
    char *text = nullptr;
    out.status = renderer->render_cstr(renderer, markdown.c_str(), &text);
    if (text != nullptr) {
        out.bytes = text;
        renderer->free_string(renderer, text);
    }
    renderer->destroy(renderer);
    return out;
}

// ESC becomes "\e" and each "\n" is followed by a real newline, so a failed comparison shows its
// difference line by line.
std::string visible(const std::string &bytes) {
    std::string out;
    for (char c : bytes) {
        if (c == '\x1b') {
            out += "\\e";
        } else if (c == '\n') {
            out += "\\n\n";
        } else {
            out += c;
        }
    }
    return out;
}

// Drops each "ESC [" sequence up to and including its final byte in 0x40 to 0x7E, so "\x1b[1;34m"
// vanishes whole. The loop's ++i steps past that final byte, and an unterminated sequence drops
// the rest of the text.
std::string strip_sgr(const std::string &bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            std::size_t j = i + 2;
            while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E)) ++j;
            i = j;
            continue;
        }
        out += bytes[i];
    }
    return out;
}

}  // namespace terminal_test
