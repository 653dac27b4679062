/*
 * Follows the renderer from options to destroy: defaulting and normalising options, refusing bad
 * arguments, the instance state that create_renderer builds, the HTML title, failure recording and
 * calls with missing objects. Tests read InstanceState fields directly through renderer->state and
 * call emitter helpers such as scratch_append and record_failure on it. RendererPtr destroys each
 * renderer at scope end, so a test that destroys one itself sets the pointer to null. Allocation
 * is checked with CountingHooks, both by totals after use and by refusing each creation request in
 * turn.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "core/emitter.h"
#include "counting_hooks.h"
#include "renderer/instance_state.h"
#include "themes/themes.h"

using namespace tavlo;

namespace {

// Owns one renderer and destroys it when it leaves scope. Some tests point renderer at other
// memory before a create call that should fail, and rely on that call setting it back to null.
struct RendererPtr {
    Renderer *renderer = nullptr;
    ~RendererPtr() {
        if (renderer) renderer->destroy(renderer);
    }
    // Reaches the state behind the public handle, and is valid only once a renderer exists.
    InstanceState &state() { return *renderer->state; }
};

RendererOptions defaults() {
    RendererOptions options;
    renderer_options_defaults(&options);
    return options;
}

}  // namespace

TEST(RendererOptionsDefaults, WidthContentWidthAndThemeOnly) {
    RendererOptions options;
    // Every byte starts as 0x5a, so any field the defaults leave alone keeps that pattern and
    // fails the comparison.
    std::memset(&options, 0x5a, sizeof options);
    renderer_options_defaults(&options);
    EXPECT_EQ(options.width, 80);
    EXPECT_EQ(options.html_content_width, 96.0);
    EXPECT_STREQ(options.theme, "default");
    RendererOptions zero;
    std::memset(&zero, 0, sizeof zero);
    zero.width = 80;
    zero.html_content_width = 96.0;
    zero.theme = options.theme;
    // Comparing the whole struct, padding included, requires the defaults to zero every byte apart
    // from width, content width and the theme pointer.
    EXPECT_EQ(std::memcmp(&zero, &options, sizeof zero), 0);
    // A null options pointer must not crash.
    renderer_options_defaults(nullptr);
}

TEST(CreateRenderer, NormalisesWidthAndContentWidth) {
    struct Case {
        int32_t width;
        double content;
        int32_t want_width;
        double want_content;
    } cases[] = {
        {0, -5.0, 80, 96.0},   {-3, 0.0, 80, 96.0},  {1, NAN, 1, 96.0},
        {132, 50.5, 132, 50.5}, {INT32_MIN, -INFINITY, 80, 96.0},
        // Wider than a page can be shown: the widest content column.
        {80, 1000.0, 80, 1000.0}, {80, 1000.4, 80, 1000.0}, {80, 1e300, 80, 1000.0},
        {80, INFINITY, 80, 1000.0},
    };
    // Width 0 or below becomes 80. A content width that is zero, negative, NaN or minus infinity
    // becomes 96, and one above 1000, infinity included, is clamped to 1000, so 1000.4 gives
    // 1000.0. Width 1 and content 50.5 are kept. Both formats normalise alike.
    for (auto c : cases) {
        for (int32_t format : {FORMAT_ANSI, FORMAT_HTML}) {
            RendererOptions options = defaults();
            options.width = c.width;
            options.html_content_width = c.content;
            RendererPtr r;
            ASSERT_EQ(create_renderer(format, &options, &r.renderer), STATUS_OK) << c.width;
            EXPECT_EQ(r.state().options.width, c.want_width);
            EXPECT_EQ(r.state().options.html_content_width, c.want_content);
        }
    }
}

TEST(CreateRenderer, RefusesBadArguments) {
    struct Case {
        const char *what;
        int32_t format;
        std::function<void(RendererOptions &)> change;
        Status want;
    } cases[] = {
        {"margins fill the width (ANSI)", FORMAT_ANSI,
         [](RendererOptions &o) { o.width = 20; o.margin_left = 10; o.margin_right = 10; }, 1},
        {"margins fill the width (HTML)", FORMAT_HTML,
         [](RendererOptions &o) { o.width = 20; o.margin_left = 10; o.margin_right = 10; }, 0},
        {"one column left", FORMAT_ANSI,
         [](RendererOptions &o) { o.width = 20; o.margin_left = 9; o.margin_right = 10; }, 0},
        {"huge margins do not overflow", FORMAT_ANSI,
         [](RendererOptions &o) { o.margin_left = INT32_MAX; o.margin_right = INT32_MAX; }, 1},
        {"margins against the defaulted width", FORMAT_ANSI,
         [](RendererOptions &o) { o.width = 0; o.margin_left = 80; }, 1},
        {"negative left margin", FORMAT_ANSI, [](RendererOptions &o) { o.margin_left = -1; }, 1},
        {"negative right margin", FORMAT_ANSI, [](RendererOptions &o) { o.margin_right = -1; }, 1},
        {"negative margin in HTML", FORMAT_HTML, [](RendererOptions &o) { o.margin_left = -1; }, 1},
        {"unknown theme", FORMAT_ANSI, [](RendererOptions &o) { o.theme = "neon"; }, 1},
        {"theme with a trailing space", FORMAT_HTML, [](RendererOptions &o) { o.theme = "nord "; }, 1},
        {"theme in capitals", FORMAT_ANSI, [](RendererOptions &o) { o.theme = "DRACULA"; }, 0},
        {"no theme", FORMAT_ANSI, [](RendererOptions &o) { o.theme = nullptr; }, 0},
        {"format 2", 2, [](RendererOptions &) {}, 1},
        {"format -1", -1, [](RendererOptions &) {}, 1},
        {"table buffer mode 2", FORMAT_ANSI, [](RendererOptions &o) { o.table_buffer = 2; }, 1},
        {"table wire mode 3", FORMAT_ANSI, [](RendererOptions &o) { o.table_wire = 3; }, 1},
        {"table wire mode -1", FORMAT_ANSI, [](RendererOptions &o) { o.table_wire = -1; }, 1},
    };
    // ANSI needs at least one column between its margins, so width 20 with 10 + 10 is refused and
    // 9 + 10 is accepted, while HTML accepts 10 + 10. Two margins of INT32_MAX must be refused
    // without their sum wrapping. Width 0 is defaulted to 80 before margins are checked. Theme
    // names match ignoring case but not a trailing space, and a null theme is accepted.
    for (auto &c : cases) {
        RendererOptions options = defaults();
        c.change(options);
        RendererPtr r;
        r.renderer = reinterpret_cast<Renderer *>(&options);  // must be cleared on failure
        EXPECT_EQ(create_renderer(c.format, &options, &r.renderer), c.want) << c.what;
        // On success the destructor destroys the new renderer, so on failure it must find null and
        // not the address of options.
        if (c.want != STATUS_OK) {
            EXPECT_EQ(r.renderer, nullptr) << c.what;
        }
    }
    // Null options together with a null out pointer are refused.
    EXPECT_EQ(create_renderer(FORMAT_ANSI, nullptr, nullptr), STATUS_INVALID_ARGUMENT);
}

TEST(CreateRenderer, NoOptionsMeansDefaults) {
    RendererPtr r;
    // Null options act like renderer_options_defaults: width 80, the default theme and an empty
    // error text.
    ASSERT_EQ(create_renderer(FORMAT_ANSI, nullptr, &r.renderer), STATUS_OK);
    EXPECT_EQ(r.state().options.width, 80);
    EXPECT_EQ(r.state().working_width, 80);
    EXPECT_EQ(r.state().theme, find_theme("default"));
    EXPECT_STREQ(r.renderer->last_error(r.renderer), "");
}

TEST(CreateRenderer, RightMarginComesOffTheWorkingWidthForAnsiOnly) {
    struct Case {
        int32_t format, width, left, right, want;
    } cases[] = {
        {FORMAT_ANSI, 80, 0, 4, 76}, {FORMAT_ANSI, 80, 3, 0, 80}, {FORMAT_ANSI, 30, 5, 10, 20},
        {FORMAT_HTML, 80, 0, 4, 80}, {FORMAT_ANSI, 0, 0, 79, 1},
    };
    // For ANSI only, the working width is the width less the right margin, and the left margin
    // does not reduce it. For ANSI, 30, 5, 10 it is 30 - 10 = 20, and width 0 defaults to 80,
    // which less 79 leaves 1.
    for (auto c : cases) {
        RendererOptions options = defaults();
        options.width = c.width;
        options.margin_left = c.left;
        options.margin_right = c.right;
        RendererPtr r;
        ASSERT_EQ(create_renderer(c.format, &options, &r.renderer), STATUS_OK);
        EXPECT_EQ(r.state().working_width, c.want) << c.width << " " << c.right;
        // The stored options keep the right margin as given.
        EXPECT_EQ(r.state().options.margin_right, c.right);
    }
}

TEST(CreateRenderer, StateKeepsItsOwnCopyAndAllocatesThroughThePool) {
    // A mixed-case name in a writable array, so the test can overwrite it after creation.
    char theme[] = "Nord";
    RendererOptions options = defaults();
    options.theme = theme;
    RendererPtr r;
    ASSERT_EQ(create_renderer(FORMAT_ANSI, &options, &r.renderer), STATUS_OK);
    std::memset(theme, 'x', 4);  // the caller's text may change or go away
    InstanceState &state = r.state();
    // The state holds its own lower-cased copy, which still reads "nord" after the caller's array
    // became "xxxx".
    EXPECT_STREQ(state.options.theme, "nord");
    EXPECT_EQ(state.theme, find_theme("nord"));
    // The stored allocator's user pointer is the emitter's pool, so allocations made with the
    // stored options pass through the pool.
    EXPECT_EQ(state.options.allocator.user, &state.emitter.pool);
    EXPECT_EQ(state.emitter.pool.max_cached, kDefaultPoolMaxCached);
    EXPECT_EQ(state.emitter.pool.max_block, kDefaultPoolMaxBlock);
    EXPECT_EQ(state.format, FORMAT_ANSI);
    // The emission buffer: 128 bytes from the pool, growable up to 8192.
    EXPECT_EQ(state.emitter.scratch.capacity, 128u);
    EXPECT_EQ(state.emitter.scratch.maximum, 8192u);
    EXPECT_TRUE(state.emitter.scratch.owned && state.emitter.scratch.growable && state.emitter.scratch.pooled);
    EXPECT_FALSE(state.emitter.scratch.fixed);
    // The pool records a 128-byte capacity for the scratch block, so the block came from the pool.
    EXPECT_EQ(pool_block_capacity(state.emitter.scratch.data), 128u);
}

TEST(CreateRenderer, ScratchSettingsAreHonoured) {
    RendererOptions options = defaults();
    // An initial size above the maximum is cut to the maximum, so both read 600.
    options.scratch_initial = 1000;
    options.scratch_maximum = 600;
    RendererPtr r;
    ASSERT_EQ(create_renderer(FORMAT_ANSI, &options, &r.renderer), STATUS_OK);
    EXPECT_EQ(r.state().emitter.scratch.capacity, 600u);
    EXPECT_EQ(r.state().emitter.scratch.maximum, 600u);

    char mine[40];
    options = defaults();
    options.scratch_buffer = mine;
    // A caller's 40-byte array marked fixed becomes the scratch buffer itself.
    options.scratch_capacity = sizeof mine;
    options.scratch_fixed = 1;
    RendererPtr fixed;
    ASSERT_EQ(create_renderer(FORMAT_ANSI, &options, &fixed.renderer), STATUS_OK);
    EXPECT_EQ(fixed.state().emitter.scratch.data, mine);
    // Exactly 40 bytes fit and one more is refused, and the buffer is never swapped for a larger
    // one.
    EXPECT_EQ(scratch_append(fixed.state().emitter, std::string(40, 'a').data(), 40), Result::ok);
    EXPECT_EQ(scratch_append(fixed.state().emitter, "b", 1), Result::failed);
    EXPECT_EQ(fixed.state().emitter.scratch.data, mine);
}

// Every byte obtained from the caller's hooks is given back, each with its
// size, after any amount of use; a failure at any allocation leaks nothing.
TEST(CreateRenderer, GivesBackEveryByteAndSurvivesEveryAllocationFailure) {
    // Runs with and without a reallocate hook, for both formats.
    for (bool with_reallocate : {false, true}) {
        for (int32_t format : {FORMAT_ANSI, FORMAT_HTML}) {
            std::size_t needed = 0;
            {
                CountingHooks counter;
                counter.with_reallocate = with_reallocate;
                RendererOptions options = defaults();
                options.allocator = counter.hooks();
                Renderer *renderer = nullptr;
                ASSERT_EQ(create_renderer(format, &options, &renderer), STATUS_OK);
                // The number of allocation requests that creation alone makes, each of which is
                // refused in turn below.
                needed = counter.requests;
                if (format == FORMAT_HTML) {
                    // Use after creation, an HTML title and a 3000-byte append past the 128-byte
                    // initial scratch, means destroy must also return blocks obtained after
                    // creation.
                    ASSERT_EQ(set_html_title(renderer, "A title"), STATUS_OK);
                }
                ASSERT_EQ(scratch_append(renderer->state->emitter, std::string(3000, 'x').data(), 3000), Result::ok);
                renderer->destroy(renderer);
                EXPECT_TRUE(counter.live.empty());
                // Equal byte totals mean each block came back with the size it was obtained with.
                EXPECT_EQ(counter.bytes_obtained, counter.bytes_returned);
            }
            ASSERT_GE(needed, 2u);
            // Refusing request k, for every k up to needed, must make creation return
            // STATUS_OUT_OF_MEMORY with no block left live.
            for (std::size_t k = 1; k <= needed; ++k) {
                CountingHooks counter;
                counter.with_reallocate = with_reallocate;
                counter.fail_at = k;
                RendererOptions options = defaults();
                options.allocator = counter.hooks();
                // The out pointer starts as garbage and must be set to null when creation fails.
                Renderer *renderer = reinterpret_cast<Renderer *>(&counter);
                EXPECT_EQ(create_renderer(format, &options, &renderer), STATUS_OUT_OF_MEMORY) << k;
                EXPECT_EQ(renderer, nullptr);
                EXPECT_TRUE(counter.live.empty()) << k;
            }
        }
    }
}

TEST(SetHtmlTitle, ReplacesRemovesAndRefusesAnsi) {
    RendererPtr ansi;
    ASSERT_EQ(create_renderer(FORMAT_ANSI, nullptr, &ansi.renderer), STATUS_OK);
    // ANSI renderers take no title, so the call is refused and nothing is stored.
    EXPECT_EQ(set_html_title(ansi.renderer, "Title"), STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(ansi.state().html.title, nullptr);
    EXPECT_EQ(set_html_title(nullptr, "Title"), STATUS_INVALID_ARGUMENT);

    RendererPtr html;
    ASSERT_EQ(create_renderer(FORMAT_HTML, nullptr, &html.renderer), STATUS_OK);
    EXPECT_EQ(set_html_title(html.renderer, "First"), STATUS_OK);
    // A second title replaces the first, and title_length counts the 12 bytes of "Second title".
    EXPECT_EQ(set_html_title(html.renderer, "Second title"), STATUS_OK);
    EXPECT_STREQ(html.state().html.title, "Second title");
    EXPECT_EQ(html.state().html.title_length, 12u);
    // An empty title is stored as an empty string, not removed.
    EXPECT_EQ(set_html_title(html.renderer, ""), STATUS_OK);
    EXPECT_STREQ(html.state().html.title, "");
    // A null title removes any stored title and resets the length to 0.
    EXPECT_EQ(set_html_title(html.renderer, nullptr), STATUS_OK);
    EXPECT_EQ(html.state().html.title, nullptr);
    EXPECT_EQ(html.state().html.title_length, 0u);
}

TEST(SetHtmlTitle, ControlsAndMalformedBytesInTheTitleAreMadeVisible) {
    RendererPtr html;
    ASSERT_EQ(create_renderer(FORMAT_HTML, nullptr, &html.renderer), STATUS_OK);
    // The stored title differs from the input, because control bytes and malformed bytes are each
    // replaced by the multi-byte sequences in expected.
    EXPECT_EQ(set_html_title(html.renderer, "a\x1b]0;b\x07\xC2\x9B\xFF"), STATUS_OK);
    const std::string expected = "a\xE2\x90\x9B]0;b\xE2\x90\x87\xEF\xBF\xBD\xEF\xBF\xBD";
    EXPECT_EQ(std::string(html.state().html.title), expected);
    // title_length counts the bytes after replacement, so it exceeds the input's length.
    EXPECT_EQ(html.state().html.title_length, expected.size());
}

TEST(SetHtmlTitle, FailedCopyKeepsThePreviousTitle) {
    CountingHooks counter;
    RendererOptions options = defaults();
    options.allocator = counter.hooks();
    options.pool_max_cached = 1;  // nothing worth caching: every title is fresh memory
    RendererPtr html;
    ASSERT_EQ(create_renderer(FORMAT_HTML, &options, &html.renderer), STATUS_OK);
    ASSERT_EQ(set_html_title(html.renderer, "Kept"), STATUS_OK);
    // Refuses the next request, which copying the new title must make because the pool caches
    // nothing.
    counter.fail_at = counter.requests + 1;
    EXPECT_EQ(set_html_title(html.renderer, "Lost"), STATUS_OUT_OF_MEMORY);
    // The old title stays in place when copying the new one fails.
    EXPECT_STREQ(html.state().html.title, "Kept");
    html.renderer->destroy(html.renderer);
    // The renderer is destroyed here, before counter's live set is checked, and nulled so
    // RendererPtr does not destroy it again.
    html.renderer = nullptr;
    EXPECT_TRUE(counter.live.empty());
}

TEST(Finish, FreshAnsiRendererWritesNothing) {
    RendererPtr r;
    ASSERT_EQ(create_renderer(FORMAT_ANSI, nullptr, &r.renderer), STATUS_OK);
    RecordingSink out;
    Sink sink = out.sink();
    // With no tokens between begin and finish, an ANSI renderer makes no sink write at all.
    EXPECT_EQ(begin(r.renderer, &sink), STATUS_OK);
    EXPECT_EQ(r.renderer->finish(r.renderer, &sink), STATUS_OK);
    EXPECT_TRUE(out.writes.empty());
}

TEST(WriteToken, TextKindsNeedTextWhenTheyHaveALength) {
    RendererPtr r;
    ASSERT_EQ(create_renderer(FORMAT_ANSI, nullptr, &r.renderer), STATUS_OK);
    RecordingSink out;
    Sink sink = out.sink();
    // For kinds that carry text, a zero length needs no text, while a non-zero length with null
    // text is refused.
    for (int32_t kind : {TOKEN_TEXT, TOKEN_SPACE, TOKEN_CODE_TEXT, TOKEN_CHART}) {
        token empty{kind, nullptr, 0, 0};
        EXPECT_EQ(r.renderer->write_token(r.renderer, &empty, &sink), STATUS_OK) << kind;
        token missing{kind, nullptr, 3, 0};
        EXPECT_EQ(r.renderer->write_token(r.renderer, &missing, &sink), STATUS_INVALID_ARGUMENT);
        EXPECT_STREQ(r.renderer->last_error(r.renderer), "text token missing text");
    }
    // An unknown kind and a rule are accepted with null text and a non-zero length, because
    // neither needs its text.
    token unknown{42, nullptr, 7, 0};
    EXPECT_EQ(r.renderer->write_token(r.renderer, &unknown, &sink), STATUS_OK);
    token rule{TOKEN_RULE, nullptr, 5, 0};
    EXPECT_EQ(r.renderer->write_token(r.renderer, &rule, &sink), STATUS_OK);
}

// The failure recorded where it happened decides the status; a text
// recorded without a status is kept with status 3.
TEST(FailWrite, RecordedFailureDecidesTheStatus) {
    struct Case {
        Status recorded_status;  // STATUS_OK: the text alone is recorded
        const char *recorded;
        Status want;
        const char *message;
    } cases[] = {
        {STATUS_OUT_OF_MEMORY, "out of memory", STATUS_OUT_OF_MEMORY, "out of memory"},
        {STATUS_OUT_OF_MEMORY, kScratchFullMessage, STATUS_OUT_OF_MEMORY, kScratchFullMessage},
        {STATUS_OK, "chart data too long", STATUS_IO_ERROR, "chart data too long"},
        {STATUS_OK, "", STATUS_IO_ERROR, "sink write failed"},
    };
    for (auto c : cases) {
        RendererPtr r;
        ASSERT_EQ(create_renderer(FORMAT_HTML, nullptr, &r.renderer), STATUS_OK);
        InstanceState &state = r.state();
        // Sets up a document that looks under way, with its head written and bytes pending in
        // scratch, and fail_write must abandon both.
        state.html.head_written = 1;
        ASSERT_EQ(scratch_append(state.emitter, "pending", 7), Result::ok);
        // A recorded status wins over fail_write's default. Text recorded without a status keeps
        // that text under STATUS_IO_ERROR, and an empty text is replaced by the message given to
        // fail_write.
        if (c.recorded_status != STATUS_OK) {
            (void)record_failure(state.emitter, c.recorded_status, c.recorded);
        } else {
            set_error_text(state.emitter.last_error, c.recorded);
        }
        EXPECT_EQ(fail_write(state, "sink write failed"), c.want);
        EXPECT_STREQ(state.emitter.last_error, c.message);
        EXPECT_EQ(state.html.head_written, 0);  // the document was abandoned
        EXPECT_EQ(state.emitter.scratch.length, 0u);
    }
}

// Every operation given missing objects or bad values returns its status
// with its message and changes nothing else.
TEST(BadInput, OperationsRefuseWithTheirMessageAndLeaveTheStateAlone) {
    RendererPtr r;
    ASSERT_EQ(create_renderer(FORMAT_HTML, nullptr, &r.renderer), STATUS_OK);
    ASSERT_EQ(set_html_title(r.renderer, "Title"), STATUS_OK);
    Renderer *renderer = r.renderer;
    RecordingSink out;
    Sink sink = out.sink();
    // This sink has user data but no write function, so it counts as a missing sink.
    Sink no_write{&out, nullptr};
    token text{TOKEN_TEXT, "abc", 3, 0};

    const char *kBegin = "begin requires renderer and sink";
    const char *kWrite = "write_token requires renderer, token, and sink";
    const char *kFinish = "finish requires renderer and sink";
    struct Case {
        const char *what;
        std::function<Status()> call;
        const char *message;
    } cases[] = {
        {"begin without sink", [&] { return begin(renderer, nullptr); }, kBegin},
        {"begin with a sink lacking write", [&] { return begin(renderer, &no_write); }, kBegin},
        {"write_token without token", [&] { return renderer->write_token(renderer, nullptr, &sink); }, kWrite},
        {"write_token without sink", [&] { return renderer->write_token(renderer, &text, nullptr); }, kWrite},
        {"write_token with a sink lacking write",
         [&] { return renderer->write_token(renderer, &text, &no_write); }, kWrite},
        {"write_token with a text token lacking its text",
         [&] { token bad{TOKEN_CODE_TEXT, nullptr, 3, 0}; return renderer->write_token(renderer, &bad, &sink); },
         "text token missing text"},
        {"finish without sink", [&] { return renderer->finish(renderer, nullptr); }, kFinish},
        {"finish with a sink lacking write", [&] { return renderer->finish(renderer, &no_write); }, kFinish},
        {"render without source",
         [&] { return renderer->render(renderer, nullptr, &sink); },
         "render requires instance, source, and sink"},
        {"render_cstr without markdown",
         [&] { char *o = nullptr; return renderer->render_cstr(renderer, nullptr, &o); },
         "render_cstr requires instance, markdown, and out"},
        {"render_cstr without out",
         [&] { return renderer->render_cstr(renderer, "# x", nullptr); },
         "render_cstr requires instance, markdown, and out"},
    };
    // Each case starts from the same state: head written, four bytes pending and the error text
    // zeroed.
    for (auto &c : cases) {
        InstanceState &state = r.state();
        state.html.head_written = 1;
        ASSERT_EQ(scratch_append(state.emitter, "held", 4), Result::ok);
        std::memset(state.emitter.last_error, 0, sizeof state.emitter.last_error);
        // Takes every byte of the state before the call.
        std::string before(reinterpret_cast<const char *>(&state), sizeof state);
        EXPECT_EQ(c.call(), STATUS_INVALID_ARGUMENT) << c.what;
        EXPECT_STREQ(renderer->last_error(renderer), c.message) << c.what;
        // The error text is zeroed again, so the message is the only change allowed between the
        // two snapshots.
        std::memset(state.emitter.last_error, 0, sizeof state.emitter.last_error);
        std::string after(reinterpret_cast<const char *>(&state), sizeof state);
        // Byte-for-byte equality covers pointers, lengths and flags alike, so the refused call
        // must not abandon the pending document.
        EXPECT_TRUE(before == after) << c.what << ": state changed";
        EXPECT_TRUE(out.writes.empty()) << c.what;
        // Pending bytes are dropped so the next case appends to an empty scratch again.
        scratch_clear(state.emitter);
    }
}

TEST(BadInput, MissingRendererOrStateNeverCrashes) {
    RendererPtr r;
    ASSERT_EQ(create_renderer(FORMAT_ANSI, nullptr, &r.renderer), STATUS_OK);
    // A copy of the operation table with a null state, used to call each function on a renderer
    // that has no state.
    Renderer stateless = *r.renderer;
    stateless.state = nullptr;
    RecordingSink out;
    Sink sink = out.sink();
    token text{TOKEN_TEXT, "abc", 3, 0};
    Source source{nullptr, [](void *, void *, std::size_t, int *) -> std::size_t { return 0; }};
    // The same functions are called with a null renderer and with the stateless one.
    for (Renderer *renderer : {static_cast<Renderer *>(nullptr), &stateless}) {
        EXPECT_EQ(begin(renderer, &sink), STATUS_INVALID_ARGUMENT);
        EXPECT_EQ(stateless.write_token(renderer, &text, &sink), STATUS_INVALID_ARGUMENT);
        EXPECT_EQ(stateless.finish(renderer, &sink), STATUS_INVALID_ARGUMENT);
        EXPECT_EQ(stateless.render(renderer, &source, &sink), STATUS_INVALID_ARGUMENT);
        // output starts as garbage and must be set to null on refusal.
        char *output = reinterpret_cast<char *>(&out);
        EXPECT_EQ(stateless.render_cstr(renderer, "text", &output), STATUS_INVALID_ARGUMENT);
        EXPECT_EQ(output, nullptr);
        // last_error still gives a message for a null renderer and for a stateless one.
        EXPECT_STREQ(stateless.last_error(renderer), "invalid instance");
        EXPECT_EQ(set_html_title(renderer, "t"), STATUS_INVALID_ARGUMENT);
        // free_string with null and destroy must both return without crashing.
        stateless.free_string(renderer, nullptr);
        stateless.destroy(renderer);
    }
    // None of the refused calls wrote to the sink.
    EXPECT_TRUE(out.writes.empty());
}
