// The Parser object and the parse driver: reads the source, drops front
// matter, passes the document through the table layer into the block parser
// and closes the document at the end of input.
#include <algorithm>
#include <cstring>

#include "core/allocator.h"
#include "core/error_text.h"
#include "core/make.h"
#include "parser/block_parser_helpers.h"
#include "renderer/parse_run.h"
#include "renderer/pull_parser.h"
#include "renderer/table_drawers.h"

namespace tavlo {

// Sets up the block parser on the parser state's block state, hooks and error buffer, then copies
// the extended and fence-info settings onto it. The table layer is started last because it wraps
// the finished block parser and aims at the renderer's table drawer. `deciding` starts true, so
// the first bytes are buffered for the front-matter test.
ParseRun::ParseRun(ParserState &s, Renderer *renderer, const Sink *sink)
    : state(s), blocks(), tables(), front(s.hooks), scan(), deciding(true) {
    block_parser_begin(blocks, state.block, renderer, state.direct, sink, &state.hooks,
                       state.last_error);
    blocks.extended = state.options.extended != 0;
    blocks.pass_fence_info = state.pass_fence_info;
    table_layer_begin(tables, blocks, table_target(renderer, sink));
}

// Releases the front-matter buffer, the table layer and then the block state with the parser's
// hooks. This runs on every return path of a parse, successful or failed.
ParseRun::~ParseRun() {
    front.release();
    table_layer_release(tables);
    release_block_state(state.block, state.hooks);
}

// Records the message in the parser's shared error buffer and returns the status unchanged, so
// callers can write `return run.fail(...)`.
Status ParseRun::fail(Status status, const char *message) {
    set_error_text(state.last_error, message);
    return status;
}

namespace {

// The size of the pull buffer, and the largest piece parse_feed hands on in one call.
constexpr std::size_t kReadSize = 4096;

// Buffers the start of the document until the front-matter test decides,
// then passes on what follows the front matter (or everything).
Status feed_deciding(ParseRun &run, const char *bytes, std::size_t length) {
    if (failed(run.front.append(bytes, length, kFrontMatterFirstCapacity))) {
        return run.fail(STATUS_OUT_OF_MEMORY, "out of memory");
    }
    // Only the first kFrontMatterLimit bytes are examined, however the
    // input was split.
    const std::size_t view = std::min(run.front.size(), kFrontMatterLimit);
    // The last argument is false while more input may come; parse_end passes true once input is
    // over.
    const FrontMatterResult result = test_front_matter(run.scan, run.front.data(), view, false);
    // Buffering continues only while the test is undecided and the buffer is within the limit.
    // Once the buffer passes kFrontMatterLimit, an undecided result counts as no front matter, so
    // start is 0 and every buffered byte is passed on.
    if (result.decision == FrontMatter::undecided && run.front.size() <= kFrontMatterLimit) {
        return STATUS_OK;
    }
    // The flag is cleared before the buffered bytes are fed. Each later piece then goes straight
    // to table_feed.
    run.deciding = false;
    const std::size_t start = result.decision == FrontMatter::present ? result.body_start : 0;
    const Status s = table_feed(run.tables, run.front.data() + start, run.front.size() - start);
    run.front.release();
    return s;
}

}  // namespace

// Splits the input into pieces of at most kReadSize; 10000 bytes go as 4096, 4096 and 1808.
// `deciding` is re-read for each piece, because the front-matter decision can fall inside the
// loop. The first non-OK status stops the loop, and the pieces before it have already been
// consumed.
Status parse_feed(ParseRun &run, const char *bytes, std::size_t length) {
    // The stages after the filter see at most one read's worth at a time,
    // as they do from a source.
    while (length > 0) {
        const std::size_t piece = length < kReadSize ? length : kReadSize;
        const Status s = run.deciding ? feed_deciding(run, bytes, piece)
                                      : table_feed(run.tables, bytes, piece);
        if (s != STATUS_OK) return s;
        bytes += piece;
        length -= piece;
    }
    return STATUS_OK;
}

// Closes the document in a fixed order: decide any still-buffered front matter with end of input
// known, flush a pending table, end an unterminated last line, close open blocks, emit the
// document-end token, then let the renderer finish.
Status parse_end(ParseRun &run) {
    if (run.deciding && !run.front.empty()) {
        const FrontMatterResult result = test_front_matter(run.scan, run.front.data(), run.front.size(), true);
        const std::size_t start = result.decision == FrontMatter::present ? result.body_start : 0;
        if (Status s = table_feed(run.tables, run.front.data() + start, run.front.size() - start)) return s;
    }
    // Cleared and released even when nothing was buffered, so the run is left in pass-through.
    run.deciding = false;
    run.front.release();
    if (Status s = table_end(run.tables)) return s;
    if (line_in_progress(run.blocks)) {
        if (Status s = end_last_line(run.blocks)) return s;
    }
    if (Status s = end_blocks(run.blocks)) return s;
    if (Status s = emit_mark(run.blocks, TOKEN_DOCUMENT_END)) return s;
    return run.blocks.renderer->finish(run.blocks.renderer, run.blocks.sink);
}

namespace {

Status pull_document(ParseRun &run, const Source &source) {
    char buffer[kReadSize];
    int error = 0;
    for (;;) {
        // A nonzero error fails the parse even when count is nonzero, and those bytes are not fed.
        // A count of 0 with no error is end of input.
        std::size_t count = source.read(source.user, buffer, kReadSize, &error);
        if (error != 0) return run.fail(STATUS_IO_ERROR, "source read failed");
        if (count == 0) return parse_end(run);
        if (count > kReadSize) count = kReadSize;  // a source may not deliver more than asked
        if (Status s = parse_feed(run, buffer, count)) return s;
    }
}

// Nothing is recorded when the parser itself is invalid, since there is no error buffer to write
// to.
Status parser_parse(Parser *parser, const Source *source, Renderer *renderer, const Sink *sink) {
    if (parser == nullptr || parser->state == nullptr) return STATUS_INVALID_ARGUMENT;
    ParserState &st = *parser->state;
    if (source == nullptr || source->read == nullptr || renderer == nullptr ||
        renderer->write_token == nullptr || renderer->finish == nullptr || sink == nullptr ||
        sink->write == nullptr) {
        set_error_text(st.last_error, "parse requires parser, source, renderer, and sink");
        return STATUS_INVALID_ARGUMENT;
    }
    // Drops any block state left by an earlier parse and starts from a fresh one, so one parser
    // can run several parses. ParseRun lives on the stack and is torn down on every return.
    release_block_state(st.block, st.hooks);
    st.block = BlockState{};
    ParseRun run(st, renderer, sink);
    return pull_document(run, *source);
}

const char *parser_last_error(Parser *parser) {
    if (parser == nullptr || parser->state == nullptr) return "invalid parser";
    return parser->state->last_error;
}

// The hooks are copied out first because they live inside the state that is freed next; the parser
// handle is freed last with the same copy.
void parser_destroy(Parser *parser) {
    if (parser == nullptr || parser->state == nullptr) return;
    ParserState *state = parser->state;
    AllocatorHooks hooks = state->hooks;
    release_block_state(state->block, hooks);
    destroy(hooks, state);
    destroy(hooks, parser);
}

}  // namespace

// Stored in the state and read by the ParseRun constructor, so the setting takes effect from the
// next parse.
void parser_offer_direct_writers(Parser *parser, DirectWriters direct) {
    if (parser != nullptr && parser->state != nullptr) parser->state->direct = direct;
}

void parser_pass_fence_info(Parser *parser, bool pass) {
    if (parser != nullptr && parser->state != nullptr) parser->state->pass_fence_info = pass;
}

}  // namespace tavlo

// `*out` is nulled before any failure can occur. The hooks come from the options, or are
// default-filled without them. The state is allocated only after the handle, and the handle's
// function table is set only once both exist.
extern "C" Status create_parser(const RendererOptions *options, Parser **out) {
    if (out == nullptr) return STATUS_INVALID_ARGUMENT;
    *out = nullptr;
    AllocatorHooks hooks = options != nullptr ? options->allocator : AllocatorHooks{};
    tavlo::fill_hooks(hooks);
    auto *parser = tavlo::make<Parser>(hooks);
    auto *parser_state = parser != nullptr ? tavlo::make<ParserState>(hooks) : nullptr;
    if (parser_state == nullptr) {
        tavlo::destroy(hooks, parser);
        return STATUS_OUT_OF_MEMORY;
    }
    if (options != nullptr) std::memcpy(&parser_state->options, options, sizeof(RendererOptions));
    parser_state->hooks = hooks;
    parser->parse = tavlo::parser_parse;
    parser->last_error = tavlo::parser_last_error;
    parser->destroy = tavlo::parser_destroy;
    parser->state = parser_state;
    *out = parser;
    return STATUS_OK;
}
