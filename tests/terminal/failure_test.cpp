// Failures inside the terminal renderer: a sink that refuses a write, memory
// that runs out while a word grows or a link definition is kept, a list
// marker that is too long.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tavlo.h"

namespace {

// Calls are counted from 1, so with fail_at 0 no call ever fails. The failing call's bytes are not
// kept.
struct FailingSink {
    explicit FailingSink(int at) : fail_at(at) {}
    int fail_at;  // 1-based index of the write that fails (0: never)
    int calls = 0;
    std::string bytes;
};

// Returns -1 only on the fail_at-th call and 0 otherwise. With fail_at 3, calls 1 and 2 append,
// call 3 fails, and any later call appends again. The tests therefore rely on the renderer
// stopping by itself, not on the sink.
int failing_write(void *user, const void *bytes, size_t length) {
    auto *s = static_cast<FailingSink *>(user);
    s->calls += 1;
    if (s->calls == s->fail_at) return -1;
    s->bytes.append(static_cast<const char *>(bytes), length);
    return 0;
}

// Tests set fail before sending tokens so that every allocation returns null, then clear it to
// check that the renderer recovers.
struct Budget {
    bool fail = false;
};

// While fail is set this returns nullptr for any size; otherwise it defers to malloc.
void *budget_allocate(void *user, size_t size) {
    return static_cast<Budget *>(user)->fail ? nullptr : std::malloc(size);
}
// Frees regardless of the flag, so blocks allocated before or after a failing stretch are released
// the same way.
void budget_release(void *, void *block, size_t) { std::free(block); }

// Starts from the library defaults, so only the margin, the extension flag and, if given, the
// allocator differ. EXPECT is used instead of ASSERT because gtest's fatal assertions need a void
// function; on failure r stays null.
Renderer *make(int margin_left, AllocatorHooks *hooks = nullptr, bool extended = false) {
    RendererOptions o;
    renderer_options_defaults(&o);
    o.margin_left = margin_left;
    o.extended = extended ? 1 : 0;
    if (hooks != nullptr) o.allocator = *hooks;
    Renderer *r = nullptr;
    EXPECT_EQ(create_renderer(FORMAT_ANSI, &o, &r), STATUS_OK);
    return r;
}

// Empty text is passed as a null pointer with length 0. param carries the heading level for
// headings and the label length for link definitions.
Status send(Renderer *r, const Sink &sink, int32_t kind, const std::string &text = "",
            int32_t param = 0) {
    token t{kind, text.empty() ? nullptr : text.data(), text.size(), param};
    return r->write_token(r, &t, &sink);
}

}  // namespace

// With a left margin of 4 and the first write failing, the margin write is the one refused.
TEST(TerminalFailures, FailedMarginWriteStopsTheToken) {
    Renderer *r = make(4);
    FailingSink fs(1);
    Sink sink{&fs, failing_write};
    // A heading writes the margin first, then its marks.
    EXPECT_EQ(send(r, sink, TOKEN_HEADING_START, "", 1), STATUS_IO_ERROR);
    // Exactly one call shows the renderer attempted nothing more for that token after the failure.
    EXPECT_EQ(fs.calls, 1);
    EXPECT_STREQ(r->last_error(r), "sink write failed");
    // The document was reset: the next one starts clean.
    FailingSink ok(0);
    Sink good{&ok, failing_write};
    EXPECT_EQ(send(r, good, TOKEN_TEXT, "a"), STATUS_OK);
    EXPECT_EQ(r->finish(r, &good), STATUS_OK);
    // The next document carries the four-space margin and only its own text, with nothing left
    // from the failed heading.
    EXPECT_EQ(ok.bytes, "    a\n");
    r->destroy(r);
}

// Each run uses a fresh renderer and sink. fail_at values past the document's total number of
// writes leave every token and the finish call succeeding.
TEST(TerminalFailures, EveryFailedWriteIsReported) {
    // Fail each write of a small document in turn: the failure always
    // surfaces, and nothing is written after it within that token.
    const std::vector<std::pair<int32_t, std::string>> tokens = {
        {TOKEN_HEADING_START, ""}, {TOKEN_TEXT, "Title"}, {TOKEN_HEADING_END, ""},
        {TOKEN_QUOTE_START, ""},   {TOKEN_TEXT, "q"},     {TOKEN_QUOTE_END, ""},
        {TOKEN_LIST_ITEM, "-"},    {TOKEN_TEXT, "item"},  {TOKEN_ITEM_END, ""},
        {TOKEN_CODE_START, ""},    {TOKEN_CODE_TEXT, "x"}, {TOKEN_LINE_BREAK, ""},
        {TOKEN_CODE_END, ""},      {TOKEN_TEXT, "end"},   {TOKEN_DOCUMENT_END, ""},
    };
    for (int fail_at = 1; fail_at < 40; ++fail_at) {
        Renderer *r = make(2);
        FailingSink fs(fail_at);
        Sink sink{&fs, failing_write};
        Status status = STATUS_OK;
        for (const auto &[kind, text] : tokens) {
            // Recorded so that the failing token can be shown to have made at least one write of
            // its own.
            const int before = fs.calls;
            status = send(r, sink, kind, text, kind == TOKEN_HEADING_START ? 1 : 0);
            if (status != STATUS_OK) {
                EXPECT_EQ(fs.calls, fail_at) << "writes after the failure, token " << kind;
                EXPECT_GE(fs.calls, before + 1);
                break;
            }
        }
        // finish runs only if every token succeeded, and its own writes can be the ones that reach
        // fail_at.
        if (status == STATUS_OK) status = r->finish(r, &sink);
        // The failing write was reached somewhere, in a token or in finish, so the error must have
        // surfaced.
        if (fs.calls >= fail_at) {
            EXPECT_EQ(status, STATUS_IO_ERROR) << fail_at;
        } else {
            EXPECT_EQ(status, STATUS_OK) << fail_at;
        }
        r->destroy(r);
    }
}

// Allocation fails from the start, and one-letter text tokens are sent until the growing word
// needs memory. The count of 200 only bounds the loop.
TEST(TerminalFailures, WordGrowthOutOfMemory) {
    Budget budget;
    AllocatorHooks hooks{&budget, budget_allocate, nullptr, budget_release};
    Renderer *r = make(0, &hooks);
    FailingSink fs(0);
    Sink sink{&fs, failing_write};
    budget.fail = true;
    Status status = STATUS_OK;
    for (int i = 0; i < 200 && status == STATUS_OK; ++i) status = send(r, sink, TOKEN_TEXT, "w");
    EXPECT_EQ(status, STATUS_OUT_OF_MEMORY);
    EXPECT_STREQ(r->last_error(r), "out of memory");
    budget.fail = false;
    EXPECT_EQ(send(r, sink, TOKEN_TEXT, "ok"), STATUS_OK);
    EXPECT_EQ(r->finish(r, &sink), STATUS_OK);
    // Only "ok" comes out, so the "w" letters gathered before the failure were dropped along with
    // that document.
    EXPECT_EQ(fs.bytes, "ok\n");
    r->destroy(r);
}

// Labels run docs0, docs1 and so on, each sent with its address appended in one text. param is the
// label length; for "docs12" that is 4 + 2 = 6. The extensions are on here.
TEST(TerminalFailures, KeepingALinkDefinitionOutOfMemory) {
    Budget budget;
    AllocatorHooks hooks{&budget, budget_allocate, nullptr, budget_release};
    Renderer *r = make(0, &hooks, true);
    FailingSink fs(0);
    Sink sink{&fs, failing_write};
    const std::string label = "docs";
    budget.fail = true;
    Status status = STATUS_OK;
    // Each definition needs more room in the table: one of them finds none.
    for (int i = 0; i < 200 && status == STATUS_OK; ++i) {
        status = send(r, sink, TOKEN_LINK_DEFINITION, label + std::to_string(i) + "http://host.invalid/",
                      static_cast<int32_t>(label.size() + std::to_string(i).size()));
    }
    EXPECT_EQ(status, STATUS_OUT_OF_MEMORY);
    EXPECT_STREQ(r->last_error(r), "out of memory");
    budget.fail = false;
    EXPECT_EQ(send(r, sink, TOKEN_TEXT, "ok"), STATUS_OK);
    EXPECT_EQ(r->finish(r, &sink), STATUS_OK);
    // Only requires the recovered text to appear somewhere in the output, without fixing the bytes
    // around it.
    EXPECT_NE(fs.bytes.find("ok\n"), std::string::npos);
    r->destroy(r);
}

TEST(TerminalFailures, MarkerLongerThan63BytesIsRefusedAsAnInvalidToken) {
    Renderer *r = make(0);
    FailingSink fs(0);
    Sink sink{&fs, failing_write};
    // 63 spaces plus "-" make 64 bytes, one over the limit, and the token is refused without
    // ending the document.
    EXPECT_EQ(send(r, sink, TOKEN_LIST_ITEM, std::string(63, ' ') + "-"), STATUS_INVALID_ARGUMENT);
    EXPECT_STREQ(r->last_error(r), "list marker longer than 63 bytes");
    // 62 spaces plus "-" make 63 bytes, exactly at the limit, and are accepted.
    EXPECT_EQ(send(r, sink, TOKEN_LIST_ITEM, std::string(62, ' ') + "-"), STATUS_OK);
    EXPECT_EQ(send(r, sink, TOKEN_TEXT, "a"), STATUS_OK);
    EXPECT_EQ(send(r, sink, TOKEN_ITEM_END), STATUS_OK);
    EXPECT_EQ(r->finish(r, &sink), STATUS_OK);
    // The expected size is the styled marker line plus 62 bytes, one for each leading space of the
    // accepted marker. The refused marker adds nothing.
    EXPECT_EQ(fs.bytes.size(), 62u + std::strlen("\x1b[36m-\x1b[0m a\n"));
    r->destroy(r);
}
