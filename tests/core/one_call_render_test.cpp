#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/render_state.h"
#include "counting_hooks.h"

namespace {

bool parser_available() {
    Parser *parser = nullptr;
    if (create_parser(nullptr, &parser) != STATUS_OK || !parser) return false;
    parser->destroy(parser);
    return true;
}

// A source that hands out its text and then fails with an error number.
struct FailingSource {
    std::string text;
    std::size_t position = 0;
    int error_number = 5;

    Source source() { return Source{this, &FailingSource::read}; }
    static std::size_t read(void *user, void *buffer, std::size_t capacity, int *error) {
        auto *self = static_cast<FailingSource *>(user);
        std::size_t left = self->text.size() - self->position;
        if (left == 0) {
            *error = self->error_number;
            return 0;
        }
        std::size_t count = left < capacity ? left : capacity;
        std::memcpy(buffer, self->text.data() + self->position, count);
        self->position += count;
        return count;
    }
};

class OneCallTest : public ::testing::Test {
protected:
    CountingHooks counter;
    Renderer *renderer = nullptr;

    void create(int32_t format = FORMAT_ANSI) {
        RendererOptions options;
        renderer_options_defaults(&options);
        options.allocator = counter.hooks();
        ASSERT_EQ(create_renderer(format, &options, &renderer), STATUS_OK);
    }
    void TearDown() override {
        if (renderer) renderer->destroy(renderer);
        EXPECT_TRUE(counter.live.empty());
    }
};

}  // namespace

TEST_F(OneCallTest, RenderRefusesMissingSourceOrSinkFunctions) {
    create();
    RecordingSink out;
    Sink sink = out.sink();
    Sink no_write{&out, nullptr};
    FailingSource input;
    Source source = input.source();
    Source no_read{&input, nullptr};
    const char *kMessage = "render requires instance, source, and sink";
    struct Case {
        const Source *source;
        const Sink *sink;
    } cases[] = {{&no_read, &sink}, {nullptr, &sink}, {&source, nullptr}, {&source, &no_write}};
    for (auto c : cases) {
        EXPECT_EQ(renderer->render(renderer, c.source, c.sink), STATUS_INVALID_ARGUMENT);
        EXPECT_STREQ(renderer->last_error(renderer), kMessage);
    }
    EXPECT_TRUE(out.writes.empty());
    EXPECT_EQ(input.position, 0u);
}

TEST_F(OneCallTest, RenderCstrClearsOutOnRefusal) {
    create();
    char *out = reinterpret_cast<char *>(&counter);
    EXPECT_EQ(renderer->render_cstr(renderer, nullptr, &out), STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(out, nullptr);
    EXPECT_STREQ(renderer->last_error(renderer), "render_cstr requires instance, markdown, and out");
    out = reinterpret_cast<char *>(&counter);
    EXPECT_EQ(renderer->render_cstr(nullptr, "x", &out), STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(out, nullptr);
}

TEST_F(OneCallTest, EmptyTextGivesAnEmptyStringOfOneByte) {
    if (!parser_available()) GTEST_SKIP() << "no block parser linked yet";
    create();
    char *out = nullptr;
    ASSERT_EQ(renderer->render_cstr(renderer, "", &out), STATUS_OK)
        << renderer->last_error(renderer);
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(counter.live[out], 1u);
    renderer->free_string(renderer, out);
}

TEST_F(OneCallTest, OutputIsAllocatedWithExactlyLengthPlusOne) {
    if (!parser_available()) GTEST_SKIP() << "no block parser linked yet";
    create();
    std::string paragraph;
    for (int i = 0; i < 60; ++i) paragraph += "word" + std::to_string(i) + " ";
    for (const std::string &markdown : {std::string("# Title\n\ntext\n"), paragraph,
                                        std::string("- a\n- b\n\n> quoted\n")}) {
        char *out = nullptr;
        ASSERT_EQ(renderer->render_cstr(renderer, markdown.c_str(), &out), STATUS_OK);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(counter.live[out], std::strlen(out) + 1) << markdown;
        renderer->free_string(renderer, out);
    }
}

TEST_F(OneCallTest, FailingSourceReportsTheParserStatusAndMessage) {
    if (!parser_available()) GTEST_SKIP() << "no block parser linked yet";
    create();
    FailingSource input;
    input.text = "# Heading\n\nsome text";
    Source source = input.source();
    RecordingSink out;
    Sink sink = out.sink();
    Status status = renderer->render(renderer, &source, &sink);
    EXPECT_NE(status, STATUS_OK);
    EXPECT_STRNE(renderer->last_error(renderer), "");
}

TEST_F(OneCallTest, RenderCstrNeverLeaksWhenMemoryRunsOut) {
    if (!parser_available()) GTEST_SKIP() << "no block parser linked yet";
    create();
    const char *markdown = "# Title\n\nA paragraph with *emphasis* and `code`.\n\n- item\n";
    std::size_t base = counter.requests;
    char *out = nullptr;
    ASSERT_EQ(renderer->render_cstr(renderer, markdown, &out), STATUS_OK);
    std::string expected = out;
    renderer->free_string(renderer, out);
    std::size_t used = counter.requests - base;
    for (std::size_t k = 1; k <= used + 1; ++k) {
        counter.fail_at = counter.requests + k;
        out = nullptr;
        Status status = renderer->render_cstr(renderer, markdown, &out);
        counter.fail_at = 0;
        if (status == STATUS_OK) {
            EXPECT_EQ(std::string(out), expected) << k;
            renderer->free_string(renderer, out);
        } else {
            EXPECT_EQ(status, STATUS_OUT_OF_MEMORY) << k;
            EXPECT_STREQ(renderer->last_error(renderer), "out of memory") << k;
            EXPECT_EQ(out, nullptr);
        }
    }
}

TEST(FreeString, IgnoresNullAndUsesDefaultsWithoutRenderer) {
    char *text = static_cast<char *>(std::malloc(4));
    std::memcpy(text, "abc", 4);
    // Through the default release when there is no renderer.
    CountingHooks counter;
    RendererOptions options;
    renderer_options_defaults(&options);
    options.allocator = counter.hooks();
    Renderer *renderer = nullptr;
    ASSERT_EQ(create_renderer(FORMAT_ANSI, &options, &renderer), STATUS_OK);
    Renderer stateless = *renderer;
    stateless.state = nullptr;
    stateless.free_string(&stateless, text);
    renderer->free_string(renderer, nullptr);
    AllocatorHooks hooks = counter.hooks();
    auto *mine = static_cast<char *>(hooks.allocate(hooks.user, 6));
    std::memcpy(mine, "hello", 6);
    renderer->free_string(renderer, mine);  // released with size 6
    EXPECT_EQ(counter.release_sizes.back(), 6u);
    renderer->destroy(renderer);
    EXPECT_TRUE(counter.live.empty());
}
