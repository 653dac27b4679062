/*
 * Builds a renderer from a RenderSetup, feeds it tokens made by hand instead of parsed Markdown,
 * and collects every output byte in a string. Session owns one renderer for its lifetime. Each
 * render helper makes a Session, sends its start, text and end tokens in that order, then calls
 * finish, which adds TOKEN_DOCUMENT_END before flushing. With html_branch set, tokens skip
 * write_token and go straight to the terminal renderer held in the renderer's state.
 * render_markdown instead hands the whole source to render_cstr.
 */
#include "inline_harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "renderer/instance_state.h"
#include "terminal/blocks/terminal_renderer.h"

namespace tavlo::test {
namespace {

// Sink callback: user is the Session's out string, each chunk is appended to it, and 0 is returned
// for every chunk.
int collect(void *user, const void *bytes, size_t length) {
    static_cast<std::string *>(user)->append(static_cast<const char *>(bytes), length);
    return 0;
}

// renderer stays null when creation fails; every method then does nothing, so a failed setup shows
// up as the EXPECT failure plus empty output.
struct Session {
    Renderer *renderer = nullptr;
    bool html_branch = false;
    std::string out;
    Sink sink{&out, collect};

    // Options start from the library defaults and take only the setup's fields; a null theme keeps
    // the default theme, which the expected styles in style:: depend on.
    explicit Session(const RenderSetup &setup) {
        RendererOptions options;
        renderer_options_defaults(&options);
        options.width = setup.width;
        options.boring = setup.boring;
        options.osc8 = setup.osc8;
        options.margin_left = setup.margin_left;
        if (setup.theme != nullptr) options.theme = setup.theme;
        EXPECT_EQ(create_renderer(setup.format, &options, &renderer), 0);
        if (renderer != nullptr) {
            EXPECT_EQ(begin(renderer, &sink), 0);
            // Set in the terminal settings after begin has run; 0 is the no-wrapping value the
            // header describes.
            if (setup.no_wrap) renderer->state->terminal.settings.wrap_limit = 0;
            if (setup.html_branch) {
                use_capture_behaviour(renderer->state->terminal.settings);
                html_branch = true;
            }
        }
    }
    ~Session() {
        if (renderer != nullptr) renderer->destroy(renderer);
    }
    // The token points into text without copying it, so text must stay alive until the call
    // returns; the default text gives a zero size.
    void token_of(int32_t kind, std::string_view text = {}, int32_t param = 0) {
        if (renderer == nullptr) return;
        token tok{kind, text.data(), text.size(), param};
        if (html_branch) {
            // Straight into the terminal renderer, past the HTML translation.
            EXPECT_EQ(tavlo::render_token(renderer->state->terminal, tok, &sink), tavlo::Result::ok);
            return;
        }
        EXPECT_EQ(renderer->write_token(renderer, &tok, &sink), 0)
            << renderer->last_error(renderer);
    }
    // Whole mode sends each stretch between "\x01" bytes as one TOKEN_TEXT and each "\x01" as
    // TOKEN_LINE_BREAK, skipping empty stretches. The loop runs to i == size to send the last
    // stretch. Example: "ab\x01c" gives TEXT "ab", LINE_BREAK, TEXT "c"; "\x01\x01" gives two
    // LINE_BREAKs only.
    void text(std::string_view text, Split split) {
        if (split == Split::whole) {
            std::size_t start = 0;
            for (std::size_t i = 0; i <= text.size(); ++i) {
                if (i == text.size() || text[i] == '\x01') {
                    if (i > start) token_of(TOKEN_TEXT, text.substr(start, i - start));
                    if (i < text.size()) token_of(TOKEN_LINE_BREAK);
                    start = i + 1;
                }
            }
            return;
        }
        // Per-byte mode sends a token for every byte, with spaces as TOKEN_SPACE; a multi-byte
        // UTF-8 character is split across several tokens.
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\x01') {
                token_of(TOKEN_LINE_BREAK);
            } else {
                token_of(text[i] == ' ' ? TOKEN_SPACE : TOKEN_TEXT, text.substr(i, 1));
            }
        }
    }
    // Returns the bytes collected so far, even when no renderer exists.
    std::string finish() {
        if (renderer == nullptr) return out;
        token_of(TOKEN_DOCUMENT_END);
        if (html_branch) {
            EXPECT_EQ(tavlo::terminal_finish(renderer->state->terminal, &sink), tavlo::Result::ok);
            return out;
        }
        EXPECT_EQ(renderer->finish(renderer, &sink), 0) << renderer->last_error(renderer);
        return out;
    }
};

}  // namespace

std::string render_paragraph(std::string_view text, const RenderSetup &setup, Split split) {
    Session s(setup);
    s.text(text, split);
    s.token_of(TOKEN_PARAGRAPH_END);
    return s.finish();
}

// Each piece between consecutive cuts goes through whole mode, so a "\x01" inside a piece still
// becomes a line break. The last piece runs to the end of the text, and empty pieces are skipped.
// Example: "abcd" with cuts {1, 3} sends "a", "bc", "d".
std::string render_paragraph_pieces(std::string_view text, const RenderSetup &setup,
                                    const std::vector<std::size_t> &cuts) {
    Session s(setup);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= cuts.size(); ++i) {
        const std::size_t end = i < cuts.size() ? cuts[i] : text.size();
        if (end > start) s.text(text.substr(start, end - start), Split::whole);
        start = end;
    }
    s.token_of(TOKEN_PARAGRAPH_END);
    return s.finish();
}

// The level is sent as the parameter of both the start and the end token.
std::string render_heading(std::string_view text, int level, const RenderSetup &setup,
                           Split split) {
    Session s(setup);
    s.token_of(TOKEN_HEADING_START, {}, level);
    s.text(text, split);
    s.token_of(TOKEN_HEADING_END, {}, level);
    return s.finish();
}

// The source is copied into a std::string for a NUL-terminated buffer; the returned string is
// copied before the renderer frees it.
std::string render_markdown(std::string_view markdown, const RenderSetup &setup) {
    Session s(setup);
    if (s.renderer == nullptr) return {};
    std::string source(markdown);
    char *out = nullptr;
    Status status = s.renderer->render_cstr(s.renderer, source.c_str(), &out);
    EXPECT_EQ(status, 0) << s.renderer->last_error(s.renderer);
    std::string result = out != nullptr ? out : "";
    if (out != nullptr) s.renderer->free_string(s.renderer, out);
    return result;
}

}  // namespace tavlo::test
