// The push parser against `render`: same bytes for any split of the input,
// the same status and error rules, and no memory kept after a failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "counting_hooks.h"
#include "installed_documents.h"

namespace {

// Binary mode passes the fixture bytes to the parser unchanged, line ends included.
std::string read_file(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Every Markdown fixture but the real-world corpus and a table, and all of
// them joined into one document longer than several reads.
std::vector<std::pair<std::string, std::string>> documents() {
    std::vector<std::pair<std::string, std::string>> docs;
    std::string joined;
    const auto corpus = tavlo_test::corpus_documents();
    for (const auto &path : tavlo_test::fixture_documents()) {
        // Real-world corpus files are left out of both the list and the joined document.
        if (std::find(corpus.begin(), corpus.end(), path) != corpus.end()) continue;
        docs.emplace_back(path.filename().string(), read_file(path));
        // front_matter.md is tested as its own document but is not joined into the long one.
        if (path.filename() != "front_matter.md") joined += docs.back().second + "\n";
    }
    // Sorting by name fixes the order in which documents are tested and reported, while the joined
    // text keeps the order fixture_documents gave.
    std::sort(docs.begin(), docs.end());
    // The table is added after sorting, so it and the joined document always come last, and the
    // allocation test takes the joined one with back().
    docs.emplace_back("table", "| fruit | n |\n|---|--:|\n| apple | 3 |\n| pear | 12 |\n\nafter\n");
    joined += docs.back().second;
    while (joined.size() < 3 * 4096 + 100) joined += joined;
    docs.emplace_back("joined fixtures", joined);
    return docs;
}

using PieceSizes = std::function<std::size_t()>;

// Every piece has the same size, and push_document cuts the last piece to what is left.
PieceSizes fixed(std::size_t size) {
    return [size] { return size; };
}

PieceSizes random_sizes(unsigned seed, std::size_t largest) {
    // The engine sits behind a shared_ptr so the non-mutable lambda can advance it and every copy
    // of the function draws from one sequence; the same seed gives the same sizes on each run.
    auto engine = std::make_shared<std::mt19937>(seed);
    // Draws include 0, so some feeds are empty, and the loop moves nowhere and draws again.
    return [engine, largest] { return std::uniform_int_distribution<std::size_t>(0, largest)(*engine); };
}

// Status of each stage, where a stage that was never reached keeps STATUS_OK.
struct PushRun {
    Status created = STATUS_OK;
    Status fed = STATUS_OK;    // the first failing feed, else 0
    Status ended = STATUS_OK;
    std::string output;
};

// Creates a push parser on `renderer`, feeds `markdown` in pieces and ends;
// stops at the first failure.
PushRun push_document(Renderer *renderer, std::string_view markdown, const PieceSizes &sizes,
                      RecordingSink &sink) {
    // Once creation succeeds, the parser is destroyed on every path, so a failed feed or end still
    // frees what the parser held.
    PushRun run;
    Sink record = sink.sink();
    PushParser *parser = nullptr;
    run.created = create_push_parser(renderer, &record, &parser);
    if (run.created != STATUS_OK) {
        // A refused creation must leave the out pointer null.
        EXPECT_EQ(parser, nullptr);
        return run;
    }
    std::size_t at = 0;
    while (at < markdown.size() && run.fed == STATUS_OK) {
        // A size larger than the bytes remaining is cut to them, so "whole" feeds everything in
        // one call.
        const std::size_t piece = std::min(sizes(), markdown.size() - at);
        run.fed = parser->feed(parser, markdown.data() + at, piece);
        at += piece;
    }
    // end is called only when every feed succeeded, since a parser that failed refuses end.
    if (run.fed == STATUS_OK) run.ended = parser->end(parser);
    parser->destroy(parser);
    run.output = sink.bytes;
    return run;
}

// render_cstr hands back a string that must be returned through free_string, and a null result
// counts as empty output.
std::string render_whole(Renderer *renderer, const std::string &markdown) {
    char *out = nullptr;
    EXPECT_EQ(renderer->render_cstr(renderer, markdown.c_str(), &out), STATUS_OK)
        << renderer->last_error(renderer);
    std::string text = out ? out : "";
    renderer->free_string(renderer, out);
    return text;
}

// The renderer allocates through counter's hooks, so TearDown can check that destroying it
// returned every block.
class PushParserTest : public ::testing::Test {
protected:
    CountingHooks counter;
    Renderer *renderer = nullptr;

    void create(int32_t format = FORMAT_ANSI) {
        RendererOptions options;
        renderer_options_defaults(&options);
        // Every renderer here is 50 columns wide, so render_whole and push compare output made
        // with the same settings.
        options.width = 50;
        options.allocator = counter.hooks();
        ASSERT_EQ(create_renderer(format, &options, &renderer), STATUS_OK);
    }
    void TearDown() override {
        // Tests that destroy the renderer themselves set the pointer to null first, so it is not
        // destroyed twice.
        if (renderer) renderer->destroy(renderer);
        EXPECT_TRUE(counter.live.empty()) << counter.live.size() << " blocks left";
    }
    std::string push(std::string_view markdown, const PieceSizes &sizes) {
        RecordingSink sink;
        const PushRun run = push_document(renderer, markdown, sizes, sink);
        EXPECT_EQ(run.created, STATUS_OK);
        EXPECT_EQ(run.fed, STATUS_OK);
        EXPECT_EQ(run.ended, STATUS_OK) << renderer->last_error(renderer);
        return run.output;
    }
};

}  // namespace

// For each of the two formats, every document is rendered whole once and then pushed with eight
// splitting patterns, from single bytes to one piece, and each result must match byte for byte.
TEST_F(PushParserTest, AnySplitGivesTheBytesOfRender) {
    const struct {
        const char *name;
        PieceSizes sizes;
    } splits[] = {
        {"1", fixed(1)},          {"3", fixed(3)},       {"7", fixed(7)},
        {"4096", fixed(4096)},    {"5000", fixed(5000)}, {"whole", fixed(1 << 20)},
        {"random small", random_sizes(1, 16)},           {"random large", random_sizes(2, 9000)},
    };
    for (const int32_t format : {FORMAT_ANSI, FORMAT_HTML}) {
        // A fresh renderer is made for each format, because the previous one was destroyed at the
        // end of its pass.
        create(format);
        for (const auto &[name, markdown] : documents()) {
            const std::string expected = render_whole(renderer, markdown);
            for (const auto &split : splits) {
                EXPECT_EQ(push(markdown, split.sizes), expected)
                    << name << ", pieces " << split.name << ", format " << format;
            }
        }
        renderer->destroy(renderer);
        renderer = nullptr;
    }
}

TEST_F(PushParserTest, DecidedBlocksLeaveDuringTheFeed) {
    create();
    RecordingSink sink;
    Sink record = sink.sink();
    PushParser *parser = nullptr;
    ASSERT_EQ(create_push_parser(renderer, &record, &parser), STATUS_OK);
    // These are 19 bytes: the blank line closes the heading, but the last paragraph has no line
    // end and may still continue.
    ASSERT_EQ(parser->feed(parser, "# Title\n\nstill open", 19), STATUS_OK);
    // The heading has already reached the sink during feed, before end is called.
    EXPECT_NE(sink.bytes.find("Title"), std::string::npos);
    EXPECT_EQ(sink.bytes.find("open"), std::string::npos);
    ASSERT_EQ(parser->end(parser), STATUS_OK);
    // end writes out the paragraph that was still open.
    EXPECT_NE(sink.bytes.find("still open"), std::string::npos);
    parser->destroy(parser);
}

TEST_F(PushParserTest, StartsAFreshDocumentAndLeavesTheRendererReusable) {
    create();
    const std::string expected = render_whole(renderer, "# Hi\n");
    // A half-written document is dropped, as render drops it.
    RecordingSink discard;
    Sink sink = discard.sink();
    const token text{TOKEN_TEXT, "stale", 5, 0};
    // Leaves a document begun on the renderer, and the push below must start fresh without
    // carrying "stale" into its output.
    ASSERT_EQ(renderer->write_token(renderer, &text, &sink), STATUS_OK);
    EXPECT_EQ(push("# Hi\n", fixed(2)), expected);
    // After the push the renderer still renders whole documents with the same result.
    EXPECT_EQ(render_whole(renderer, "# Hi\n"), expected);
}

TEST_F(PushParserTest, MissingArgumentsAreRefused) {
    create();
    RecordingSink recording;
    Sink sink = recording.sink();
    const Sink no_write{nullptr, nullptr};
    // The out pointer starts as non-null garbage, so a refusal that does not clear it is caught.
    PushParser *parser = reinterpret_cast<PushParser *>(&recording);

    EXPECT_EQ(create_push_parser(nullptr, &sink, &parser), STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(parser, nullptr);
    // A null sink and a sink without a write function are both refused, with the message kept on
    // the renderer.
    for (const Sink *bad : {static_cast<const Sink *>(nullptr), &no_write}) {
        parser = reinterpret_cast<PushParser *>(&recording);
        EXPECT_EQ(create_push_parser(renderer, bad, &parser), STATUS_INVALID_ARGUMENT);
        EXPECT_EQ(parser, nullptr);
        EXPECT_STREQ(renderer->last_error(renderer), "create_push_parser requires instance, sink, and out");
    }
    EXPECT_EQ(create_push_parser(renderer, &sink, nullptr), STATUS_INVALID_ARGUMENT);

    ASSERT_EQ(create_push_parser(renderer, &sink, &parser), STATUS_OK);
    ASSERT_EQ(parser->feed(parser, "a ", 2), STATUS_OK);
    // A null pointer with a non-zero length is refused, with the parser's own message.
    EXPECT_EQ(parser->feed(parser, nullptr, 3), STATUS_INVALID_ARGUMENT);
    EXPECT_STREQ(parser->last_error(parser), "feed requires parser and bytes");
    // A refused feed changes nothing: the document goes on.
    EXPECT_EQ(parser->feed(parser, nullptr, 0), STATUS_OK);
    ASSERT_EQ(parser->feed(parser, "b\n", 2), STATUS_OK);
    ASSERT_EQ(parser->end(parser), STATUS_OK);
    // The output equals rendering "a b" whole, so the refused three-byte feed added nothing.
    EXPECT_EQ(recording.bytes, render_whole(renderer, "a b\n"));

    // The operation table is copied before destroy, so its functions can be called afterwards with
    // a null or zeroed parser instead of the freed one.
    const PushParser operations = *parser;
    parser->destroy(parser);
    PushParser broken{};
    EXPECT_EQ(operations.feed(nullptr, "a", 1), STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(operations.feed(&broken, "a", 1), STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(operations.end(&broken), STATUS_INVALID_ARGUMENT);
    EXPECT_STREQ(operations.last_error(&broken), "invalid parser");
    // destroy takes a null parser and an invalid one without failing.
    operations.destroy(nullptr);
    operations.destroy(&broken);
}

TEST_F(PushParserTest, NothingIsAcceptedAfterTheEnd) {
    create();
    RecordingSink recording;
    Sink sink = recording.sink();
    PushParser *parser = nullptr;
    ASSERT_EQ(create_push_parser(renderer, &sink, &parser), STATUS_OK);
    ASSERT_EQ(parser->feed(parser, "x\n", 2), STATUS_OK);
    ASSERT_EQ(parser->end(parser), STATUS_OK);
    // The output is saved at the end to show that the refused calls below write nothing.
    const std::string written = recording.bytes;

    EXPECT_EQ(parser->feed(parser, "y\n", 2), STATUS_INVALID_ARGUMENT);
    EXPECT_STREQ(parser->last_error(parser), "push parser already ended");
    EXPECT_EQ(parser->end(parser), STATUS_INVALID_ARGUMENT);
    EXPECT_STREQ(parser->last_error(parser), "push parser already ended");
    EXPECT_EQ(recording.bytes, written);
    parser->destroy(parser);
}

TEST_F(PushParserTest, AFailingSinkStopsTheDocument) {
    create();
    RecordingSink recording;
    // A non-zero result makes every sink write report failure.
    recording.result = 1;
    Sink sink = recording.sink();
    PushParser *parser = nullptr;
    ASSERT_EQ(create_push_parser(renderer, &sink, &parser), STATUS_OK);
    Status status = STATUS_OK;
    // Feeds headings until one feed fails, which can be a later feed than the first, because
    // output is written only once blocks are decided.
    for (int line = 0; line < 100 && status == STATUS_OK; ++line) {
        status = parser->feed(parser, "# heading\n", 10);
    }
    EXPECT_EQ(status, STATUS_IO_ERROR);
    EXPECT_STREQ(parser->last_error(parser), "sink write failed");
    // The failure message is also copied onto the renderer.
    EXPECT_STREQ(renderer->last_error(renderer), "sink write failed");

    const std::size_t writes = recording.writes.size();
    // After a failure the parser refuses further input and end with its own message, and writes
    // nothing more.
    EXPECT_EQ(parser->feed(parser, "more\n", 5), STATUS_INVALID_ARGUMENT);
    EXPECT_STREQ(parser->last_error(parser), "push parser already failed");
    EXPECT_EQ(parser->end(parser), STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(recording.writes.size(), writes);
    parser->destroy(parser);

    // The failure at the end of input is reported by end.
    recording.result = 0;
    // With the sink succeeding again, a new parser is made on the same renderer.
    ASSERT_EQ(create_push_parser(renderer, &sink, &parser), STATUS_OK);
    // Without a line end the text stays open, so nothing is written before end.
    ASSERT_EQ(parser->feed(parser, "last line", 9), STATUS_OK);
    recording.result = 1;
    // The sink starts failing only now, so the write made by end is the one that fails.
    EXPECT_EQ(parser->end(parser), STATUS_IO_ERROR);
    EXPECT_STREQ(parser->last_error(parser), "sink write failed");
    parser->destroy(parser);
}

// Refuses the k-th allocation for every k until a run needs no more: each
// step fails with "out of memory" or succeeds, nothing is kept, and a run
// that was never refused writes what render writes.
TEST_F(PushParserTest, AllocationFailureAtEveryStep) {
    // Front matter, the joined fixtures and a tvl-bar-chart block in one document.
    const std::string markdown = "---\ntitle: x\n---\n" + documents().back().second +
                                 "```tvl-bar-chart\na 1\nb 2\n```\n";
    std::string expected;
    {
        create();
        // The expected bytes come from a renderer whose allocations are never refused.
        expected = render_whole(renderer, markdown);
        renderer->destroy(renderer);
        renderer = nullptr;
    }
    // The loop has no upper bound and stops at the first k that the whole run never reaches.
    for (std::size_t k = 1;; ++k) {
        CountingHooks hooks;
        hooks.fail_at = k;
        RendererOptions options;
        renderer_options_defaults(&options);
        options.width = 50;
        options.allocator = hooks.hooks();
        Renderer *r = nullptr;
        const Status created = create_renderer(FORMAT_ANSI, &options, &r);
        // Creation itself can hit the refused request, and must then fail with no block left live.
        if (created != STATUS_OK) {
            EXPECT_EQ(created, STATUS_OUT_OF_MEMORY);
            EXPECT_TRUE(hooks.live.empty());
            continue;
        }
        RecordingSink sink;
        // Seeding with k gives each step its own split of the input.
        const PushRun run = push_document(r, markdown, random_sizes(static_cast<unsigned>(k), 600), sink);
        // The k-th request was refused only if at least k requests were made.
        const bool refused = hooks.requests >= k;
        for (const Status s : {run.created, run.fed, run.ended}) {
            EXPECT_TRUE(s == STATUS_OK || s == STATUS_OUT_OF_MEMORY) << "k=" << k << " status " << s;
        }
        // Whichever stage failed, the renderer holds the out-of-memory message.
        if (run.created == STATUS_OUT_OF_MEMORY || run.fed == STATUS_OUT_OF_MEMORY ||
            run.ended == STATUS_OUT_OF_MEMORY) {
            EXPECT_STREQ(r->last_error(r), "out of memory") << "k=" << k;
        } else if (!refused) {
            EXPECT_EQ(run.output, expected);
        }
        r->destroy(r);
        // Destroying the renderer after any failure must return every block the hooks gave out.
        EXPECT_TRUE(hooks.live.empty()) << "k=" << k << ": " << hooks.live.size() << " blocks left";
        if (!refused) break;
    }
}
