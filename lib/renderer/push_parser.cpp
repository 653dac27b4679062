// The PushParser object: a document fed in the caller's ranges instead of
// pulled from a source. It runs the same ParseRun as the pull parser, so the
// same bytes give the same tokens however they arrive.
#include <cstdint>
#include <cstring>
#include <optional>

#include "core/allocator.h"
#include "core/error_text.h"
#include "core/make.h"
#include "renderer/instance_state.h"
#include "renderer/parse_run.h"
#include "renderer/renderer_operations.h"

struct PushParserState {
    enum class Phase : uint8_t { feeding, ended, failed };

    PushParserState(Renderer *renderer_, const Sink &sink_) : renderer(renderer_), sink(sink_) {}

    Renderer *renderer;
    Sink sink;                             // the caller's record, copied
    ParserState parser{};                  // hooks, last-error text, block state
    std::optional<tavlo::ParseRun> run;    // the open document
    Phase phase = Phase::feeding;
};

namespace tavlo {
namespace {

using PushPhase = PushParserState::Phase;

PushParserState *state_of(PushParser *parser) {
    return parser != nullptr ? parser->state : nullptr;
}

// A refused call: the message goes to the push parser only, nothing else
// changes.
Status refuse(PushParserState &st, const char *message) {
    set_error_text(st.parser.last_error, message);
    return STATUS_INVALID_ARGUMENT;
}

// Feed and end are refused once the document is over.
Status check_open(PushParserState &st) {
    switch (st.phase) {
    case PushPhase::feeding: return STATUS_OK;
    case PushPhase::ended: return refuse(st, "push parser already ended");
    case PushPhase::failed: return refuse(st, "push parser already failed");
    }
    return STATUS_INVALID_ARGUMENT;
}

// Closes the document after `end` or a failure. A failure's message ends up
// in both objects: the parser's own (copied to the renderer, as `render`
// does) or the renderer's (copied here).
Status close_document(PushParserState &st, Status status) {
    st.run.reset();
    if (status == STATUS_OK) {
        st.phase = PushPhase::ended;
        return status;
    }
    st.phase = PushPhase::failed;
    close_open_controls(*st.renderer->state, &st.sink);
    char *renderer_text = st.renderer->state->emitter.last_error;
    if (st.parser.last_error[0] != '\0') {
        set_error_text(renderer_text, st.parser.last_error);
    } else {
        set_error_text(st.parser.last_error, renderer_text);
    }
    return status;
}

// Runs of text bytes and tokens go to the renderer directly, as in `render`,
// while the handle holds the renderer's own write_token; the caller may
// change it between calls.
void offer_direct_writers(PushParserState &st) {
    use_direct_writers(st.run->blocks, direct_writers(*st.renderer));
    st.run->blocks.pass_fence_info = wants_fence_info(*st.renderer);
}

Status push_feed(PushParser *parser, const void *bytes, std::size_t length) {
    PushParserState *st = state_of(parser);
    if (st == nullptr) return STATUS_INVALID_ARGUMENT;
    if (Status s = check_open(*st)) return s;
    if (bytes == nullptr && length > 0) return refuse(*st, "feed requires parser and bytes");
    offer_direct_writers(*st);
    const Status status = parse_feed(*st->run, static_cast<const char *>(bytes), length);
    return status == STATUS_OK ? status : close_document(*st, status);
}

Status push_end(PushParser *parser) {
    PushParserState *st = state_of(parser);
    if (st == nullptr) return STATUS_INVALID_ARGUMENT;
    if (Status s = check_open(*st)) return s;
    offer_direct_writers(*st);
    return close_document(*st, parse_end(*st->run));
}

const char *push_last_error(PushParser *parser) {
    PushParserState *st = state_of(parser);
    return st != nullptr ? st->parser.last_error : "invalid parser";
}

void release_push_parser(AllocatorHooks hooks, PushParser *parser, PushParserState *state) {
    destroy(hooks, state);
    destroy(hooks, parser);
}

void push_destroy(PushParser *parser) {
    PushParserState *st = state_of(parser);
    if (st == nullptr) return;
    release_push_parser(st->parser.hooks, parser, st);
}

}  // namespace
}  // namespace tavlo

// The same steps as `render` up to the first byte: reset, a parser from the
// renderer's (pooled) allocator, `begin`.
extern "C" Status create_push_parser(Renderer *renderer, const Sink *sink, PushParser **out) {
    using namespace tavlo;
    if (out != nullptr) *out = nullptr;
    if (renderer == nullptr || renderer->state == nullptr) return STATUS_INVALID_ARGUMENT;
    InstanceState &rs = *renderer->state;
    if (out == nullptr || sink == nullptr || sink->write == nullptr) {
        return fail_argument(rs, "create_push_parser requires instance, sink, and out");
    }
    start_document(rs);

    AllocatorHooks hooks = rs.options.allocator;
    fill_hooks(hooks);
    auto *parser = make<PushParser>(hooks);
    PushParserState *st = parser != nullptr ? make<PushParserState>(hooks, renderer, *sink) : nullptr;
    if (st == nullptr) {
        destroy(hooks, parser);
        (void)record_out_of_memory(rs.emitter);
        return STATUS_OUT_OF_MEMORY;
    }
    if (!renderer->write_token || !renderer->finish) {
        release_push_parser(hooks, parser, st);
        return STATUS_INVALID_ARGUMENT;
    }
    if (Status s = begin(renderer, sink)) {
        release_push_parser(hooks, parser, st);
        return s;
    }

    std::memcpy(&st->parser.options, &rs.options, sizeof(RendererOptions));
    st->parser.hooks = hooks;
    st->run.emplace(st->parser, renderer, &st->sink);
    parser->feed = push_feed;
    parser->end = push_end;
    parser->last_error = push_last_error;
    parser->destroy = push_destroy;
    parser->state = st;
    *out = parser;
    return STATUS_OK;
}
