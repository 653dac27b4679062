// Hostile input: unmatched openers come out exactly as typed, and long runs
// of them are handled in one pass.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "inline_cases.h"

namespace tavlo::test {
namespace {

// Parameterised by the opener byte under test.
class UnmatchedRuns : public ::testing::TestWithParam<char> {};

TEST_P(UnmatchedRuns, ComeOutAsTyped) {
    // Boring mode strips escape sequences, and width 10000 prevents wrapping. Together they make
    // the output equal the input apart from the final newline.
    RenderSetup setup;
    setup.boring = true;
    setup.width = 10000;
    for (std::size_t n : {1u, 2u, 3u, 4u, 7u, 300u}) {
        // A delimiter run followed by text opens emphasis even across a
        // space ("x * y" styles "y"), so runs are tested at the end of the
        // paragraph and, for the other openers, also before more text.
        const std::string run(n, GetParam());
        const bool delimiter = GetParam() == '*' || GetParam() == '_';
        const std::string text = delimiter ? "x " + run : "x " + run + " y";
        EXPECT_EQ(trim_final_newline(render_paragraph(text, setup)), text) << n;
        // The input is checked both whole and with the per_byte split, and each must give the
        // typed text.
        EXPECT_EQ(trim_final_newline(render_paragraph(text, setup, Split::per_byte)), text) << n;
    }
}

// A 100000-byte run at the default width is wrapped over many lines, so it is checked by counting
// bytes rather than comparing text.
TEST_P(UnmatchedRuns, AHundredThousandInOneParagraphFinish) {
    RenderSetup setup;
    setup.boring = true;
    const std::string run(100000, GetParam());
    const std::string out = render_paragraph("x " + run, setup);
    // Wrapped into lines, but every byte is there and nothing else is.
    std::size_t openers = 0;
    std::size_t others = 0;
    // visible_lines gives the wrapped lines without the newlines between them. The only expected
    // bytes are the opener, 'x' and spaces.
    for (const auto &line : visible_lines(out)) {
        for (char c : line) {
            if (c == GetParam()) {
                ++openers;
            } else if (c != 'x' && c != ' ') {
                ++others;
            }
        }
    }
    EXPECT_EQ(openers, run.size());
    EXPECT_EQ(others, 0u);
}

// gtest parameter names may hold only letters, digits and underscores, so each opener is named by
// its decimal code; for example '[' becomes "byte_91".
INSTANTIATE_TEST_SUITE_P(Openers, UnmatchedRuns, ::testing::Values('[', '<', '&', '*', '`', '_', '('),
                         [](const ::testing::TestParamInfo<char> &info) {
                             return "byte_" + std::to_string(static_cast<int>(info.param));
                         });

TEST(UnmatchedRuns, MixedOpenersComeOutAsTyped) {
    RenderSetup setup;
    setup.boring = true;
    setup.width = 10000;
    // Openers of every kind, doubled and mixed, including a link opener, an entity and a code span
    // that never close, must all come out unchanged.
    const std::string text = "[<&`[<&`[[<<&&`` <a [b ](c &d; `e";
    EXPECT_EQ(trim_final_newline(render_paragraph(text, setup)), text);
}

}  // namespace
}  // namespace tavlo::test

namespace tavlo::test {
namespace {

// A sink that accepts writes_left writes and then refuses every later one.
struct FailingSink {
    int writes_left;
    static int write(void *user, const void *, size_t) {
        auto *self = static_cast<FailingSink *>(user);
        // The post-decrement lets writes 1 to n succeed when writes_left starts at n. The first
        // refused write leaves writes_left at -1, which is how the test knows a failure happened.
        return self->writes_left-- > 0 ? 0 : -1;
    }
};

// Every write position from the first to the 60th is made to fail, with and without osc8. Each
// time, the text is fed one byte per token, with spaces as TOKEN_SPACE, and feeding stops at the
// first non-zero status.
TEST(FailedWrites, StopCleanlyAtEveryWrite) {
    const std::string text =
        "x *a b **c** d* [e *f*](g) ([h](i)). <http://j.invalid/k>, `l m`; n&amp;o &nbsp; p_q "
        "**r [s](#t) u** <v@w.invalid> `x";
    for (bool osc8 : {false, true}) {
        for (int limit = 0; limit < 60; ++limit) {
            RendererOptions options;
            renderer_options_defaults(&options);
            options.width = 12;
            options.osc8 = osc8;
            Renderer *renderer = nullptr;
            ASSERT_EQ(create_renderer(FORMAT_ANSI, &options, &renderer), 0);
            FailingSink failing{limit};
            Sink sink{&failing, FailingSink::write};
            Status status = 0;
            for (char c : text) {
                // The token points at the loop variable c, which is valid only for the duration of
                // this call.
                token tok{c == ' ' ? TOKEN_SPACE : TOKEN_TEXT, &c, 1, 0};
                status = renderer->write_token(renderer, &tok, &sink);
                if (status != 0) break;
            }
            if (status == 0) {
                token end{TOKEN_PARAGRAPH_END, nullptr, 0, 0};
                status = renderer->write_token(renderer, &end, &sink);
            }
            // The paragraph end and finish are sent only while every earlier call has succeeded.
            if (status == 0) status = renderer->finish(renderer, &sink);
            // When a write was refused, the status must be STATUS_IO_ERROR. Limits above the
            // number of writes the text needs refuse nothing, so no status is checked for them.
            if (failing.writes_left < 0) {
                EXPECT_EQ(status, STATUS_IO_ERROR) << limit;
            }
            // The renderer stays usable after a failure.
            char *out = nullptr;
            // A new render into a string must succeed on the same renderer after any failure,
            // which shows no half-written state is left behind.
            EXPECT_EQ(renderer->render_cstr(renderer, "*a* [b](c)", &out), 0);
            if (out != nullptr) renderer->free_string(renderer, out);
            renderer->destroy(renderer);
        }
    }
}

}  // namespace
}  // namespace tavlo::test

namespace tavlo::test {
namespace {

// An allocator that grants a fixed number of allocations. Each call decrements the count, and once
// the count reaches zero every call returns nullptr.
struct LimitedMemory {
    int allocations_left;
    static void *allocate(void *user, size_t size) {
        auto *self = static_cast<LimitedMemory *>(user);
        if (self->allocations_left-- <= 0) return nullptr;
        return std::malloc(size);
    }
    // Frees with std::free and ignores the size passed in.
    static void release(void *, void *block, size_t) { std::free(block); }
};

// The allowance grows from 0 upward. The loop stops after three successful renders or 200
// allowances, whichever comes first.
TEST(FailedAllocations, ReportOutOfMemoryWithoutLeaks) {
    const char *markdown =
        "x *aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa b* "
        "[cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc](dddddddddd"
        "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd) `eeeeeeeeeeeeeeeeeeee"
        "eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee` <http://ffffffffffffff"
        "fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff.invalid> &gggggggggg\n";
    int succeeded = 0;
    for (int limit = 0; limit < 200 && succeeded < 3; ++limit) {
        LimitedMemory memory{limit};
        RendererOptions options;
        renderer_options_defaults(&options);
        options.width = 30;
        options.allocator = AllocatorHooks{&memory, LimitedMemory::allocate, nullptr,
                                           LimitedMemory::release};
        Renderer *renderer = nullptr;
        // Allowances too small for creating the renderer are skipped, because only rendering is
        // under test.
        if (create_renderer(FORMAT_ANSI, &options, &renderer) != 0) continue;
        char *out = nullptr;
        const Status status = renderer->render_cstr(renderer, markdown, &out);
        // A render either succeeds or fails as out of memory with that exact message; no other
        // status is accepted.
        if (status == 0) {
            ++succeeded;
        } else {
            EXPECT_EQ(status, STATUS_OUT_OF_MEMORY) << limit;
            EXPECT_STREQ(renderer->last_error(renderer), "out of memory") << limit;
        }
        // Any output string that was set is freed, whether the render succeeded or failed.
        if (out != nullptr) renderer->free_string(renderer, out);
        renderer->destroy(renderer);
    }
    // Some allowance below 200 must be enough for a full render.
    EXPECT_GT(succeeded, 0);
}

}  // namespace
}  // namespace tavlo::test
