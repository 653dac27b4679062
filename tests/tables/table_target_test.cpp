// Which renderers a parse draws tables through: every renderer this library
// made, whatever write_token the caller's handle holds in front of it, in
// both formats and both buffering modes; a renderer of the caller's own gets
// the table lines as ordinary Markdown text.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "recording_renderer.h"
#include "tavlo.h"

namespace {

using tavlo::test::ChunkedSource;

constexpr std::string_view kDocument = "intro\n\n| a | b |\n|---|--:|\n| 1 | 22 |\n| 333 | 4 |\n\nafter\n";

Renderer *g_library = nullptr;
std::size_t g_forwarded = 0;

Status forward(Renderer *, const token *tok, const Sink *sink) {
    ++g_forwarded;
    return g_library->write_token(g_library, tok, sink);
}

int append_to(void *user, const void *bytes, std::size_t length) {
    static_cast<std::string *>(user)->append(static_cast<const char *>(bytes), length);
    return 0;
}

// `document` through a parser of its own into `handle`, whose writes go to
// the returned text.
std::string parse_into(Renderer *handle, std::string_view document, std::size_t read_size) {
    Parser *parser = nullptr;
    EXPECT_EQ(create_parser(nullptr, &parser), STATUS_OK);
    std::string out;
    const Sink sink{&out, append_to};
    ChunkedSource chunks{document, read_size};
    const Source source = chunks.source();
    EXPECT_EQ(parser->parse(parser, &source, handle, &sink), STATUS_OK);
    parser->destroy(parser);
    return out;
}

TEST(TableTarget, ALibraryRendererDrawsTablesWhateverWriteTokenTheHandleHolds) {
    struct Case {
        int32_t format;
        int32_t buffer;
        std::string_view drawn;  // what only a drawn table contains
    };
    const Case cases[] = {
        {FORMAT_ANSI, TABLE_BUFFER_FULL, "\xE2\x94\x82"},  // "│"
        {FORMAT_ANSI, TABLE_BUFFER_ROW, "\xE2\x94\x82"},
        {FORMAT_HTML, TABLE_BUFFER_FULL, "<table"},
        {FORMAT_HTML, TABLE_BUFFER_ROW, "<table"},
    };
    for (const Case &c : cases) {
        RendererOptions options;
        renderer_options_defaults(&options);
        options.table_buffer = c.buffer;
        Renderer *renderer = nullptr;
        ASSERT_EQ(create_renderer(c.format, &options, &renderer), STATUS_OK);
        const std::string direct = parse_into(renderer, kDocument, 5);
        EXPECT_NE(direct.find(c.drawn), std::string::npos) << direct;

        Renderer wrapped = *renderer;
        wrapped.write_token = forward;
        g_library = renderer;
        g_forwarded = 0;
        EXPECT_EQ(parse_into(&wrapped, kDocument, 5), direct)
            << "format " << c.format << ", buffer " << c.buffer;
        EXPECT_GT(g_forwarded, 0u);
        renderer->destroy(renderer);
    }
}

TEST(TableTarget, ARendererOfTheCallersOwnGetsTheTableLinesAsText) {
    const tavlo::test::RecordedParse parse = tavlo::test::record_parse(kDocument, 3);
    ASSERT_EQ(parse.status, STATUS_OK);
    std::string text;  // the text and space tokens' bytes
    for (const std::string &line : parse.lines) {
        for (const std::string_view kind : {"TEXT \"", "SPACE \""}) {
            if (line.rfind(kind, 0) == 0) text += line.substr(kind.size(), line.size() - kind.size() - 1);
        }
    }
    EXPECT_NE(text.find("|---|--:|"), std::string::npos) << parse.text();
    EXPECT_NE(text.find("| 333 | 4 |"), std::string::npos) << parse.text();
}

}  // namespace
