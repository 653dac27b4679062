// A soft line end only moves the moment the line's last word is written:
// both renderers give the same bytes whether or not they are told of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "installed_documents.h"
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
    for (const auto &path : tavlo_test::fixture_documents()) paths.push_back(path.string());
    return paths;
}

struct Setting {
    int32_t format;
    int32_t width;
    int32_t boring;
    int32_t osc8;
    int32_t margin;
};

constexpr Setting kSettings[] = {
    {FORMAT_ANSI, 80, 0, 0, 0}, {FORMAT_ANSI, 20, 0, 1, 0}, {FORMAT_ANSI, 40, 1, 0, 4},
    {FORMAT_ANSI, 12, 0, 0, 2}, {FORMAT_HTML, 80, 0, 0, 0},
};

void expect_same_told_and_untold(const std::string &markdown) {
    for (const Setting &s : kSettings) {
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

// Every way a line of running text can end, in every block that ends its
// lines softly, before everything that can follow the line.
TEST(SoftLineEnd, SameBytesWhateverEndsTheLineAndWhateverFollows) {
    const char *const endings[] = {
        "plain",  "*b c*",  "[e](http://host.invalid/x)", "[e](http://host.invalid/x).", "`g`",
        "\\",     "\\*",    "<http://host.invalid/>", "*k*l", "(n", "(", "**b**(", "*b*\\", "&amp",
        "&amp;",  "1&nbsp;", "r!", "r?\"", "t,", "x.", "\"s\"", "_u_", "*open", "[open", "`open",
        "a_b_",   "abcdefghijklmnopqrstuvwxyz0123456789",
    };
    // The first ones go on with the same text; the others end it.
    const char *const continuations[] = {"d e\n", ") f\n", ". G\n", "2 h\n", "[i](j)\n"};
    const char *const enders[] = {"\n", "\nnext\n", "# heading\n", "> quote\n", "- item\n",
                                  "1. item\n", "```\ncode\n```\n", "***\n", ""};
    struct Block {
        const char *first;  // starts the block's first line
        const char *next;   // starts a line that goes on with its text
    };
    // The last: a paragraph whose lines start with blanks, so that the
    // page's writer decides the line's prefix only at its end.
    const Block blocks[] = {{"", ""},       {"- ", "  "}, {"12. ", "    "},
                            {"- [x] ", "  "}, {"> ", "> "}, {"  - a\n\n  ", "  "}};
    for (const Block &block : blocks) {
        for (const char *ending : endings) {
            const std::string line = std::string(block.first) + "some text " + ending + "\n";
            for (const char *follower : continuations) {
                expect_same_told_and_untold(line + block.next + follower);
            }
            for (const char *follower : enders) expect_same_told_and_untold(line + follower);
        }
    }
}

TEST(SoftLineEnd, SameBytesWhetherOrNotTheRendererIsTold) {
    std::vector<std::string> texts;
    for (const std::string &path : documents()) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        texts.push_back(text.str());
    }
    for (const std::string &markdown : texts) expect_same_told_and_untold(markdown);
}

}  // namespace
