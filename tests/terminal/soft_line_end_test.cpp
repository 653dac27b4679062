// A soft line end only moves the moment the line's last word is written:
// the terminal renderer gives the same bytes whether or not it is told of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tavlo.h"

namespace {

Renderer *g_forward_to = nullptr;

Status forward_without_soft_line_ends(Renderer *, const token *tok, const Sink *sink) {
    if (tok->kind == TOKEN_SOFT_LINE_END) return STATUS_OK;
    return g_forward_to->write_token(g_forward_to, tok, sink);
}

int append_out(void *user, const void *bytes, std::size_t length) {
    static_cast<std::string *>(user)->append(static_cast<const char *>(bytes), length);
    return 0;
}

struct TextSource {
    const std::string *text;
    std::size_t position = 0;
};

std::size_t read_text(void *user, void *buffer, std::size_t capacity, int *) {
    auto *source = static_cast<TextSource *>(user);
    const std::size_t n = std::min(capacity, source->text->size() - source->position);
    std::memcpy(buffer, source->text->data() + source->position, n);
    source->position += n;
    return n;
}

std::string render(const std::string &markdown, int32_t format, const RendererOptions &options,
                   bool tell_soft_line_ends) {
    Renderer *renderer = nullptr;
    EXPECT_EQ(create_renderer(format, &options, &renderer), STATUS_OK);
    Parser *parser = nullptr;
    EXPECT_EQ(create_parser(&options, &parser), STATUS_OK);
    std::string out;
    const Sink sink{&out, append_out};
    TextSource text{&markdown};
    const Source source{&text, read_text};
    Renderer filtered = *renderer;
    filtered.write_token = forward_without_soft_line_ends;
    g_forward_to = renderer;
    EXPECT_EQ(begin(renderer, &sink), STATUS_OK);
    EXPECT_EQ(parser->parse(parser, &source, tell_soft_line_ends ? renderer : &filtered, &sink),
              STATUS_OK);
    parser->destroy(parser);
    renderer->destroy(renderer);
    return out;
}

std::vector<std::string> documents() {
    std::vector<std::string> paths;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(TAVLO_FIXTURES)) {
        if (entry.path().extension() == ".md") paths.push_back(entry.path().string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

TEST(SoftLineEnd, SameBytesWhetherOrNotTheRendererIsTold) {
    const std::string inline_mix =
        "a *b c*\nd [e](http://host.invalid/x)\n. f `g`\n) h, \\\ni <http://host.invalid/>\n"
        "j *k*l\nm (n\n[o](p)\nq &amp\nr!\n\"s\" t _u_\nv\n\n- w *x*\n  y\n\n> z\nlazy\n";
    struct Setting {
        int32_t format;
        int32_t width;
        int32_t boring;
        int32_t osc8;
        int32_t margin;
    };
    const Setting settings[] = {
        {FORMAT_ANSI, 80, 0, 0, 0}, {FORMAT_ANSI, 20, 0, 1, 0}, {FORMAT_ANSI, 40, 1, 0, 4},
        {FORMAT_ANSI, 12, 0, 0, 2},
    };
    std::vector<std::string> texts = {inline_mix};
    for (const std::string &path : documents()) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // Tables are drawn only through the library's own renderer handle.
        if (text.str().find("\n|") != std::string::npos) continue;
        texts.push_back(text.str());
    }
    for (const std::string &markdown : texts) {
        for (const Setting &s : settings) {
            RendererOptions options;
            renderer_options_defaults(&options);
            options.width = s.width;
            options.boring = s.boring;
            options.osc8 = s.osc8;
            options.margin_left = s.margin;
            ASSERT_EQ(render(markdown, s.format, options, true), render(markdown, s.format, options, false))
                << "format " << s.format << ", width " << s.width << ":\n" << markdown.substr(0, 200);
        }
    }
}

}  // namespace
