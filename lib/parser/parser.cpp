// The Parser object and the parse driver: reads the source, drops front
// matter, routes the document into the block parser and closes the document
// at the end of input.
#include <cstring>

#include "core/allocator.h"
#include "core/byte_buffer.h"
#include "core/error_text.h"
#include "parser/block_steps.h"
#include "parser/front_matter.h"
#include "parser/input_route.h"
#include "parser/parser_state.h"
#include "parser/parser.h"

namespace tavlo {
namespace {

// Each source read asks for at most this many bytes, and the stack buffer in run_parse is sized to
// match.
constexpr std::size_t kReadSize = 4096;

// Working records of one parse; released however the parse ends.
struct ParseRun {
    ParserState &state;
    BlockParser blocks;
    InputRoute route;
    // Rule for `front`: it is emptied at the latest by this destructor.
    ByteBuffer front;  // the buffered start of the input while front matter is undecided

    explicit ParseRun(ParserState &s) : state(s), blocks(), route(), front() {}
    ParseRun(const ParseRun &) = delete;
    ParseRun &operator=(const ParseRun &) = delete;
    // Runs on every return from run_parse, so the early failure returns need no cleanup of their
    // own. `front` may already have been released there by then.
    ~ParseRun() {
        buffer_release(front, state.hooks);
        route_release(route);
        release_block_state(state.block, state.hooks);
    }

    // Records `message` as the parser's last error and hands `status` back unchanged, so a caller
    // can write `return run.fail(...)`.
    Status fail(Status status, const char *message) {
        set_error_text(state.last_error, message);
        return status;
    }
};

// Reads the source until it reports end of input. While front matter is undecided, the bytes pile
// up in `front`. Once decided, the body is handed to the route, and later reads go straight there.
// Then everything still open is closed in order.
Status run_parse(ParseRun &run, const Source &source, Renderer *renderer, const Sink *sink) {
    ParserState &st = run.state;
    // The route is bound to `run.blocks`, so the block parser is begun first.
    block_parser_begin(run.blocks, st.block, renderer, st.byte_run, sink, &st.hooks, st.last_error);
    route_begin(run.route, run.blocks);

    char buffer[kReadSize];
    bool deciding = true;
    FrontMatterScan scan{};
    int error = 0;
    for (;;) {
        // The error out-parameter is checked before `count`, so a read that fails still fails the
        // parse even if it returned bytes.
        std::size_t count = source.read(source.user, buffer, kReadSize, &error);
        if (error != 0) return run.fail(STATUS_IO_ERROR, "source read failed");
        if (count == 0) break;
        // Clamping keeps an over-reporting source from making the later copies read past `buffer`.
        if (count > kReadSize) count = kReadSize;  // a source may not deliver more than asked
        if (!deciding) {
            if (Status s = route_read(run.route, buffer, count)) return s;
            continue;
        }
        if (!buffer_append(run.front, st.hooks, buffer, count, kFrontMatterFirstCapacity)) {
            return run.fail(STATUS_OUT_OF_MEMORY, "out of memory");
        }
        // Only the first kFrontMatterLimit bytes are examined, however the
        // input was split into reads.
        const std::size_t view = run.front.length < kFrontMatterLimit ? run.front.length : kFrontMatterLimit;
        // `scan` carries its progress across calls. With the final flag false, the test may answer
        // undecided.
        const FrontMatterResult result = test_front_matter(scan, run.front.data, view, false);
        // Buffering continues only while undecided and within the limit. Once `front` grows past
        // kFrontMatterLimit, an undecided answer is taken as "no front matter", and the whole
        // buffer goes on from offset 0.
        if (result.decision == FrontMatter::undecided && run.front.length <= kFrontMatterLimit) continue;
        deciding = false;
        // With front matter present, the bytes before `body_start` are dropped. Otherwise every
        // buffered byte is kept.
        const std::size_t start = result.decision == FrontMatter::present ? result.body_start : 0;
        const Status s = route_read(run.route, run.front.data + start, run.front.length - start);
        buffer_release(run.front, st.hooks);
        if (s != STATUS_OK) return s;
    }

    // The input ended before a decision, so `front` holds at most kFrontMatterLimit bytes. The
    // last test passes the final flag so the scan must settle.
    if (deciding && run.front.length > 0) {
        const FrontMatterResult result = test_front_matter(scan, run.front.data, run.front.length, true);
        const std::size_t start = result.decision == FrontMatter::present ? result.body_start : 0;
        if (Status s = route_read(run.route, run.front.data + start, run.front.length - start)) return s;
    }
    buffer_release(run.front, st.hooks);
    // Closing order: the route hands on its remaining bytes, an unfinished last line is ended,
    // open blocks are closed, the end token is emitted, and finally the renderer finishes.
    if (Status s = route_end(run.route)) return s;
    if (line_in_progress(run.blocks)) {
        if (Status s = end_last_line(run.blocks)) return s;
    }
    if (Status s = end_blocks(run.blocks)) return s;
    if (Status s = emit_mark(run.blocks, TOKEN_DOCUMENT_END)) return s;
    return renderer->finish(renderer, sink);
}

Status parser_parse(Parser *parser, const Source *source, Renderer *renderer, const Sink *sink) {
    if (parser == nullptr || parser->state == nullptr) return STATUS_INVALID_ARGUMENT;
    ParserState &st = *parser->state;
    if (source == nullptr || source->read == nullptr || renderer == nullptr ||
        renderer->write_token == nullptr || renderer->finish == nullptr || sink == nullptr ||
        sink->write == nullptr) {
        set_error_text(st.last_error, "parse requires parser, source, renderer, and sink");
        return STATUS_INVALID_ARGUMENT;
    }
    // Drops any block state left by a previous parse, so one Parser can parse several documents in
    // turn.
    release_block_state(st.block, st.hooks);
    st.block = BlockState{};
    ParseRun run(st);
    return run_parse(run, *source, renderer, sink);
}

const char *parser_last_error(Parser *parser) {
    if (parser == nullptr || parser->state == nullptr) return "invalid parser";
    return parser->state->last_error;
}

// The hooks are copied out first because `state` is released before `parser` and cannot be read
// after.
void parser_destroy(Parser *parser) {
    if (parser == nullptr || parser->state == nullptr) return;
    ParserState *state = parser->state;
    AllocatorHooks hooks = state->hooks;
    release_block_state(state->block, hooks);
    mem_release(hooks, state, sizeof(ParserState));
    mem_release(hooks, parser, sizeof(Parser));
}

}  // namespace

// The stored writer reaches the block parser when the next parse begins. A null parser or state is
// ignored.
void parser_offer_byte_runs(Parser *parser, ByteRunWriter writer) {
    if (parser != nullptr && parser->state != nullptr) parser->state->byte_run = writer;
}

}  // namespace tavlo

// `*out` is cleared first so every failure leaves the caller with a null parser.
extern "C" Status create_parser(const RendererOptions *options, Parser **out) {
    if (out == nullptr) return STATUS_INVALID_ARGUMENT;
    *out = nullptr;
    // Without options the hooks start empty, and fill_hooks completes them.
    AllocatorHooks hooks = options != nullptr ? options->allocator : AllocatorHooks{};
    tavlo::fill_hooks(hooks);
    void *handle = nullptr;
    void *state = nullptr;
    // Both blocks come from one call. parser_destroy later releases each with its own size.
    if (!tavlo::allocate_pair(hooks, sizeof(Parser), &handle, sizeof(ParserState), &state)) {
        return STATUS_OUT_OF_MEMORY;
    }
    auto *parser = static_cast<Parser *>(handle);
    auto *parser_state = static_cast<ParserState *>(state);
    if (options != nullptr) std::memcpy(&parser_state->options, options, sizeof(RendererOptions));
    parser_state->hooks = hooks;
    parser->parse = tavlo::parser_parse;
    parser->last_error = tavlo::parser_last_error;
    parser->destroy = tavlo::parser_destroy;
    parser->state = parser_state;
    *out = parser;
    return STATUS_OK;
}
