// Failures during a table render: every refused allocation gives status 2
// and leaks nothing; every failed write gives status 3.
#include <gtest/gtest.h>

#include <string>

#include "../core/counting_hooks.h"
#include "recording_renderer.h"
#include "table_harness.h"

using namespace table_test;

namespace {

// The document is a paragraph, an aligned table whose cells hold emphasis, a link, a code span
// with "|" and an entity, a short row of wide characters, then a quoted table, so one render runs
// through many allocation paths.
const std::string kDocument =
    lines({"para", "| Name | Description | Qty |", "|:--|:-:|--:|",
           "| apple | a *round* fruit that grows on [trees](http://e.com) | 3 |",
           "| kiwi | `small|ish` x&nbsp;y | 12 |", "| 名前 | 説明 |", "", "> | q |", "> |---|", "> | r |"});

struct Attempt {
    Status status;
    // True when the hooks counted at least fail_at requests, so the refused request was reached;
    // when false, the run finished without it.
    bool refused;  // the refusal was reached
};

// Renders kDocument at width 30 in reads of 5 bytes with the fail_at-th allocation request
// refused; whether creation or rendering fails, no block may stay live afterwards.
Attempt render_refusing(std::size_t fail_at, int buffer) {
    CountingHooks hooks;
    hooks.fail_at = fail_at;
    RendererOptions options;
    renderer_options_defaults(&options);
    options.width = 30;
    options.table_buffer = buffer;
    options.allocator = hooks.hooks();
    options.pool_max_cached = 1;  // every release reaches the hooks
    Renderer *renderer = nullptr;
    // If creation itself fails, rendering is skipped and the creation status is the one returned.
    Attempt attempt{create_renderer(FORMAT_ANSI, &options, &renderer), false};
    if (attempt.status == STATUS_OK) {
        tavlo::test::ChunkedSource chunks{kDocument, 5};
        const Source source = chunks.source();
        const Sink sink = tavlo::test::discard_sink();
        attempt.status = renderer->render(renderer, &source, &sink);
        renderer->destroy(renderer);
    }
    attempt.refused = hooks.requests >= fail_at;
    EXPECT_TRUE(hooks.live.empty()) << hooks.live.size() << " blocks leaked, failing at " << fail_at;
    return attempt;
}

// For each buffering mode, fail_at rises from 1 until a run never reaches the refusal; that run
// must succeed and ends the loop, and every earlier run must report out of memory.
TEST(TableFailures, EveryRefusedAllocationGivesOutOfMemory) {
    for (const int buffer : {TABLE_BUFFER_FULL, TABLE_BUFFER_ROW}) {
        for (std::size_t fail_at = 1;; ++fail_at) {
            const Attempt attempt = render_refusing(fail_at, buffer);
            if (!attempt.refused) {
                EXPECT_EQ(attempt.status, STATUS_OK);
                break;
            }
            EXPECT_EQ(attempt.status, STATUS_OUT_OF_MEMORY) << "failing at " << fail_at;
        }
    }
}

// A sink that fails on exactly the fail_at-th write and counts every call, so writes made after
// the failure show up in calls.
struct FailingSink {
    int fail_at;
    int calls = 0;
    static int write(void *user, const void *, std::size_t) {
        auto &self = *static_cast<FailingSink *>(user);
        return ++self.calls == self.fail_at ? -1 : 0;
    }
};

// Same scan over write failures: each failing run must report an I/O error with its message and
// make no write after the failed one; the first run whose writes never reach fail_at must succeed.
TEST(TableFailures, EveryFailedWriteGivesIoError) {
    for (const int buffer : {TABLE_BUFFER_FULL, TABLE_BUFFER_ROW}) {
        for (int fail_at = 1;; ++fail_at) {
            RendererOptions options;
            renderer_options_defaults(&options);
            options.table_buffer = buffer;
            Renderer *renderer = nullptr;
            ASSERT_EQ(create_renderer(FORMAT_ANSI, &options, &renderer), STATUS_OK);
            FailingSink failing{fail_at};
            tavlo::test::ChunkedSource chunks{kDocument, 0};
            const Source source = chunks.source();
            const Sink sink{&failing, FailingSink::write};
            const Status status = renderer->render(renderer, &source, &sink);
            // Copied into a string before destroy, while the renderer still exists.
            const std::string error = renderer->last_error(renderer);
            renderer->destroy(renderer);
            if (failing.calls < fail_at) {
                EXPECT_EQ(status, STATUS_OK);
                break;
            }
            EXPECT_EQ(status, STATUS_IO_ERROR) << "failing write " << fail_at;
            EXPECT_EQ(error, "sink write failed");
            EXPECT_EQ(failing.calls, fail_at) << "writes after the failure";
        }
    }
}

}  // namespace
