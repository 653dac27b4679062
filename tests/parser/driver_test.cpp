// The parse driver: argument checks, failures of the renderer, the source
// and the allocator, and the front-matter size limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "parser/block_parser.h"
#include "parser_test_util.h"

namespace tavlo::test {
namespace {

// Reads the fixture as binary and puts a three-line front-matter block in front of it. The failure
// tests therefore cover the front-matter path as well as the body.
std::string mixed_document() {
    std::ifstream in(std::string(TAVLO_FIXTURES) + "/parser/mixed.md", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return "---\ntitle: x\n---\n" + text.str();
}

// Owns one parser for a test. Construction expects creation to succeed, the destructor destroys
// the parser only if one was made, and each parse call gets its own discard sink.
struct ParserHandle {
    Parser *parser = nullptr;
    explicit ParserHandle(const RendererOptions *options = nullptr) {
        EXPECT_EQ(create_parser(options, &parser), STATUS_OK);
    }
    ~ParserHandle() {
        if (parser) parser->destroy(parser);
    }
    Status parse(const Source &source, Renderer *renderer) {
        const Sink sink = discard_sink();
        return parser->parse(parser, &source, renderer, &sink);
    }
    std::string error() const { return parser->last_error(parser); }
};

// Each missing piece must be rejected with the same message before the source is read or the
// renderer is called. The pieces are a null source, a source without a read function, a null
// renderer or sink, a sink without write, and a renderer without finish.
TEST(ParseArguments, MissingPiecesAreRejected) {
    ParserHandle handle;
    RecordingRenderer recorder;
    ChunkedSource chunks{"text"};
    const Source source = chunks.source();
    const Sink sink = discard_sink();
    Parser *p = handle.parser;
    const std::string message = "parse requires parser, source, renderer, and sink";

    EXPECT_EQ(p->parse(p, nullptr, recorder.renderer(), &sink), STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(handle.error(), message);
    const Source no_read{};
    EXPECT_EQ(p->parse(p, &no_read, recorder.renderer(), &sink), STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(p->parse(p, &source, nullptr, &sink), STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(p->parse(p, &source, recorder.renderer(), nullptr), STATUS_INVALID_ARGUMENT);
    const Sink no_write{};
    EXPECT_EQ(p->parse(p, &source, recorder.renderer(), &no_write), STATUS_INVALID_ARGUMENT);
    // A copy of the recorder's renderer with only finish cleared, so finish is the sole missing
    // piece.
    Renderer without_finish = *recorder.renderer();
    without_finish.finish = nullptr;
    EXPECT_EQ(p->parse(p, &source, &without_finish, &sink), STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(handle.error(), message);
    EXPECT_EQ(recorder.write_calls(), 0u);
    EXPECT_EQ(chunks.reads, 0u);

    // A null parser, or a parser copy whose state is null, reports "invalid parser". Destroying a
    // null parser must return without fault.
    EXPECT_EQ(p->parse(nullptr, &source, recorder.renderer(), &sink), STATUS_INVALID_ARGUMENT);
    EXPECT_STREQ(p->last_error(nullptr), "invalid parser");
    Parser stateless = *p;
    stateless.state = nullptr;
    EXPECT_STREQ(p->last_error(&stateless), "invalid parser");
    p->destroy(nullptr);
    EXPECT_EQ(create_parser(nullptr, nullptr), STATUS_INVALID_ARGUMENT);
}

// A renderer failing at any token ends the parse with its status at once.
TEST(ParseFailures, RendererStatusStopsTheParse) {
    const std::string input = mixed_document();
    const RecordedParse clean = record_parse(input);
    ASSERT_EQ(clean.status, STATUS_OK);
    // The recorded lines of the clean run end with FINISH, which is not a token, so the count
    // drops one.
    const std::size_t tokens = clean.lines.size() - 1;  // without FINISH
    for (std::size_t k = 1; k <= tokens; ++k) {
        ParserHandle handle;
        RecordingRenderer recorder;
        // The failure status varies with k (k = 4 gives 41), so the assertion below proves the
        // parse returns the renderer's own status rather than a fixed code.
        recorder.fail_at_token(k, 40 + static_cast<Status>(k % 3));
        ChunkedSource chunks{input, 7};
        ASSERT_EQ(handle.parse(chunks.source(), recorder.renderer()), 40 + static_cast<Status>(k % 3));
        ASSERT_EQ(recorder.write_calls(), k);
        ASSERT_EQ(recorder.finish_calls(), 0u);
        // The tokens up to the failing one are the clean run's.
        const std::vector<std::string> got = recorder.lines();
        // std::equal walks only the length of got, so this checks that the tokens written before
        // the failure are a prefix of the clean run.
        ASSERT_TRUE(std::equal(got.begin(), got.end(), clean.lines.begin()));
    }
}

TEST(ParseFailures, FinishStatusIsReturned) {
    ParserHandle handle;
    RecordingRenderer recorder;
    recorder.fail_finish(77);
    ChunkedSource chunks{"# T\n"};
    EXPECT_EQ(handle.parse(chunks.source(), recorder.renderer()), 77);
    EXPECT_EQ(recorder.finish_calls(), 1u);
}

// Serves `chunk`-byte reads of `data` and fails on read number `fail_read`.
struct FailingSource {
    std::string_view data;
    std::size_t chunk;
    std::size_t fail_read;
    // When set, the failing read returns the bytes it copied together with the error; otherwise it
    // returns zero.
    bool with_bytes = false;  // the failing read still reports bytes
    std::size_t reads = 0;
    std::size_t position = 0;

    Source source() {
        Source s{};
        s.user = this;
        s.read = [](void *user, void *buffer, size_t capacity, int *error) -> size_t {
            auto *self = static_cast<FailingSource *>(user);
            ++self->reads;
            // n is the smallest of the buffer capacity, the chunk size and the bytes left. At the
            // end of the data n is 0, which the caller sees as end of input.
            std::size_t n = std::min({capacity, self->chunk, self->data.size() - self->position});
            std::memcpy(buffer, self->data.data() + self->position, n);
            self->position += n;
            // The bytes are copied and the position advanced before the failure check, so a
            // failing read that reports zero bytes still consumes its data.
            if (self->reads == self->fail_read) {
                *error = 5;
                return self->with_bytes ? n : 0;
            }
            return n;
        };
        return s;
    }
};

// With 3-byte reads the parse must stop at the failing read: no further reads, no finish and no
// DOCUMENT_END token. When the first read fails, nothing reaches the renderer.
TEST(ParseFailures, SourceErrorGivesIoStatus) {
    const std::string input = mixed_document();
    for (std::size_t fail_read : {1, 2, 5, 30, 150}) {
        for (bool with_bytes : {false, true}) {
            SCOPED_TRACE(fail_read);
            ParserHandle handle;
            RecordingRenderer recorder;
            FailingSource failing{input, 3, fail_read, with_bytes};
            EXPECT_EQ(handle.parse(failing.source(), recorder.renderer()), STATUS_IO_ERROR);
            EXPECT_EQ(handle.error(), "source read failed");
            EXPECT_EQ(failing.reads, fail_read);
            EXPECT_EQ(recorder.finish_calls(), 0u);
            if (fail_read == 1) {
                EXPECT_EQ(recorder.write_calls(), 0u);
            }
            for (const RecordedToken &t : recorder.tokens()) ASSERT_NE(t.kind, TOKEN_DOCUMENT_END);
        }
    }
}

// Allocator hooks that count live blocks, check release sizes and fail the
// n-th allocation.
struct CountingAllocator {
    // Maps each block handed out to its requested size, so a release can be checked against both
    // address and size.
    std::map<void *, std::size_t> live;
    std::size_t allocations = 0;
    std::size_t fail_at = 0;  // 0: never
    bool bad_release = false;

    void *take(std::size_t size) {
        // The count is raised before the comparison, so fail_at = 1 fails the very first request
        // and 0 can never match.
        if (++allocations == fail_at) return nullptr;
        void *block = std::malloc(size);
        live[block] = size;
        return block;
    }
    static void *allocate(void *user, size_t size) { return static_cast<CountingAllocator *>(user)->take(size); }
    // Emulates growth as a fresh take, a copy of the smaller size and a release, so a reallocation
    // counts as one allocation. On failure the old block stays live and unchanged.
    static void *reallocate(void *user, void *block, size_t old_size, size_t new_size) {
        auto *self = static_cast<CountingAllocator *>(user);
        void *grown = self->take(new_size);
        if (grown == nullptr) return nullptr;
        if (block != nullptr) {
            std::memcpy(grown, block, std::min(old_size, new_size));
            release(user, block, old_size);
        }
        return grown;
    }
    static void release(void *user, void *block, size_t size) {
        auto *self = static_cast<CountingAllocator *>(user);
        auto it = self->live.find(block);
        // An unknown block or a mismatched size is only flagged, never freed.
        if (it == self->live.end() || it->second != size) {
            self->bad_release = true;
            return;
        }
        self->live.erase(it);
        std::free(block);
    }
    // reallocate is set only on request, so the test runs once with the parser's own grow path and
    // once with this hook.
    AllocatorHooks hooks(bool with_reallocate) {
        AllocatorHooks h{};
        h.user = this;
        h.allocate = allocate;
        h.release = release;
        if (with_reallocate) h.reallocate = reallocate;
        return h;
    }
};

TEST(ParseFailures, AllocationFailuresGiveOutOfMemoryAndLeakNothing) {
    // Front matter to buffer, and a chart body that grows past 256 bytes.
    std::string input = "---\ntitle: x\n---\n# T\n```tvl-bar-chart\n";
    for (int i = 0; i < 40; ++i) input += "label " + std::to_string(i) + ": " + std::to_string(i) + "\n";
    input += "```\ntext\n";
    for (bool with_reallocate : {false, true}) {
        bool failure_seen = true;
        // failure_seen starts true to enter the loop. It stays true while a run still reaches
        // fail_at allocations, so if a full run needs N allocations the loop ends after fail_at =
        // N + 1 passes cleanly.
        for (std::size_t fail_at = 1; failure_seen; ++fail_at) {
            SCOPED_TRACE(fail_at);
            CountingAllocator counter;
            counter.fail_at = fail_at;
            RendererOptions options{};
            options.allocator = counter.hooks(with_reallocate);
            Parser *parser = nullptr;
            const Status created = create_parser(&options, &parser);
            // A failed creation must report out of memory and leave the out pointer null.
            if (created != STATUS_OK) {
                EXPECT_EQ(created, STATUS_OUT_OF_MEMORY);
                EXPECT_EQ(parser, nullptr);
            } else {
                RecordingRenderer recorder;
                ChunkedSource chunks{input, 5};
                const Source source = chunks.source();
                const Sink sink = discard_sink();
                const Status status = parser->parse(parser, &source, recorder.renderer(), &sink);
                // If the failing allocation was reached during the parse, it must end with out of
                // memory and never finish. A run with fewer allocations must succeed.
                if (counter.allocations >= fail_at) {
                    EXPECT_EQ(status, STATUS_OUT_OF_MEMORY);
                    EXPECT_STREQ(parser->last_error(parser), "out of memory");
                    EXPECT_FALSE(recorder.finished());
                } else {
                    EXPECT_EQ(status, STATUS_OK);
                }
                parser->destroy(parser);
            }
            failure_seen = counter.allocations >= fail_at;
            // Every run, failed or not, must return every block with the size it was given.
            EXPECT_TRUE(counter.live.empty());
            EXPECT_FALSE(counter.bad_release);
        }
    }
}

// Front matter is looked for in the first 65536 bytes only, whatever the
// read sizes.
TEST(FrontMatterLimit, DecidedWithinTheFirst65536Bytes) {
    // Builds "---\n", then 5-byte "k: v" lines while a closing line still fits. A line of x's pads
    // the text to closing_end - 4, where "---\n" starts. For 65536, 13104 key lines reach byte
    // 65524, and seven x's plus a newline reach 65532.
    const auto document = [](std::size_t closing_end) {
        // "---\n", key lines, then "---\n" ending at byte closing_end.
        std::string text = "---\n";
        while (text.size() + 4 + 5 <= closing_end) text += "k: v\n";
        text += std::string(closing_end - 4 - text.size() - 1, 'x') + "\n";
        text += "---\nafter\n";
        return text;
    };
    for (std::size_t end : {std::size_t{65536}, std::size_t{65537}}) {
        const std::string input = document(end);
        ASSERT_EQ(input.find("---\nafter"), end - 4);
        const std::string whole = record_parse(input, 0).text();
        // When the closing fence ends at byte 65536, the front matter is found and only "after"
        // reaches the renderer. One byte later the limit is passed, and the opening "---" renders
        // as a rule.
        if (end == 65536) {
            EXPECT_EQ(whole, "TEXT \"a\"\nTEXT \"f\"\nTEXT \"t\"\nTEXT \"e\"\nTEXT \"r\"\nSOFT_LINE_END\nDOCUMENT_END\nFINISH");
        } else {
            EXPECT_TRUE(whole.starts_with("RULE\n")) << whole.substr(0, 40);
        }
        // Reads of 1, 7, 4095 and 4096 bytes, which straddle the limit differently, must give the
        // same tokens as read size 0.
        for (std::size_t size : {1, 7, 4095, 4096}) {
            EXPECT_EQ(record_parse(input, size).text(), whole) << "read size " << size;
        }
    }
}

// As the table expects, the low byte gives the chart kind: 1 for bar or horizontal bar, 2 for
// vertical bar, 3 for tile. The option bits are 256 for sort=asc, 512 for sort=desc or a bare
// sort, and 1024 for colored bars off. So "tile,sort=asc" is 3 + 256 = 259. Names are
// case-insensitive and the last setting wins; none or off clears sort. An unknown key or value, or
// a space instead of a comma, gives 0.
TEST(FenceInfo, ClassifiesChartDescriptors) {
    struct Case {
        const char *info;
        int32_t descriptor;
    };
    const Case cases[] = {
        {"", 0},
        {"   ", 0},
        {"python", 0},
        {",tvl-bar-chart", 0},
        {"tvl-bar", 0},
        {"tvl_bar_chart", 0},
        {"tvl-bar-chart", 1},
        {"tvl-horizontal-bar-chart", 1},
        {"tvl-vertical-bar-chart", 2},
        {" \ttvl-tile-chart\t ", 3},
        {"TVL-BAR-CHART", 1},
        {"tvl-tile-chart,sort=asc", 259},
        {"tvl-vertical-bar-chart,sort=desc,colored-bars=off", 1538},
        {"tvl-bar-chart,sort", 513},
        {"tvl-bar-chart,foo", 0},
        {"tvl-bar-chart sort=asc", 0},
        {"tvl-bar-chart,color_bars=off", 1025},
        {"tvl-bar-chart , sort = Ascending , colored_bars = no", 1281},
        {"tvl-bar-chart,sort=asc,sort=none", 1},
        {"tvl-bar-chart,sort=descending,sort=asc", 257},
        {"tvl-bar-chart,sort=asc,sort=off", 1},
        {"tvl-bar-chart,colored-bars", 1},
        {"tvl-bar-chart,colored-bars=0,color-bars=yes", 1},
        {"tvl-bar-chart,colored-bars=false", 1025},
        {"tvl-bar-chart,,sort,", 513},
        {"tvl-bar-chart,sort=", 0},
        {"tvl-bar-chart,=asc", 0},
        {"tvl-bar-chart,sort=asc=desc", 0},
        {"tvl-bar-chart,sort=up", 0},
        {"tvl-bar-chart,colored-bars=maybe", 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(classify_fence_info(c.info, std::strlen(c.info)), c.descriptor) << '"' << c.info << '"';
    }
}

// Only the first 63 bytes of the info string count.
TEST(FenceInfo, LongInfoIsCut) {
    // 14 + 40 + 9 bytes fill exactly 63, so ",sort=asc" survives and yields bar plus ascending,
    // 257.
    const std::string kept = "tvl-bar-chart," + std::string(40, ' ') + ",sort=asc";  // 63 bytes
    ASSERT_EQ(kept.size(), 63u);
    EXPECT_EQ(body_tokens("```" + kept + "\nx: 1\n```\n"), "CHART \"x: 1\\n\" 257");
    // This string is 69 bytes, and cutting at 63 leaves the option ",so". That is an unknown key,
    // so the fence falls back to a plain code block.
    const std::string cut = "tvl-bar-chart," + std::string(46, ' ') + ",sort=asc";  // cut to ",so"
    EXPECT_EQ(body_tokens("```" + cut + "\n```\n"), "CODE_START\nCODE_END");
}

}  // namespace
}  // namespace tavlo::test
