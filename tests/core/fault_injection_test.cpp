// Faults injected into a full render of a document that uses every
// construct: memory refused at each allocation in turn, the sink failing at
// each write in turn, the source failing at each read in turn. Every fault
// must end the render with its own status and message, leak nothing, leave
// no escape sequence cut in what was written, and leave the renderer ready
// for the next document. Terminal output that stops early ends closed: the
// renderer adds what closes its open hyperlink and style, unless the sink
// itself failed (it is not written again).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "counting_hooks.h"
#include "output_safety.h"
#include "sgr_runs.h"
#include "tavlo.h"

namespace {

const char kDocument[] =
    "---\ntitle: t\n---\n"
    "# Heading with *em* and **strong**\n\n"
    "Text with `code span`, a [link](http://example.com/path?q=1) and [*styled*](u).\n"
    "An <http://host.invalid/p> and <user@host.invalid>, ([paren](u)) and [a](#top).\n"
    "Escapes \\* &amp; &nbsp; and a long-url-like/word.with/many/parts/that/wraps/around\n\n"
    "> quoted *text*\n> > nested quote\n\n"
    "- item one\n- [ ] task\n  - nested\n\n1. first\n2. second\n\n"
    "***\n\n    indented code\n\n```c\nfenced\tcode\n```\n\n"
    "| a | b |\n|---|:-:|\n| *x* | `y` |\n\n"
    "```tvl-horizontal-bar-chart\nalpha, 3\nbeta, 5\n```\n\n"
    "Last paragraph.\n";

struct Variant {
    const char *name;
    int32_t format;
    int32_t boring;
    int32_t osc8;
    int32_t width;
};

const Variant kVariants[] = {
    {"styled", FORMAT_ANSI, 0, 0, 30},
    {"boring with hyperlinks", FORMAT_ANSI, 1, 1, 24},
    {"html", FORMAT_HTML, 0, 1, 80},
};

// A source over the document that fails at its fail_at-th read (1-based).
struct Reads {
    const char *text;
    std::size_t length;
    std::size_t position = 0;
    int calls = 0;
    int fail_at = 0;

    Source source() { return Source{this, &Reads::read}; }
    static std::size_t read(void *user, void *buffer, std::size_t capacity, int *error) {
        auto *self = static_cast<Reads *>(user);
        if (++self->calls == self->fail_at) {
            *error = 5;
            return 0;
        }
        // Small reads, so that a failure can fall anywhere.
        std::size_t n = std::min<std::size_t>({capacity, 64, self->length - self->position});
        std::memcpy(buffer, self->text + self->position, n);
        self->position += n;
        return n;
    }
};

// A sink that fails at its fail_at-th write (1-based) and keeps what it got.
struct Writes {
    std::string bytes;
    int calls = 0;
    int fail_at = 0;

    Sink sink() { return Sink{this, &Writes::write}; }
    static int write(void *user, const void *data, std::size_t length) {
        auto *self = static_cast<Writes *>(user);
        if (++self->calls == self->fail_at) return -1;
        self->bytes.append(static_cast<const char *>(data), length);
        return 0;
    }
};

struct Outcome {
    Status status;
    std::string error;
    std::string output;
    std::string output_after;  // a second, unhindered render with the same renderer
};

class FaultInjection : public ::testing::TestWithParam<Variant> {
protected:
    // Renders the document with the faults given (0: none), then once more
    // without any, and destroys the renderer; checks that nothing leaked.
    Outcome render(std::size_t refuse_request, int fail_write, int fail_read) {
        const Variant &v = GetParam();
        CountingHooks hooks;
        RendererOptions options;
        renderer_options_defaults(&options);
        options.width = v.width;
        options.boring = v.boring;
        options.osc8 = v.osc8;
        options.allocator = hooks.hooks();
        Renderer *renderer = nullptr;
        EXPECT_EQ(create_renderer(v.format, &options, &renderer), STATUS_OK);
        if (refuse_request != 0) hooks.fail_at = hooks.requests + refuse_request;
        requests_at_start = hooks.requests;

        Outcome outcome;
        Reads reads{kDocument, std::strlen(kDocument)};
        reads.fail_at = fail_read;
        Writes writes;
        writes.fail_at = fail_write;
        const Source source = reads.source();
        const Sink sink = writes.sink();
        outcome.status = renderer->render(renderer, &source, &sink);
        outcome.error = renderer->last_error(renderer);
        outcome.output = writes.bytes;
        requests = hooks.requests - requests_at_start;
        write_calls = writes.calls;
        read_calls = reads.calls;

        Reads again{kDocument, std::strlen(kDocument)};
        Writes clean;
        const Source source_again = again.source();
        const Sink sink_again = clean.sink();
        EXPECT_EQ(renderer->render(renderer, &source_again, &sink_again), STATUS_OK);
        outcome.output_after = clean.bytes;
        renderer->destroy(renderer);
        EXPECT_TRUE(hooks.live.empty()) << hooks.live.size() << " blocks leaked";
        return outcome;
    }

    // `closed`: the output must end with no style or hyperlink open.
    void expect_sound_output(const Outcome &outcome, const std::string &baseline, const std::string &what,
                             bool closed = true) {
        EXPECT_EQ(outcome.output_after, baseline) << what << ": the next document differs";
        std::string_view written = outcome.output;
        // What closes an open hyperlink and style follows the written start.
        for (std::string_view closing : {"\x1b[0m", "\x1b]8;;\x1b\\"}) {
            if (baseline.compare(0, written.size(), written) != 0 && written.ends_with(closing)) {
                written.remove_suffix(closing.size());
            }
        }
        EXPECT_EQ(baseline.compare(0, written.size(), written), 0)
            << what << ": what was written is not the start of the full output";
        if (GetParam().format == FORMAT_ANSI) {
            EXPECT_EQ(tavlo::test::terminal_output_fault(outcome.output), "") << what;
            // What a terminal would apply to text written after the output.
            const tavlo::test::SgrRun next = tavlo::test::sgr_runs(outcome.output + "x").back();
            if (closed) {
                EXPECT_TRUE(next.style.empty() && next.link.empty())
                    << what << ": ends inside " << tavlo::test::show_escapes(next.style) << " " << next.link;
            }
        }
    }

    std::size_t requests_at_start = 0;
    std::size_t requests = 0;
    int write_calls = 0;
    int read_calls = 0;
};

}  // namespace

TEST_P(FaultInjection, EveryRefusedAllocationEndsTheRenderAsOutOfMemory) {
    const Outcome baseline = render(0, 0, 0);
    ASSERT_EQ(baseline.status, STATUS_OK) << baseline.error;
    const std::size_t total = requests;
    ASSERT_GT(total, 0u);
    for (std::size_t k = 1; k <= total; ++k) {
        const Outcome outcome = render(k, 0, 0);
        const std::string what = "allocation " + std::to_string(k) + " of " + std::to_string(total);
        EXPECT_EQ(outcome.status, STATUS_OUT_OF_MEMORY) << what << ": " << outcome.error;
        EXPECT_EQ(outcome.error, "out of memory") << what;
        expect_sound_output(outcome, baseline.output, what);
    }
}

TEST_P(FaultInjection, EveryFailedWriteEndsTheRenderAsAnIoError) {
    const Outcome baseline = render(0, 0, 0);
    ASSERT_EQ(baseline.status, STATUS_OK) << baseline.error;
    const int total = write_calls;
    for (int k = 1; k <= total; ++k) {
        const Outcome outcome = render(0, k, 0);
        const std::string what = "write " + std::to_string(k) + " of " + std::to_string(total);
        EXPECT_EQ(outcome.status, STATUS_IO_ERROR) << what << ": " << outcome.error;
        EXPECT_EQ(outcome.error, "sink write failed") << what;
        expect_sound_output(outcome, baseline.output, what, false);
    }
}

TEST_P(FaultInjection, EveryFailedReadEndsTheRenderAsAnIoError) {
    const Outcome baseline = render(0, 0, 0);
    ASSERT_EQ(baseline.status, STATUS_OK) << baseline.error;
    const int total = read_calls;
    for (int k = 1; k <= total; ++k) {
        const Outcome outcome = render(0, 0, k);
        const std::string what = "read " + std::to_string(k) + " of " + std::to_string(total);
        EXPECT_EQ(outcome.status, STATUS_IO_ERROR) << what << ": " << outcome.error;
        EXPECT_EQ(outcome.error, "source read failed") << what;
        expect_sound_output(outcome, baseline.output, what);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, FaultInjection, ::testing::ValuesIn(kVariants),
                         [](const ::testing::TestParamInfo<Variant> &info) {
                             std::string name = info.param.name;
                             for (char &c : name) {
                                 if (c == ' ') c = '_';
                             }
                             return name;
                         });

namespace {

// Coloured code fed to a push parser a few bytes at a time: every token goes
// through write_token, and long code lines make the gathered line and its
// colours grow.
struct StreamedRun {
    Status status = STATUS_OK;
    std::string error;
    std::string output;
    std::size_t requests = 0;
};

StreamedRun stream_coloured_code(std::size_t refuse_request) {
    static const std::string document = "Some *text* and a long-word-" + std::string(200, 'w') +
                                        "\n\n```c\nint x = 1; /* " + std::string(300, 'c') +
                                        " */\nreturn x;\n```\n";
    CountingHooks hooks;
    RendererOptions options;
    renderer_options_defaults(&options);
    options.width = 40;
    options.allocator = hooks.hooks();
    Renderer *renderer = nullptr;
    EXPECT_EQ(create_renderer(FORMAT_ANSI, &options, &renderer), STATUS_OK);
    EXPECT_EQ(set_code_highlight(renderer, 1), STATUS_OK);
    Writes writes;
    const Sink sink = writes.sink();
    const std::size_t start = hooks.requests;
    if (refuse_request != 0) hooks.fail_at = start + refuse_request;

    StreamedRun run;
    PushParser *parser = nullptr;
    run.status = create_push_parser(renderer, &sink, &parser);
    for (std::size_t at = 0; run.status == STATUS_OK && at < document.size(); at += 7) {
        run.status = parser->feed(parser, document.data() + at, std::min<std::size_t>(7, document.size() - at));
    }
    if (run.status == STATUS_OK) run.status = parser->end(parser);
    run.error = renderer->last_error(renderer);
    if (parser != nullptr) {
        EXPECT_EQ(std::string(parser->last_error(parser)), run.error);
        parser->destroy(parser);
    }
    run.output = writes.bytes;
    run.requests = hooks.requests - start;
    renderer->destroy(renderer);
    EXPECT_TRUE(hooks.live.empty()) << hooks.live.size() << " blocks leaked";
    return run;
}

}  // namespace

TEST(StreamedFaultInjection, EveryRefusedAllocationInColouredCodeIsOutOfMemory) {
    if (!code_highlight_built_in()) GTEST_SKIP() << "this build has no code-colouring engine";
    const StreamedRun baseline = stream_coloured_code(0);
    ASSERT_EQ(baseline.status, STATUS_OK) << baseline.error;
    ASSERT_GT(baseline.requests, 0u);
    for (std::size_t k = 1; k <= baseline.requests; ++k) {
        const StreamedRun run = stream_coloured_code(k);
        const std::string what = "allocation " + std::to_string(k) + " of " + std::to_string(baseline.requests);
        EXPECT_EQ(run.status, STATUS_OUT_OF_MEMORY) << what << ": " << run.error;
        EXPECT_EQ(run.error, "out of memory") << what;
        EXPECT_EQ(baseline.output.compare(0, run.output.size(), run.output), 0)
            << what << ": what was written is not the start of the full output";
    }
}
