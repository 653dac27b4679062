/*
 * Tests a renderer's one-call entry points: render from a Source to a Sink, render_cstr into a
 * freshly allocated string, and free_string. Fixture renderers run on CountingHooks, so TearDown
 * can check that destroy hands back every block. Tests that need the block parser skip when
 * create_parser cannot build one. Sources here either end with an error number or hand out text in
 * fixed steps; sinks record, and can be told to fail. The allocation tests refuse each request in
 * turn. Each refused render must give either the exact output or out of memory with a null string.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "counting_hooks.h"
#include "renderer/instance_state.h"

namespace {

// Probes with null options; success and a non-null parser mean the parsing tests can run, and the
// probe parser is destroyed at once.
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
    // Never signals a plain end of input: once the text is used up, every read reports
    // error_number with zero bytes.
    static std::size_t read(void *user, void *buffer, std::size_t capacity, int *error) {
        auto *self = static_cast<FailingSource *>(user);
        std::size_t left = self->text.size() - self->position;
        if (left == 0) {
            *error = self->error_number;
            return 0;
        }
        // For example, 20 bytes left with capacity 8 gives reads of 8, 8 and 4, then the error.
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
    // Runs after each test, even one that failed early, and checks that every counted block came
    // back once the renderer was destroyed.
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
    // All four cases get the same status and message: a missing read or write function counts the
    // same as a missing source or sink.
    const char *kMessage = "render requires instance, source, and sink";
    struct Case {
        const Source *source;
        const Sink *sink;
    } cases[] = {{&no_read, &sink}, {nullptr, &sink}, {&source, nullptr}, {&source, &no_write}};
    for (auto c : cases) {
        EXPECT_EQ(renderer->render(renderer, c.source, c.sink), STATUS_INVALID_ARGUMENT);
        EXPECT_STREQ(renderer->last_error(renderer), kMessage);
    }
    // The refusal comes before any I/O: nothing was written and nothing was read.
    EXPECT_TRUE(out.writes.empty());
    EXPECT_EQ(input.position, 0u);
}

TEST_F(OneCallTest, RenderCstrClearsOutOnRefusal) {
    create();
    // Seeds out with a non-null value, so the test can see render_cstr overwrite it with null on
    // refusal.
    char *out = reinterpret_cast<char *>(&counter);
    EXPECT_EQ(renderer->render_cstr(renderer, nullptr, &out), STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(out, nullptr);
    EXPECT_STREQ(renderer->last_error(renderer), "render_cstr requires instance, markdown, and out");
    out = reinterpret_cast<char *>(&counter);
    // A null renderer is refused too, and out is still cleared.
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
    // live[out] is the size the hooks recorded for the returned block: the empty text takes
    // exactly one byte, its terminator.
    EXPECT_EQ(counter.live[out], 1u);
    renderer->free_string(renderer, out);
}

TEST_F(OneCallTest, OutputIsAllocatedWithExactlyLengthPlusOne) {
    if (!parser_available()) GTEST_SKIP() << "no block parser linked yet";
    create();
    std::string paragraph;
    // Sixty numbered words, so the text runs far past one line at the default width.
    for (int i = 0; i < 60; ++i) paragraph += "word" + std::to_string(i) + " ";
    for (const std::string &markdown : {std::string("# Title\n\ntext\n"), paragraph,
                                        std::string("- a\n- b\n\n> quoted\n")}) {
        char *out = nullptr;
        ASSERT_EQ(renderer->render_cstr(renderer, markdown.c_str(), &out), STATUS_OK);
        ASSERT_NE(out, nullptr);
        // The block recorded for the result must be strlen + 1, with no slack beyond the
        // terminator.
        EXPECT_EQ(counter.live[out], std::strlen(out) + 1) << markdown;
        renderer->free_string(renderer, out);
    }
}

TEST_F(OneCallTest, FailingSourceReportsTheParserStatusAndMessage) {
    if (!parser_available()) GTEST_SKIP() << "no block parser linked yet";
    create();
    FailingSource input;
    // The text ends without a newline and then the source fails, so the status and message come
    // from the read failure.
    input.text = "# Heading\n\nsome text";
    Source source = input.source();
    RecordingSink out;
    Sink sink = out.sink();
    EXPECT_EQ(renderer->render(renderer, &source, &sink), STATUS_IO_ERROR);
    EXPECT_STREQ(renderer->last_error(renderer), "source read failed");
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
    // used counts allocate and reallocate requests of one successful render; the loop goes one
    // past it to also try a refusal the render may never reach.
    std::size_t used = counter.requests - base;
    for (std::size_t k = 1; k <= used + 1; ++k) {
        // fail_at is absolute, so it is set from the current count: k = 1 refuses the first
        // request this call makes.
        counter.fail_at = counter.requests + k;
        out = nullptr;
        Status status = renderer->render_cstr(renderer, markdown, &out);
        // Reset before free_string and the next iteration, so neither is refused.
        counter.fail_at = 0;
        // Either outcome is allowed for each k, but success must give the same text, and failure
        // must give out of memory with out left null.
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
    // The copy shares the function pointers but has no state, so the string from std::malloc above
    // goes through the default release and not through the counting hooks.
    Renderer stateless = *renderer;
    stateless.state = nullptr;
    stateless.free_string(&stateless, text);
    // A null string is ignored.
    renderer->free_string(renderer, nullptr);
    AllocatorHooks hooks = counter.hooks();
    // Allocated straight through the hooks, bypassing the renderer, so free_string has to pass the
    // hooks the size; CountingHooks fails the test if it is not 6.
    auto *mine = static_cast<char *>(hooks.allocate(hooks.user, 6));
    std::memcpy(mine, "hello", 6);
    renderer->free_string(renderer, mine);  // released with size 6
    EXPECT_EQ(counter.release_sizes.back(), 6u);
    renderer->destroy(renderer);
    EXPECT_TRUE(counter.live.empty());
}

namespace {

// A source over a text that hands out at most `step` bytes per read.
struct SteppedSource {
    std::string text;
    std::size_t step;
    std::size_t position = 0;

    Source source() { return Source{this, &SteppedSource::read}; }
    static std::size_t read(void *user, void *buffer, std::size_t capacity, int *error) {
        auto *self = static_cast<SteppedSource *>(user);
        *error = 0;
        // step bounds each read; 4096 is longer than kDocument, so the document arrives in one
        // read, and the zero-byte reads after it come with error 0.
        std::size_t count = std::min({capacity, self->step, self->text.size() - self->position});
        std::memcpy(buffer, self->text.data() + self->position, count);
        self->position += count;
        return count;
    }
};

struct TraceCollector {
    std::string bytes;
    int result = 0;
    // The int argument is ignored; a nonzero result lets a test make the trace fail.
    static int emit(void *user, int, const void *data, std::size_t length) {
        auto *self = static_cast<TraceCollector *>(user);
        self->bytes.append(static_cast<const char *>(data), length);
        return self->result;
    }
};

const char *const kDocument =
    "# A heading\n\nA paragraph long enough to wrap at forty columns, with *emphasis*,\n"
    "`code` and a [link](https://example.org).\n\n> quoted text\n\n- one\n- two\n\n"
    "```\ncode block\n```\n\n---\n";

}  // namespace

TEST_F(OneCallTest, FailingSinkGivesSinkWriteFailedAndTheNextDocumentStartsClean) {
    if (!parser_available()) GTEST_SKIP() << "no block parser linked yet";
    create();
    RecordingSink good;
    Sink good_sink = good.sink();
    SteppedSource first{kDocument, 4096};
    Source source = first.source();
    ASSERT_EQ(renderer->render(renderer, &source, &good_sink), STATUS_OK);

    RecordingSink bad;
    bad.result = -1;
    Sink bad_sink = bad.sink();
    SteppedSource second{kDocument, 4096};
    source = second.source();
    EXPECT_EQ(renderer->render(renderer, &source, &bad_sink), STATUS_IO_ERROR);
    EXPECT_STREQ(renderer->last_error(renderer), "sink write failed");
    EXPECT_EQ(bad.writes.size(), 1u);  // the first failure ends the document

    RecordingSink again;
    Sink again_sink = again.sink();
    SteppedSource third{kDocument, 4096};
    source = third.source();
    // Nothing carries over from the failed document: the output matches the first render and the
    // error message is empty again.
    ASSERT_EQ(renderer->render(renderer, &source, &again_sink), STATUS_OK);
    EXPECT_EQ(again.bytes, good.bytes);
    EXPECT_STREQ(renderer->last_error(renderer), "");
}

TEST(OneCallTrace, TraceSeesExactlyWhatTheSinkGotAndCanFailTheRender) {
    if (!parser_available()) GTEST_SKIP() << "no block parser linked yet";
    TraceCollector trace;
    RendererOptions options;
    renderer_options_defaults(&options);
    options.width = 40;
    options.trace = TraceHook{&trace, &TraceCollector::emit};
    Renderer *renderer = nullptr;
    ASSERT_EQ(create_renderer(FORMAT_ANSI, &options, &renderer), STATUS_OK);
    RecordingSink out;
    Sink sink = out.sink();
    SteppedSource input{kDocument, 4096};
    Source source = input.source();
    ASSERT_EQ(renderer->render(renderer, &source, &sink), STATUS_OK);
    EXPECT_FALSE(out.bytes.empty());
    EXPECT_EQ(trace.bytes, out.bytes);

    // A nonzero trace result fails the render with the same status and message as a failing sink,
    // though the sink itself still succeeds.
    trace.result = 1;
    SteppedSource again{kDocument, 4096};
    source = again.source();
    EXPECT_EQ(renderer->render(renderer, &source, &sink), STATUS_IO_ERROR);
    EXPECT_STREQ(renderer->last_error(renderer), "sink write failed");
    renderer->destroy(renderer);
}

TEST(OneCallMemory, RenderCstrIsLeakFreeAndExactUnderEveryAllocationFailure) {
    if (!parser_available()) GTEST_SKIP() << "no block parser linked yet";
    // Runs once with reallocate left out and once with it set, so both hook sets face every
    // refusal.
    for (bool with_reallocate : {false, true}) {
        CountingHooks counter;
        counter.with_reallocate = with_reallocate;
        RendererOptions options;
        renderer_options_defaults(&options);
        options.allocator = counter.hooks();
        options.pool_max_cached = 64;  // keep the pool small so rendering reaches the hooks
        Renderer *renderer = nullptr;
        ASSERT_EQ(create_renderer(FORMAT_ANSI, &options, &renderer), STATUS_OK);
        std::size_t base = counter.requests;
        char *out = nullptr;
        ASSERT_EQ(renderer->render_cstr(renderer, kDocument, &out), STATUS_OK);
        std::string expected = out;
        // The block recorded by the counting hooks must be exactly the text length plus one.
        EXPECT_EQ(counter.live[out], expected.size() + 1);
        renderer->free_string(renderer, out);
        std::size_t used = counter.requests - base;
        ASSERT_GT(used, 1u);
        // Unlike the earlier test, this stops at used, so each k refuses a request that the clean
        // render made.
        for (std::size_t k = 1; k <= used; ++k) {
            counter.fail_at = counter.requests + k;
            out = nullptr;
            Status status = renderer->render_cstr(renderer, kDocument, &out);
            counter.fail_at = 0;
            if (status == STATUS_OK) {
                // Comparing a char pointer with a std::string compares the text.
                EXPECT_EQ(out, expected) << k;
                EXPECT_EQ(counter.live[out], expected.size() + 1);
                renderer->free_string(renderer, out);
            } else {
                EXPECT_EQ(status, STATUS_OUT_OF_MEMORY) << k;
                EXPECT_STREQ(renderer->last_error(renderer), "out of memory") << k;
                EXPECT_EQ(out, nullptr) << k;
            }
        }
        renderer->destroy(renderer);
        EXPECT_TRUE(counter.live.empty());
    }
}
