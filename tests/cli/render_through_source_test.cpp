// The library renderer driven through the tool's source and sink.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "input_source.h"
#include "output_sink.h"
#include "tavlo.h"
#include "subprocess.h"

namespace {

using tavlo_test::read_back;
using tavlo::cli::InputSource;

// Lets the first `allowed` pauses pass, then fails every later one.
struct FailingPause {
    // The number of pause calls that succeed; every call after them returns EIO.
    int allowed;
    int calls = 0;
    // Serves as InputSource's sleep hook, where 0 means the pause went fine. With allowed set to
    // 4, calls 1 to 4 return 0 and call 5 returns EIO.
    static int pause(void *user, const timespec &) {
        auto *self = static_cast<FailingPause *>(user);
        return ++self->calls > self->allowed ? EIO : 0;
    }
};

struct Rendered {
    Status status;
    std::string error;
    std::string out;
};

// Renders `input` with a 40-column boring ANSI renderer into a temporary file. The sink is flushed
// before the file is read back, and last_error is taken before destroy.
Rendered render_with(InputSource &input) {
    RendererOptions options;
    renderer_options_defaults(&options);
    options.width = 40;
    options.boring = 1;
    Renderer *renderer = nullptr;
    EXPECT_EQ(create_renderer(FORMAT_ANSI, &options, &renderer), STATUS_OK);
    std::FILE *out = std::tmpfile();
    const Source source = tavlo::cli::make_source(input);
    tavlo::cli::OutputSink output(out);
    const Sink sink = tavlo::cli::make_sink(output);
    Rendered result;
    result.status = renderer->render(renderer, &source, &sink);
    output.flush();
    result.error = renderer->last_error(renderer);
    renderer->destroy(renderer);
    result.out = read_back(out);
    std::fclose(out);
    return result;
}

const std::string kText = "First paragraph of the document.\n\nSecond paragraph, never read.\n";

TEST(RenderThroughSource, ReadErrorInTheMiddleFailsTheRender) {
    // The fifth pause fails, and the render must then stop with an I/O status before any text of
    // the second paragraph is written.
    FailingPause pause{4};
    InputSource input;
    input.prefix = kText.data();
    input.prefix_length = kText.size();
    input.chunk = 8;
    input.delay = 1.0;
    input.sleep = FailingPause::pause;
    input.sleep_user = &pause;
    const Rendered failed = render_with(input);
    EXPECT_EQ(failed.status, STATUS_IO_ERROR);
    EXPECT_EQ(failed.error, "source read failed");
    EXPECT_EQ(input.error, EIO);
    EXPECT_EQ(failed.out.find("Second"), std::string::npos);
}

TEST(RenderThroughSource, PrefixAndFileRenderLikeOneInput) {
    std::FILE *whole_file = std::tmpfile();
    std::fputs(kText.c_str(), whole_file);
    std::fflush(whole_file);
    std::rewind(whole_file);
    InputSource whole;
    whole.stream = whole_file;
    const Rendered expected = render_with(whole);
    ASSERT_EQ(expected.status, STATUS_OK);
    std::fclose(whole_file);

    // Splits fall at 0, 7, 14 and so on. The prefix is empty at first and later ends inside words,
    // and 5-byte chunks make reads cross from the prefix into the file.
    for (std::size_t split = 0; split <= kText.size(); split += 7) {
        std::FILE *rest = std::tmpfile();
        std::fputs(kText.c_str() + split, rest);
        std::fflush(rest);
        std::rewind(rest);
        InputSource input;
        input.stream = rest;
        input.prefix = kText.data();
        input.prefix_length = split;
        input.chunk = 5;
        const Rendered got = render_with(input);
        EXPECT_EQ(got.status, STATUS_OK);
        EXPECT_EQ(got.out, expected.out) << "split " << split;
        std::fclose(rest);
    }
}

}  // namespace
